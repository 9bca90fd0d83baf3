/*
 * Lets the shared option handler answer or refuse the arguments first, and builds the connect
 * table only when that did not end the run.
 */
#include "common/companion_options.h"
#include "common/process.h"
#include "connect/connect_report.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: tlvxconn [--help] [--version]\n"
    "Reads the report head of TLVXRpt.Txt and the data file TLVXRpt.Dat (made\n"
    "with tolvex -D) in the current directory and writes the table of\n"
    "outgoing-connect percentages per node, TLVXConn.Txt.\n"
    "\n"
    "  --help     show this help and end\n"
    "  --version  show the name and version and end\n"
    "\n"
    "Exit status: 0 after the table, 1 after a failure, 2 after a usage error.\n";

}  // namespace

int main(int argc, char** argv) {
  tlvx::OpenClosedStandardDescriptors();
  // A held value is the status to exit with; an empty one lets the run go on.
  if (const auto ended = tlvx::HandleCompanionOptions(argc, argv, {"tlvxconn", kUsage}))
    return tlvx::ExitCodeOf(*ended);
  return tlvx::ExitCodeOf(tlvx::RunConnectReport());
}
