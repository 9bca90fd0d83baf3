// Placeholder until this module lands.
#include "analyser/report/report_writer.h"

namespace tlvx {
void WriteReport() {}
}  // namespace tlvx
