// The full-screen report lister of -L and -LL.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tlvx {

/// Shows `path` in the lister (on a terminal) or writes it to standard output.
void ListReport(const std::string& path);
/// True when ListReport will draw on the screen and read keys, not write
/// the report to standard output.
bool ListerDrawsScreen();

/// Row 1 of the lister: the title line centred in 76 characters.
std::string ListerTitleRow();
/// Row 25 of the lister for the top line number and the file's name.
std::string ListerStatusRow(int64_t topLineNumber, std::string_view fileName);

}  // namespace tlvx
