// Texts of the run that both outputs show as the report head does.
#pragma once

#include <string>

namespace tlvx {

/// The system name the report head shows: --system-name, else the name in
/// the program file.  False when the head shows none.
bool SystemNameOfRun(std::string& name);

}  // namespace tlvx
