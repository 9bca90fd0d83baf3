#include "common/process.h"
#include "connect/connect_report.h"

int main() {
  tlvx::OpenClosedStandardDescriptors();
  return tlvx::ExitCodeOf(tlvx::RunConnectReport());
}
