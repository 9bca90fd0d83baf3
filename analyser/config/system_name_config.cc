// Placeholder until this module lands.
#include "analyser/config/system_name_config.h"

namespace tlvx {
int ConfigureSystemName() { return 1; }
}  // namespace tlvx
