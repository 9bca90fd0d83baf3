// Placeholder until this module lands.
#include "analyser/config/command_line.h"

namespace tlvx {
std::string CommandTail(int, char**) { return {}; }
bool ReadResponseFile() { return true; }
void ApplySwitches() {}
void SplitSwitchList(std::string_view, std::string*, int, int) {}
}  // namespace tlvx
