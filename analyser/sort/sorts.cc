// Placeholder until this module lands.
#include "analyser/sort/sorts.h"

namespace tlvx {
void RunSorts() {}
}  // namespace tlvx
