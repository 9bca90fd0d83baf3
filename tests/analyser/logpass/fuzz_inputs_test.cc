// Inputs that once made the log-pass fuzz target fail, run through the log
// pass again.  Each file of tests/analyser/logpass/fuzz_inputs/ is laid out
// as the target reads it: one byte of switches, then the log.
#include <filesystem>
#include <string>
#include <vector>

#include "analyser/driver/command_line.h"
#include "common/failure.h"
#include "tests/analyser/logpass/pass_fixture.h"

namespace tlvx {
namespace {

// The switches of the fuzz target's first byte that the log pass reads.
std::string SwitchesOf(unsigned char choice) {
  std::string line;
  if (choice & 0x01) line += " -MT";
  if (choice & 0x02) line += " -MD";
  if (choice & 0x20) line += " -EXN,1:,2:3";
  if (choice & 0x40) line += " -SUP,.ZIP,A";
  return line;
}

class FuzzInputs : public LogPassTest {};

TEST_F(FuzzInputs, PassEndsWithItsEndMarker) {
  const std::filesystem::path inputs =
      std::filesystem::path(TOLVEX_SOURCE_DIR) / "tests/analyser/logpass/fuzz_inputs";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(inputs))
    files.push_back(entry.path());
  ASSERT_FALSE(files.empty());
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string bytes = testing::ReadFile(file.string());
    ASSERT_FALSE(bytes.empty());
    ResetRunRecords();
    run.options.commandLine = SwitchesOf(static_cast<unsigned char>(bytes[0]));
    ApplySwitches();
    testing::WriteFile(dir_.File("Binkley.Log"), bytes.substr(1));
    try {
      RunLogPass();
    } catch (const RunFailure& failure) {
      ADD_FAILURE() << "failure " << failure.number;
      continue;
    }
    Messages();
  }
}

// Byte counts and offsets beyond 2^53 are held there, so that no sum of
// the session or the report can pass the 64-bit range.
TEST_F(LogPassTest, HugeByteCountsAreHeldAtTwoToThe53) {
  Run({B("CPS: 10 (99999999999999999999999 bytes)"), B("Sent-Z C:\\OUT\\00010001.OUT"),
       B("Synchronizing to Offset -99999999999999999999999"), B("CPS: 10 (-1e40 bytes)"),
       B("Received-Z C:\\IN\\00010001.PKT"), B("No Send - Remote Hung Up")});
  EXPECT_EQ(Messages(), (Lines{"Unknown        , 0 , 0 , 0 , 9007199254740992 ,-18014398509481984 ,"
                               " 900719925474099 ,-900719925474099 "}));
}

}  // namespace
}  // namespace tlvx
