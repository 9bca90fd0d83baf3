/*
 * Gives the shared option handler the arguments first, and cuts the report only when that did not
 * end the run.
 */
#include "common/companion_options.h"
#include "common/process.h"
#include "split/report_split.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: tlvxrpts [--help] [--version]\n"
    "Cuts the report TLVXRpt.Txt in the current directory into one file per\n"
    "section, TLVXRpt1.Txt to TLVXRpt4.Txt.\n"
    "\n"
    "  --help     show this help and end\n"
    "  --version  show the name and version and end\n"
    "\n"
    "Exit status: 0 after the parts, 1 after a failure, 2 after a usage error.\n";

}  // namespace

int main(int argc, char** argv) {
  tlvx::OpenClosedStandardDescriptors();
  // When a status is held, main returns here, so the part files are not touched.
  if (const auto ended = tlvx::HandleCompanionOptions(argc, argv, {"tlvxrpts", kUsage}))
    return tlvx::ExitCodeOf(*ended);
  return tlvx::ExitCodeOf(tlvx::RunReportSplit());
}
