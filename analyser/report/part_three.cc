// Placeholder until this module lands.
#include "analyser/report/report_sections.h"

namespace tlvx {
void WritePartThree() {}
}  // namespace tlvx
