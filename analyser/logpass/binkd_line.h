// The layout of a binkd log line: a mark and a blank, the stamp
// "DD Mon HH:MM:SS" in columns 3-17, a blank, "[pid]" from column 19, a
// blank and the message.  Lines of any other shape are no binkd lines.
#pragma once

#include <cstdint>
#include <string_view>

namespace tlvx {

struct BinkdLine {
  char mark = ' ';             // '!', '?', '+', '-' or a blank: the level of the message
  std::string_view stamp;      // columns 3-17
  std::string_view timeOfDay;  // columns 10-17
  uint64_t pid = 0;            // the process (or thread) that wrote the line
  std::string_view message;    // everything after "] "
};

/// True when `line` has the binkd layout; its parts are then in `out`.
bool ReadBinkdLine(std::string_view line, BinkdLine& out);

/// True when columns 3-17 hold a stamp of the shape "DD Mon HH:MM:SS" (any
/// three letters as the month), as every mailer log this program reads has.
bool HasLogStamp(std::string_view line);

}  // namespace tlvx
