// The line work of a Binkley or MilqueToast line: the pattern scan, and the
// parts of the checks its patterns lead to, each from the line alone.  The
// part parsers are also what the applying side calls when a line takes a
// check whose parts its event does not carry.
#pragma once

#include <cstdint>
#include <string_view>

#include "analyser/logpass/line_event.h"
#include "analyser/logpass/mailer_tables.h"

namespace tlvx {

/// Fills `event` for `line`; event.event is false for a line without the
/// mailer tag from column 19.
void ParseMailerLine(const MailerTables& tables, std::string_view line, LineEvent& event);

/// The cost and the words of a "Session with" line.
struct SessionCostText {
  double cost;
  std::string_view day, month, time, duration, node, namedNode;
};
SessionCostText CutSessionCost(const MailerTables& tables, std::string_view line);
/// The same as spans; false when a word lies beyond what a ShortSpan holds.
bool ParseSessionCost(const MailerTables& tables, std::string_view line, SessionCostParts& parts);
TextSpan ParseOutgoingNode(const MailerTables& tables, std::string_view line);
int64_t ParseResumeOffset(std::string_view line);
CpsParts ParseCps(std::string_view line);
TransferParts ParseTransfer(std::string_view line);

/// True when the extension after the line's last "." names a mail packet or
/// bundle (first two letters, either case).
bool IsMailFile(std::string_view line);

/// A count from a log: the rounded value held within 2^53 either way, so
/// that every sum built from such counts stays inside the 64-bit range.
int64_t CountValue(std::string_view text);

}  // namespace tlvx
