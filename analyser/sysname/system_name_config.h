// The -SN dialogue that stores the BBS name in the program file: the name
// is typed on the screen, confirmed, and written into the system-name field
// of the program file on disk, from where the next run prints it.
#pragma once

#include <string>

#include "common/exit_status.h"

namespace tlvx {

/// Runs the dialogue on this program's own file; a failure when the update
/// failed or the dialogue cannot run (an abort is a success).
ExitStatus ConfigureSystemName();

/// The dialogue for the program file at `programPath` (tests point it at a
/// copy, never at a running test program).
ExitStatus ConfigureSystemNameIn(const std::string& programPath);

}  // namespace tlvx
