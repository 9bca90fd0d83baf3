// The line work of a Binkley or MilqueToast line must give exactly the event
// that the plain reading gives: every pattern searched whole, the words cut
// with NextToken, the numbers read by NumericValue, the file name's marks
// found by plain searches.  Held against that reading, written out here,
// over lines built to meet the awkward cases: every pattern at the line's
// start, at its end and cut short, other letter case, a tag out of column
// 19, both mailers' tags, odd blanks and numbers.
#include "analyser/logpass/mailer_parse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analyser/logpass/log_columns.h"
#include "analyser/logpass/numeric_value.h"
#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "common/utilities.h"

namespace tlvx {
namespace {

constexpr size_t kNpos = std::string_view::npos;
// Every whole number up to 2^53 has an exact double, so a byte count within this limit passes
// through NumericValue without losing a unit.
constexpr int64_t kLargest = int64_t{1} << 53;

// The masks are 32 bits wide with pattern p at bit p, so kPatternCount must not go past 32.
uint32_t Bit(Pattern p) { return 1u << p; }

// --- the plain reading ---

int64_t PlainCount(std::string_view text) {
  // Rounding comes before the clamp. A count of 900719925474099312 therefore ends as
  // 9007199254740992, which is 2^53.
  return std::clamp(RoundToInteger(NumericValue(text)), -kLargest, kLargest);
}

// The first word from the message column is the pattern's own and is dropped, the second is the
// rate. The further step of one column is for the parenthesis before the count, since NumericValue
// gives 0 for text that does not start as a number. "CPS: 1369 (116289 bytes)" gives 1369 and
// 116289. Only the count is clamped, the rate is just rounded.
CpsParts PlainCps(std::string_view line) {
  int position = kMessageColumn;
  NextToken(position, line, " ");
  const std::string_view rate = NextToken(position, line, " ");
  position += 1;
  const std::string_view count = NextToken(position, line, " ");
  return {RoundToInteger(NumericValue(rate)), PlainCount(count)};
}

// Both spans are set only when their flag is true. The searches cover the whole line, stamp
// included, and heed letter case: ".RSP" and ".req" count, ".rsp" and ".REQ" do not. For "Sent-Z
// C:\OUT\00010005.RSP" the text after the backslash is "00010005.RSP" and after the last blank
// "C:\OUT\00010005.RSP". A line that ends in the backslash or the blank gives an empty span, not a
// missing one.
TransferParts PlainTransfer(std::string_view line) {
  TransferParts parts{};
  parts.mail = IsMailFile(line);
  const size_t backslash = line.rfind('\\');
  parts.hasBackslash = backslash != kNpos;
  if (parts.hasBackslash) parts.afterBackslash = SpanOf(line, line.substr(backslash + 1));
  const size_t blank = line.rfind(' ');
  parts.hasRspBlank = line.find(".RSP") != kNpos && blank != kNpos;
  if (parts.hasRspBlank) parts.afterBlank = SpanOf(line, line.substr(blank + 1));
  parts.req = line.find(".req") != kNpos;
  return parts;
}

// Words are numbered from 1, starting at the stamp. In "14 Mar 18:47:01 BINK Session with
// 1:4069/873 Time: 00:00:21 Cost: $0.09" word 7 is the node, word 9 the duration and word 11 the
// cost. These numbers hold only while the pattern has two words, so namedNode is taken from the
// column right after the pattern instead.
SessionCostText PlainSessionCost(const std::string& pattern, std::string_view line) {
  std::string_view word[12];
  int position = kStampColumn;
  for (int i = 1; i <= 11; ++i) word[i] = NextToken(position, line, " ");
  const size_t column = ColumnAfterPattern(pattern.size());
  // Columns count from 1, hence the minus one. The bounds are tested first because substr throws
  // when it starts past the end of the line.
  std::string_view named = column >= 1 && column <= line.size() ? line.substr(column - 1) : "";
  named = named.substr(0, named.find(' '));
  const std::string_view cost = word[11];
  // The first character of the cost word is dropped unseen, as the place of the dollar sign:
  // "$0.09" gives 0.09, and so does "0.09", by way of ".09". An empty word is kept from substr(1),
  // which would throw.
  return {NumericValue(cost.empty() ? std::string_view() : cost.substr(1)),
          word[1],
          word[2],
          word[3],
          word[9],
          word[7],
          named};
}

// The patterns found from column 19 and anywhere, each searched whole.
bool PlainFound(const PatternTable& table, std::string_view line, uint32_t& from19,
                uint32_t& anywhere) {
  // Both masks are cleared before the tag test, so an untagged line leaves no bits behind. The tag
  // may stand anywhere from column 19 on, and one that stands only earlier makes no event.
  from19 = anywhere = 0;
  if (line.find(table.tag, OffsetOf(kTagColumn)) == kNpos) return false;
  for (int p = 0; p < kPatternCount; ++p) {
    const std::string& text = table.text[p];
    if (line.find(text, OffsetOf(kTagColumn)) != kNpos) from19 |= 1u << p;
    if (line.find(text) != kNpos) anywhere |= 1u << p;
  }
  return true;
}

// --- the comparison ---

void ExpectSameSpan(std::string_view line, TextSpan a, TextSpan b, const char* what) {
  // The text is compared, not the offsets, so two empty spans at different places in the line
  // count as the same.
  EXPECT_EQ(TextOf(line, a), TextOf(line, b)) << what << " in [" << line << "]";
}

void ExpectSameSpan(std::string_view line, ShortSpan a, std::string_view b, const char* what) {
  EXPECT_EQ(TextOf(line, a), b) << what << " in [" << line << "]";
}

void ExpectPlainReading(const MailerTables& tables, std::string_view line) {
  SCOPED_TRACE(std::string("[") + std::string(line) + "]");
  LineEvent event;
  event.SetLine(line);
  ParseMailerLine(tables, line, event);
  uint32_t from19 = 0, anywhere = 0;
  const bool tagged = PlainFound(tables.patterns, line, from19, anywhere);
  // A failed ASSERT leaves only this function, so the caller goes on with its next line. It has to
  // stop here because the parts checked below belong to an event.
  ASSERT_EQ(event.event, tagged);
  if (!tagged) return;
  const MailerParts& m = event.mailer;
  EXPECT_EQ(m.found, from19);
  // An end pattern from column 19 on sets endAnywhere by itself. One that stands only before
  // column 19 counts just when none of the alwaysDone patterns is found from column 19. So an end
  // pattern at the line's start followed by a CPS message further on must leave the flag false.
  const uint32_t ends = Bit(kEndOfWazoo) | Bit(kEndOfEmsi) | Bit(kEndOfFts0001);
  const uint32_t alwaysDone = Bit(kEnd) | Bit(kNuisanceCaller) | Bit(kProcessingNode) |
                              Bit(kTooManyErrors) | Bit(kNoDialTone) | Bit(kNoCarrier) |
                              Bit(kNoYoohoo) | Bit(kEndOfConnectionAttempt) | Bit(kPasswordError) |
                              Bit(kConnect) | Bit(kSynchronizing) | Bit(kCps) | Bit(kNoSend);
  EXPECT_EQ(m.endAnywhere,
            (from19 & ends) != 0 || ((from19 & alwaysDone) == 0 && (anywhere & ends) != 0));
  // The caller is what stands in the last pair of parentheses, and only if the line ends with it.
  // "Far (2:1/2@fidonet)" gives "2:1/2", "Odd ()" gives an empty node with the flag still true,
  // and "Odd )" gives no caller.
  const bool paren = !line.empty() && line.back() == ')' && line.rfind('(') != kNpos;
  EXPECT_EQ(m.parenCaller, paren);
  if (paren) {
    std::string_view node = line.substr(line.rfind('(') + 1);
    node.remove_suffix(1);
    ExpectSameSpan(line, m.callerNode, SpanOf(line, node.substr(0, node.find('@'))), "caller");
  }
  // The order of these branches is part of what is tested. A line can hold several patterns but
  // carries one payload, that of the first branch that matches: a processing-node message with a
  // CPS message behind it must come out as an outgoing call.
  if (from19 & Bit(kSessionWith)) {
    const SessionCostText plain = PlainSessionCost(tables.patterns.text[kSessionWith], line);
    // The cost is cut twice, by a direct call and by the parser into the event, and both must
    // match the plain words. The doubles are compared exactly, with no tolerance.
    const SessionCostText cut = CutSessionCost(tables, line);
    EXPECT_EQ(cut.cost, plain.cost);
    EXPECT_EQ(cut.day, plain.day);
    EXPECT_EQ(cut.month, plain.month);
    EXPECT_EQ(cut.time, plain.time);
    EXPECT_EQ(cut.duration, plain.duration);
    EXPECT_EQ(cut.node, plain.node);
    EXPECT_EQ(cut.namedNode, plain.namedNode);
    ASSERT_EQ(m.payload, MailerPayload::kSessionCost);
    EXPECT_EQ(m.cost.cost, plain.cost);
    ExpectSameSpan(line, m.cost.day, plain.day, "day");
    ExpectSameSpan(line, m.cost.month, plain.month, "month");
    ExpectSameSpan(line, m.cost.time, plain.time, "time");
    ExpectSameSpan(line, m.cost.duration, plain.duration, "duration");
    ExpectSameSpan(line, m.cost.node, plain.node, "node");
    ExpectSameSpan(line, m.cost.namedNode, plain.namedNode, "named node");
  } else if (from19 & Bit(kProcessingNode)) {
    ASSERT_EQ(m.payload, MailerPayload::kOutgoingCall);
    const size_t column = ColumnAfterPattern(tables.patterns.text[kProcessingNode].size());
    // The node ends at the first blank and then at the first "@", so "2:1/2.3@fidonet (Far Away)"
    // gives "2:1/2.3". A line that stops right after the pattern gives an empty node.
    std::string_view node = column <= line.size() ? line.substr(column - 1) : "";
    node = node.substr(0, node.find(' '));
    node = node.substr(0, node.find('@'));
    ExpectSameSpan(line, m.outgoingNode, SpanOf(line, node), "outgoing node");
  } else if (from19 & Bit(kSynchronizing)) {
    ASSERT_EQ(m.payload, MailerPayload::kResumeOffset);
    const size_t blank = line.rfind(' ');
    // The offset is the line's last word, whatever that is. Its leading blank stays on, as
    // NumericValue skips it, and a line that ends in "Offset" reads as 0.
    EXPECT_EQ(m.resumeOffset, PlainCount(blank == kNpos ? "" : line.substr(blank)));
  } else if (from19 & Bit(kCps)) {
    ASSERT_EQ(m.payload, MailerPayload::kCps);
    const CpsParts plain = PlainCps(line);
    EXPECT_EQ(m.cps.cps, plain.cps);
    EXPECT_EQ(m.cps.bytes, plain.bytes);
  } else if (from19 & (Bit(kSent) | Bit(kReceived))) {
    ASSERT_EQ(m.payload, MailerPayload::kTransfer);
    const TransferParts plain = PlainTransfer(line);
    const TransferParts& t = m.transfer;
    EXPECT_EQ(t.mail, plain.mail);
    EXPECT_EQ(t.hasBackslash, plain.hasBackslash);
    EXPECT_EQ(t.hasRspBlank, plain.hasRspBlank);
    EXPECT_EQ(t.req, plain.req);
    if (plain.hasBackslash) ExpectSameSpan(line, t.afterBackslash, plain.afterBackslash, "\\");
    if (plain.hasRspBlank) ExpectSameSpan(line, t.afterBlank, plain.afterBlank, "blank");
  } else {
    EXPECT_EQ(m.payload, MailerPayload::kNone);
  }
  // The parsers the applying side calls give the same whatever the payload.
  const CpsParts cps = ParseCps(line), plainCps = PlainCps(line);
  EXPECT_EQ(cps.cps, plainCps.cps);
  EXPECT_EQ(cps.bytes, plainCps.bytes);
  const TransferParts transfer = ParseTransfer(line), plainTransfer = PlainTransfer(line);
  EXPECT_EQ(transfer.mail, plainTransfer.mail);
  EXPECT_EQ(transfer.hasRspBlank, plainTransfer.hasRspBlank);
  EXPECT_EQ(transfer.req, plainTransfer.req);
}

// Messages after the tag that lead to the parsers' odd corners.
const char* const kOddMessages[] = {
    "CPS: 1369 (116289 bytes)  Efficiency: 81%",
    "CPS:  1369   (116289 bytes)",
    "CPS:\t12 (\t34 bytes)",
    "CPS: 0 (621 bytes)",
    "CPS: 12.5 (3e2 bytes)",
    "CPS: 12.5e (3E+2 bytes)",
    "CPS: 7D1 (4d-1 bytes)",
    "CPS: -5 (+7 bytes)",
    "CPS: - (+ bytes)",
    "CPS: 999999999999999 (9999999999999999 bytes)",
    "CPS: 123456789012345678901 (900719925474099312 bytes)",
    "CPS: 1e400 (1e400 bytes)",
    "CPS: 0x1F (1D2 bytes)",
    "CPS: 12 (",
    "CPS: 12 (34",
    "CPS: 12",
    "CPS:",
    "CPS: ",
    "Sent-Z C:\\BINK\\OUTBOUND\\0FE50369.DUT",
    "Sent-H  C:\\BINK\\OUTBOUND\\0FE50369.OUT",
    "Received-Z/32 C:\\BINK\\INBOUND\\472609D3.PKT",
    "Sent-Z 00010005.RSP",
    "Sent-Z C:\\OUT\\00010005.RSP",
    "Sent-Z C:\\OUT\\00010005.RS",
    "Sent-Z C:\\OUT\\00010005.req",
    "Sent-Z C:\\OUT\\00010005.re",
    "Sent-Z C:\\OUT\\A.RSP.req.",
    "Sent-Z C:\\OUT\\.",
    "Sent-Z C:\\OUT\\",
    "Sent-Z",
    "Sent-Z no.path.at.all",
    "Received-Z C:\\IN.BOX\\FILE",
    "Received-Z C:\\MAIL.OUT\\FILE.RSP ",
    "Session with 1:4069/873 Time: 00:00:21 Cost: $0.09",
    "Session with 1:4069/873 Time: 00:00:21 Cost: $0.00",
    "Session with  1:4069/873  Time:  00:00:21 Cost: $12",
    "Session with 1:4069/873 Time: 00:00:21 Cost: 0.09",
    "Session with 1:4069/873 Time: 00:00:21 Cost: $",
    "Session with 1:4069/873 Time: 00:00:21 Cost:",
    "Session with 1:4069/873",
    "Session with",
    "Session with\t1:1/1 Time: 1 Cost: $1e3",
    "Session with 1:1/1 Time: 1 Cost: $1D3 trailing words here",
    "Processing node 1:4069/873 -- Digital Castle Systems",
    "Processing node 2:1/2.3@fidonet (Far Away)",
    "Processing node",
    "Processing node ",
    "Synchronizing to Offset 12345",
    "Synchronizing to Offset 12.5",
    "Synchronizing to Offset",
    "Remote Synchronizing to Offset 77",
    "Digital Castle Systems (1:4069/873)",
    "Far (2:1/2@fidonet)",
    "Odd ()",
    "Odd )",
    "Busy",
    "No Answer",
    "End of EMSI Session",
    "Sysop : Susan Garcia (1:2/3)",
};

// Gives lines for one tag, reading the pattern messages from run, so a test must set or reset
// those before the call. Each message goes in with its tag in place, late, replaced, behind a
// path, ahead of the stamp, and in capitals.
std::vector<std::string> AwkwardLines(const std::string& tag) {
  const std::string stamp = "+ 14 Mar 18:47:01 ";
  const std::string t = tag + " ";
  std::vector<std::string> lines;
  auto add = [&](const std::string& message) {
    lines.push_back(stamp + t + message);
    lines.push_back("+ 14 Mar 18:47:01.25 " + t + message);  // the tag a few columns late
    lines.push_back(stamp + "TERM " + message);
    // Here the tag follows a backslash in the middle of the text. It still makes the line an
    // event, since the search does not ask what stands before the tag.
    lines.push_back(stamp + "TERM C:\\" + t + message);
    lines.push_back(t + message + " " + stamp);  // the pattern before column 19
    std::string upper = message;
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // Only the message is put in capitals, the tag stays as it is, so the line is still an event
    // while patterns with small letters must no longer match.
    lines.push_back(stamp + t + upper);
  };
  for (const char* message : kOddMessages) add(message);
  for (int p = 0; p < kPatternCount; ++p) {
    const std::string& message = run.patterns.message[p];
    add(message);
    // Two messages on one line check which pattern wins the payload. When add puts the stamp last,
    // the first message falls before column 19 and the second may still lie beyond it.
    add(message + " " + t + "CPS: 1 (2 bytes)");
    add("x " + t + message);
    // Cuts run from nothing up to one byte short of the whole message, which add has covered
    // already. An empty message adds no lines here.
    for (size_t cut = 0; cut < message.size(); ++cut)
      lines.push_back(stamp + t + message.substr(0, cut));
  }
  // The length is given because a string built from the bare literal would end at the first NUL.
  lines.push_back(stamp + t + std::string("CPS: 12 (34\0 bytes)\0", 20));
  // The literal is split after the second NUL because "\0" followed directly by "34" would be read
  // as the single octal escape "\034".
  lines.push_back(stamp + t +
                  std::string("CPS:\0 12 (\0"
                              "34 bytes)",
                              19));
  lines.push_back("");
  lines.push_back(")");
  lines.push_back(stamp);
  lines.push_back(stamp + tag);
  lines.push_back(stamp + t);
  return lines;
}

// Tables for one tag also meet lines written with the other, so a foreign tag must be turned down
// just as the plain search does.
TEST(MailerParse, GivesThePlainReadingOfEveryLine) {
  ResetRunRecords();
  for (const char* tag : {"BINK", "MILQ"}) {
    MailerTables tables;
    BuildMailerTables(tables, tag);
    for (const char* linesTag : {"BINK", "MILQ"})
      for (const std::string& line : AwkwardLines(linesTag)) ExpectPlainReading(tables, line);
  }
}

// The usual lines, read on a shorter way than the words, with every byte
// at every place after the stamp and cut at every length: the short way
// must give the plain reading or leave the line to the words.
TEST(MailerParse, UsualLinesWithEveryByteAtEveryPlace) {
  ResetRunRecords();
  MailerTables tables;
  BuildMailerTables(tables, "BINK");
  for (const std::string usual :
       {"+ 14 Mar 18:47:10 BINK CPS: 1234 (56789 bytes)  Efficiency: 85%",
        "+ 14 Mar 18:47:10 BINK CPS: 0 (7 bytes)",
        "+ 14 Mar 18:47:10 BINK CPS: 123456789012345 (1234567890 bytes)",
        "+ 01 Jan 07:00:13 BINK Sent-J C:\\BINK\\OUTBOUND\\0FE50369.DUT",
        "+ 01 Jan 07:00:18 BINK Received-Z/32 C:\\IN.BOX\\47.RSP F.req"}) {
    // The cut runs up to and including the full size, so the unchanged line is checked as well as
    // the empty one.
    for (size_t cut = 0; cut <= usual.size(); ++cut)
      ExpectPlainReading(tables, usual.substr(0, cut));
    // Places start at the tag itself, so damaged tags are covered too. The line with "CPS: 0 (7
    // bytes)" is 39 bytes long, which leaves 21 places and 5376 changed lines.
    for (size_t at = OffsetOf(kTagColumn); at < usual.size(); ++at) {
      for (int byte = 0; byte < 256; ++byte) {
        std::string line = usual;
        line[at] = static_cast<char>(byte);
        ExpectPlainReading(tables, line);
      }
    }
  }
}

TEST(MailerParse, ChangedPatternsToo) {
  ResetRunRecords();
  run.patterns.message[kCps] = "Rate";
  // A single letter also fits the start of other messages, such as "Sysop" and "Synchronizing", so
  // this pattern often shares a line with another.
  run.patterns.message[kSent] = "S";
  // With this many words the fixed word numbers miss the node. In the line added below, word 7 is
  // "a" and word 11 is "and", so the cost reads as 0, and the parser must give just that.
  run.patterns.message[kSessionWith] = "Cost of a call with node and more";
  run.patterns.message[kProcessingNode] = "";
  MailerTables tables;
  BuildMailerTables(tables, "BINK");
  std::vector<std::string> lines = AwkwardLines("BINK");
  lines.push_back("+ 14 Mar 18:47:01 BINK Rate 12 (34 bytes)");
  lines.push_back("+ 14 Mar 18:47:01 BINK Cost of a call with node and more 1:1/1 T $1.5");
  lines.push_back("+ 14 Mar 18:47:01 BINK 1:1/1");
  for (const std::string& line : lines) ExpectPlainReading(tables, line);
  // The run records are shared by the whole program, so the changed messages would otherwise still
  // be there for a test that runs later.
  SetDefaultTexts();
}

}  // namespace
}  // namespace tlvx
