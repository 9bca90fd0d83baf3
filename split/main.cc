#include "common/process.h"
#include "split/report_split.h"

int main() {
  tlvx::OpenClosedStandardDescriptors();
  return tlvx::ExitCodeOf(tlvx::RunReportSplit());
}
