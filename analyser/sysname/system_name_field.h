// The 44-byte field inside the program file that holds the BBS name:
// "R^", the name, "@", filler; "Not Defined" until configured.  The field
// is the first place in the program file where the marker occurs, so the
// -SN update finds it by searching the file from its start and rewrites
// the name area in place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tlvx {

/// Size of the whole field, of its marker, and of the name area behind it.
inline constexpr size_t kSystemNameFieldSize = 44;
inline constexpr size_t kSystemNameMarkerSize = 2;
inline constexpr size_t kSystemNameAreaOffset = 2;
inline constexpr size_t kSystemNameAreaSize = 42;
/// The longest name the dialogue accepts (the name and its "@" fit the area).
inline constexpr size_t kSystemNameMaxLength = 40;

/// The marker text "R^".  It is built at run time: the two bytes must not
/// occur in the program file anywhere but in the field itself.
std::string SystemNameMarker();

/// The field's 44 bytes as carried in this program's data, read once from
/// the loaded program image.
std::string_view SystemNameField();
/// The name to print in the report head.  Returns true and sets `name`
/// (possibly empty) when the field holds no "Not Defined" and has an "@":
/// the name runs from the third byte to the first "@".  False otherwise.
bool SystemNameFromField(std::string_view field, std::string& name);

}  // namespace tlvx
