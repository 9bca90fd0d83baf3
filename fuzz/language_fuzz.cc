// A language file of arbitrary bytes, loaded and then used for a whole
// report run over a fixed log: whatever texts and log patterns it gives,
// loading must not fail and the run must end normally with its report and
// no temporary file left.  The first byte chooses switches.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "common/failure.h"
#include "fuzz/fuzz_support.h"

namespace {

const std::string& SampleLog() {
  static const std::string log =
      tlvx::fuzz::ReadBytes(std::string(TOLVEX_SOURCE_DIR) + "/tests/e2e/golden/plain/Binkley.Log");
  return log;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tlvx::fuzz;
  EnterPrivateDirectory();
  if (size == 0) return 0;
  const unsigned choice = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  WriteBytes("lang.lng", bytes);

  // The loader alone, against the tag of either mailer.
  tlvx::ResetRunRecords();
  const std::string tag = (choice & 1) ? "MILQ" : "BINK";
  tlvx::run.options.mailerTag = tag;
  tlvx::BuildLogPatterns(tag);
  tlvx::run.options.languageFile = "lang.lng";
  std::vector<std::string> args = {"tolvex", "LNG=lang.lng"};
  if (choice & 1) args.push_back("-MT");
  if (choice & 2) args.push_back("-NHA");
  if (choice & 4) args.push_back("-D");
  if (choice & 8) args.push_back("-BBS");
  if (choice & 16) args.push_back("-MD");
  try {
    tlvx::LoadLanguageFile();
  } catch (const tlvx::RunFailure&) {
    // A language file that is compressed but damaged cannot be read: the
    // run must fail with it, leaving no report and no temporary file.
    WriteBytes("Binkley.Log", SampleLog());
    const int exitCode = RunAnalyser(args);
    if (exitCode != 1)
      Fail("a damaged language file ended the run with " + std::to_string(exitCode));
    const std::vector<std::string> left = OtherEntries({"Binkley.Log", "lang.lng", "TLVXRpt.Lck"});
    if (!left.empty()) Fail("left behind after the failure: " + left.front());
    for (const std::string& name : OtherEntries({})) std::filesystem::remove(name);
    return 0;
  }
  for (const std::string& pattern : tlvx::run.patterns.text) {
    if (pattern.compare(0, tag.size() + 1, tag + " ") != 0)
      Fail("pattern without its tag: " + pattern);
  }
  if (tlvx::run.texts.credf.empty() || tlvx::run.texts.credf.back() != ' ') {
    Fail("CREDF without its blank");
  }
  tlvx::PlainReportTexts();
  for (int i = 0; i < tlvx::kReportLineCount; ++i) {
    for (unsigned char c : tlvx::run.texts.lines[i]) {
      if (c >= 128) Fail("RPT" + std::to_string(i + 1) + " not plain after the conversion");
    }
  }

  // A whole run with these texts.
  WriteBytes("Binkley.Log", SampleLog());
  const int exitCode = RunAnalyser(args);
  if (exitCode != 0)
    Fail("the run with the language file ended with exit code " + std::to_string(exitCode));

  // The lock file stays by design.
  std::vector<std::string> results = {"Binkley.Log", "lang.lng",
                                      (choice & 8) ? "TLVXRpt.Bbs" : "TLVXRpt.Txt", "TLVXRpt.Lck"};
  if (choice & 4) results.push_back("TLVXRpt.Dat");
  if (choice & 16) results.push_back("TLVXMDtl.$$$");
  const std::vector<std::string> left = OtherEntries(results);
  if (!left.empty()) Fail("left behind: " + left.front());

  for (const std::string& name : OtherEntries({})) std::filesystem::remove(name);
  return 0;
}
