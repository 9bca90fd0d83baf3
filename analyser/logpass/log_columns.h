// Where things stand in a mailer log line.  Columns count from 1, as in
//   "+ 14 Mar 18:46:59 BINK begin, BinkleyTerm/Win32 Ver. 2.60":
// a mark in column 1, the date and time from column 3, the mailer tag from
// column 19 and, after one blank, the message.
#pragma once

#include <cstddef>

namespace tlvx {

/// The mailer tag ("BINK", "MILQ"); a pattern counts only from here on.
inline constexpr size_t kTagColumn = 19;

/// The 0-based offset in the line of a 1-based column.
constexpr size_t OffsetOf(size_t column) { return column - 1; }

}  // namespace tlvx
