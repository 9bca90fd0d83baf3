// The 44-byte field inside the program file that holds the BBS name:
// "R^", the name, "@", filler; "Not Defined" until configured.
#pragma once

#include <string>
#include <string_view>

namespace tlvx {

/// The field's 44 bytes as carried in this program's data.
std::string_view SystemNameField();
/// The name to print in the report head: empty optional cases handled by caller.
/// Returns true and sets `name` when the field holds "@"; false otherwise.
bool SystemNameFromField(std::string_view field, std::string& name);

}  // namespace tlvx
