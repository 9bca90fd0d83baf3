// Placeholder until this module lands.
#include "analyser/config/report_lister.h"

namespace tlvx {
void ListReport(const std::string&) {}
}  // namespace tlvx
