// Placeholder until this module lands.
#include "common/process.h"

namespace tlvx {
int RunShellCommand(const std::string&) { return 127; }
std::string FindProgramOnPath(const std::string& program) { return program; }
}  // namespace tlvx
