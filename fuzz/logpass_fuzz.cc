// The whole report run over a log of arbitrary bytes: log pass, record
// files, sorts, every report section and the clean-up.  The first byte
// chooses switches (and whether the JSON document and the HTML page are
// written too); the rest is "Binkley.Log".  Whatever the log holds, the
// run must end normally (exit code 0) with its report written and no
// temporary file left: log content is data, never a reason to fail (but for
// a damaged compressed log, which fails and still leaves nothing).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/log_input.h"
#include "fuzz/fuzz_support.h"

namespace {

struct SwitchBit {
  unsigned bit;
  const char* text;
};

const SwitchBit kSwitches[] = {
    {0x01, "-MT"},  {0x02, "-MD"},         {0x04, "-D"},          {0x08, "-NHA"},
    {0x10, "-BBS"}, {0x20, "-EXN,1:,2:3"}, {0x40, "-SUP,.ZIP,A"},
};

constexpr unsigned kExports = 0x80;  // --json and --html beside the report

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tlvx::fuzz;
  EnterPrivateDirectory();
  if (size == 0) return 0;
  const unsigned choice = data[0];
  WriteBytes("Binkley.Log", std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

  std::vector<std::string> args = {"tolvex"};
  for (const SwitchBit& s : kSwitches) {
    if (choice & s.bit) args.push_back(s.text);
  }
  const bool exports = (choice & kExports) != 0;
  if (exports) {
    args.push_back("--json=run.json");
    args.push_back("--html=run.html");
  }
  const bool bbs = (choice & 0x10) != 0;
  const bool dataFile = (choice & 0x04) != 0;

  // A log that starts like a compressed one and is damaged may end the run
  // through the error handler; nothing may be left behind then either.
  const std::string_view log(reinterpret_cast<const char*>(data) + 1, size - 1);
  const int exitCode = RunAnalyser(args);
  if (exitCode == 1 && *tlvx::CompressionOf(log) != '\0') {
    const std::vector<std::string> left = OtherEntries({"Binkley.Log", "TLVXRpt.Lck"});
    if (!left.empty()) Fail("left behind after a damaged compressed log: " + left.front());
    return 0;
  }
  if (exitCode != 0) Fail("the run over the log ended with exit code " + std::to_string(exitCode));

  const std::string report = bbs ? "TLVXRpt.Bbs" : "TLVXRpt.Txt";
  // The lock file stays by design.
  std::vector<std::string> results = {"Binkley.Log", report, "TLVXRpt.Lck"};
  if (dataFile) results.push_back("TLVXRpt.Dat");
  if (exports) {
    results.push_back("run.json");
    results.push_back("run.html");
  }
  // -MD keeps the detail file when no message record was written.
  if (choice & 0x02) results.push_back("TLVXMDtl.$$$");
  const std::vector<std::string> left = OtherEntries(results);
  if (!left.empty()) Fail("left behind: " + left.front());
  if (ReadBytes(report).empty()) Fail("no report");
  if (exports) {
    const std::string json = ReadBytes("run.json");
    if (json.size() < 2 || json.compare(json.size() - 2, 2, "}\n") != 0)
      Fail("the JSON document is cut short");
    const std::string html = ReadBytes("run.html");
    if (html.find("</html>") == std::string::npos) Fail("the HTML page is cut short");
  }

  for (const std::string& name : OtherEntries({})) std::filesystem::remove(name);
  return 0;
}
