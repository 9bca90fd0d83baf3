// Where things stand in a mailer log line.  Columns count from 1, as in
//   "+ 14 Mar 18:46:59 BINK begin, BinkleyTerm/Win32 Ver. 2.60":
// a mark in column 1, the date and time from column 3, the mailer tag from
// column 19 and, after one blank, the message.
#pragma once

#include <cstddef>

namespace tlvx {

/// The date and time of the entry, "14 Mar 18:46:59": the period texts.
inline constexpr size_t kStampColumn = 3;
inline constexpr size_t kStampWidth = 15;
/// The time of day within it, "18:46:59": the time of a detail record.
inline constexpr size_t kTimeColumn = 10;
inline constexpr size_t kTimeWidth = 8;
/// The mailer tag ("BINK", "MILQ"); a pattern counts only from here on.
inline constexpr size_t kTagColumn = 19;
/// The message after a four-letter tag at kTagColumn and its blank.
inline constexpr size_t kMessageColumn = kTagColumn + 5;

/// The 0-based offset in the line of a 1-based column.
constexpr size_t OffsetOf(size_t column) { return column - 1; }
/// The column of the text that follows a pattern (tag, blank, message)
/// standing at kTagColumn, and the blank after it: the node address of a
/// "Processing node" or "Session with" line.
constexpr size_t ColumnAfterPattern(size_t patternLength) { return kTagColumn + patternLength + 1; }

}  // namespace tlvx
