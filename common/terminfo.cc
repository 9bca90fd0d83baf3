// Kept apart because the terminfo header defines macros with everyday
// names (lines, columns) that must not leak into other code.
#include "common/terminfo.h"

#include <curses.h>
#include <term.h>

namespace tlvx {

namespace {

std::string Capability(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

}  // namespace

bool DescribeTerminal(int fd, TerminalDescription& description) {
  int error = 0;
  if (setupterm(nullptr, fd, &error) != OK) return false;
  description.addressable = !Capability("cup").empty();
  description.enterAlternate = Capability("smcup");
  description.leaveAlternate = Capability("rmcup");
  description.keypadOn = Capability("smkx");
  description.keypadOff = Capability("rmkx");
  del_curterm(cur_term);
  return true;
}

}  // namespace tlvx
