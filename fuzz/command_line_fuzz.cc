// The option line and the response file.  The input is the command tail, a
// NUL, and the bytes of a response file "R.RSP"; the tail may name it with
// "@R.RSP".  Parsing must never fail, and the options it leaves must keep
// their limits: at most 14 logs, at most 10 exclude and suppress entries,
// no lower-case letter in the option line, -BBS cancelling -L.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "analyser/driver/command_line.h"
#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tlvx::fuzz;
  using tlvx::run;
  EnterPrivateDirectory();
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const size_t nul = all.find('\0');
  std::string tail(all.substr(0, nul));
  WriteBytes("R.RSP", nul == std::string_view::npos ? std::string_view() : all.substr(nul + 1));

  QuietConsole();
  tlvx::ResetRunRecords();
  char program[] = "tolvex";
  char* argv[] = {program, tail.data(), nullptr};
  run.options.commandLine = tlvx::CommandTail(2, argv);
  if (!tlvx::ReadResponseFile()) return 0;  // the error screen is shown; the run would end

  const std::string& line = run.options.commandLine;
  for (char c : line) {
    if (c >= 'a' && c <= 'z') Fail("lower-case letter in the option line");
  }
  // The stand-alone modes end the run before the switches are applied.
  if (tlvx::HasSwitch(line, "-SN") || tlvx::HasSwitch(line, "-H") || tlvx::HasSwitch(line, "-LL")) {
    return 0;
  }
  tlvx::ApplySwitches();

  if (run.options.lastLogIndex < 0 || run.options.lastLogIndex > 13) Fail("log count out of range");
  if (!run.options.logNames[14].empty()) Fail("a fifteenth log");
  if (run.options.excludeList.size() > 10) Fail("an eleventh exclude entry");
  if (run.options.suppressList.size() > 10) Fail("an eleventh suppress entry");
  if (run.options.excludeActive == run.options.excludeList.empty()) Fail("exclude flag disagrees");
  if (run.options.suppressActive == run.options.suppressList.empty())
    Fail("suppress flag disagrees");
  if (run.options.bbsReport && run.options.listAtEnd) Fail("-BBS did not cancel -L");
  if (run.options.reportName != (run.options.bbsReport ? "TLVXRpt.Bbs" : "TLVXRpt.Txt")) {
    Fail("report name does not follow -BBS");
  }
  for (const std::string& pattern : tlvx::run.patterns.text) {
    if (pattern.compare(0, run.options.mailerTag.size() + 1, run.options.mailerTag + " ") != 0) {
      Fail("pattern without the mailer tag");
    }
  }
  return 0;
}
