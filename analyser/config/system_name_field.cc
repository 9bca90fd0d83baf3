// Placeholder until this module lands.
#include "analyser/config/system_name_field.h"

namespace tlvx {
std::string_view SystemNameField() { return "R^Not Defined"; }
bool SystemNameFromField(std::string_view, std::string&) { return false; }
}  // namespace tlvx
