// Finding the log patterns in one log line.  Every pattern is the mailer tag,
// a blank and a message, so the line is searched once for the tag; each
// pattern test then only compares its message after the occurrences found.
// "From column 19" and "anywhere" are about where an occurrence starts.
#pragma once

#include <string_view>

#include "analyser/config/report_texts.h"

namespace tlvx {

/// Takes the tag and the patterns as they stand now; call before a pass.
void PreparePatternSearch(std::string_view mailerTag);

/// Makes `line` the current line.  Returns false when the mailer tag does
/// not occur from column 19, in which case no pattern can be asked about.
bool ScanLine(std::string_view line);

/// Whether the pattern occurs in the current line starting at column 19 or later.
bool FoundFromColumn19(Pattern p);
/// Whether the pattern occurs anywhere in the current line.
bool FoundAnywhere(Pattern p);

}  // namespace tlvx
