// What the terminal description (terminfo) says about the terminal on
// standard output: whether the cursor can be placed, and the strings that
// switch to the alternate screen and the keypad's transmit mode and back.
#pragma once

#include <string>

namespace tlvx {

struct TerminalDescription {
  bool addressable = false;  // the cursor can be placed anywhere
  std::string enterAlternate, leaveAlternate;
  std::string keypadOn, keypadOff;
};

/// Reads the description of $TERM for the terminal on `fd`; false when
/// there is none.
bool DescribeTerminal(int fd, TerminalDescription& description);

}  // namespace tlvx
