// The -SN dialogue that stores the BBS name in the program file.
#pragma once

namespace tlvx {

/// Runs the dialogue; returns the exit code (0, or 1 when the update failed).
int ConfigureSystemName();

}  // namespace tlvx
