// Placeholder until this module lands.
#include "analyser/config/driver.h"

namespace tlvx {
int RunTolvex(int, char**) { return 0; }
void FindPeriodStart() {}
void RemoveTemporaryFiles() {}
}  // namespace tlvx
