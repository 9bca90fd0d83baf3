// Placeholder until this module lands.
#include "analyser/logpass/log_pass.h"

namespace tlvx {
void RunLogPass() {}
}  // namespace tlvx
