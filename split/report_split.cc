// Placeholder until this module lands.
#include "split/report_split.h"

namespace tlvx {
int RunReportSplit() { return 1; }
}  // namespace tlvx
