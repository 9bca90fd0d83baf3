// Recognising the events of one log line: the tests run in a fixed order,
// the first that applies decides, and a few let the later tests look at the
// same line too.  They work on the pass state (session_state.h), the pass
// totals and the period end, and write records through record_files.h.
#pragma once

#include <string_view>

namespace tlvx {

/// Takes the patterns, the mailer tag and the speed texts for the lines
/// that follow (before a pass, and when a log of another mailer starts).
void PrepareLineEvents(std::string_view mailerTag);
/// Runs the tests on one line (without its line end).
void HandleLogLine(std::string_view line);
/// Runs the tests on the current line of the pattern search, a line that
/// has the mailer tag from column 19 (ScanLine returned true for it).
void HandleTaggedLine(std::string_view line);
/// True when the extension after the line's last "." names a mail packet or
/// bundle (first two letters, either case).
bool IsMailFile(std::string_view line);

}  // namespace tlvx
