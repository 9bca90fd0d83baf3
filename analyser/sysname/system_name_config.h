// The -SN dialogue that stores the BBS name in the program file: the name
// is typed on the screen, confirmed, and written into the system-name field
// of the program file on disk, from where the next run prints it.
#pragma once

#include <string>

namespace tlvx {

/// Runs the dialogue on this program's own file; returns the exit code (0,
/// or 1 when the update failed or the dialogue cannot run).
int ConfigureSystemName();

/// The dialogue for the program file at `programPath` (tests point it at a
/// copy, never at a running test program).
int ConfigureSystemNameIn(const std::string& programPath);

}  // namespace tlvx
