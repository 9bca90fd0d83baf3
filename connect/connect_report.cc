// Placeholder until this module lands.
#include "connect/connect_report.h"

namespace tlvx {
int RunConnectReport() { return 1; }
}  // namespace tlvx
