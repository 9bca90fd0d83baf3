// Finding the log patterns in one log line.  Every pattern is the mailer tag,
// a blank and a message, so the line is searched once for the tag, and the
// messages that can follow each occurrence are told apart by their first
// byte; ScanLine thus answers all "found from column 19" questions at once.
// "From column 19" and "anywhere" are about where an occurrence starts.
#pragma once

#include <cstdint>
#include <string_view>

#include "analyser/run/run_records.h"

namespace tlvx {

/// Takes the tag and the patterns as they stand now; call before a pass.
void PreparePatternSearch(std::string_view mailerTag);

/// Makes `line` the current line.  Returns false when the mailer tag does
/// not occur from column 19, in which case no pattern can be asked about.
/// The current line and its answers belong to the calling thread.
bool ScanLine(std::string_view line);
/// The patterns found from column 19 in the current line, a bit per pattern.
uint32_t FoundPatterns();
/// Makes `line` the current line with the answers `found` that ScanLine
/// gave for it (on another thread, over another copy of its bytes).
void TakeScannedLine(std::string_view line, uint32_t found);

namespace pattern_search_detail {
extern thread_local uint32_t
    foundFrom19;  // bit p: pattern p occurs from column 19 in the current line
}

/// Whether the pattern occurs in the current line starting at column 19 or later.
inline bool FoundFromColumn19(Pattern p) { return (pattern_search_detail::foundFrom19 >> p) & 1u; }
/// Whether the pattern occurs anywhere in the current line.
bool FoundAnywhere(Pattern p);

}  // namespace tlvx
