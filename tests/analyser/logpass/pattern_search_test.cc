// The one-scan pattern search must answer exactly as searching each whole
// pattern would: from column 19 means an occurrence starting at index 18 or
// later, anywhere means any start.  Checked against plain searches over
// lines built to meet the awkward cases, with several pattern tables.
#include "analyser/logpass/pattern_search.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "analyser/run/run_records.h"

namespace tlvx {
namespace {

void ExpectSameAsPlainSearch(const std::vector<std::string>& lines, const std::string& tag) {
  PatternTable table;
  BuildPatternTable(table, tag, run.patterns.text);
  for (const std::string& line : lines) {
    const bool tagged = line.find(tag, 18) != std::string::npos;
    uint32_t found = 0, unused = 0;
    ASSERT_EQ(ScanLine(table, line, found), tagged) << line;
    ASSERT_EQ(ScanLineEverywhere(table, line, unused, unused), tagged) << line;
    if (!tagged) continue;
    const uint32_t anywhere = FoundAnywhere(table, line, found);
    uint32_t foundAtOnce = 0, anywhereAtOnce = 0;
    ASSERT_TRUE(ScanLineEverywhere(table, line, foundAtOnce, anywhereAtOnce)) << line;
    EXPECT_EQ(foundAtOnce, found) << line;
    EXPECT_EQ(anywhereAtOnce, anywhere) << line;
    for (int p = 0; p < kPatternCount; ++p) {
      const std::string& text = run.patterns.text[p];
      const Pattern pattern = static_cast<Pattern>(p);
      EXPECT_EQ(Has(found, pattern), line.find(text, 18) != std::string::npos)
          << PatternKeyword(pattern) << " in [" << line << "]";
      EXPECT_EQ(Has(anywhere, pattern), line.find(text) != std::string::npos)
          << PatternKeyword(pattern) << " anywhere in [" << line << "]";
    }
  }
}

std::vector<std::string> AwkwardLines(const std::string& tag) {
  const std::string t = tag + " ";
  std::vector<std::string> lines = {
      "+ 14 Mar 18:47:01 " + t + "Processing node 1:2/3",
      "+ 14 Mar 18:47:01 " + t + "Connect 14400",
      "+ 14 Mar 18:47:01 " + t + "Connection attempt aborted",
      "+ 14 Mar 18:47:01 " + t + "Remote Synchronizing to Offset 77",
      "+ 14 Mar 18:47:01 TERM Sent-Z C:\\" + tag + "\\OUT\\00010001.OUT",
      "+ 14 Mar 18:47:01 TERM Sent-Z C:\\" + tag + " Lost Carrier",
      "+ 14 Mar 18:47:01 " + t + "CPS: 1 " + t + "Processing node 1:1/1",
      "x " + t + "End of EMSI Session: " + tag,
      "+ 14 Mar 18:47:" + t + "End of WaZOO" + " " + tag,
      "+ 14 Mar 18:47:0" + t + "End of WaZOO " + t,
      "+ 14 Mar 18:47:01 " + tag,
      "+ 14 Mar 18:47:01 " + t,
      "+ 14 Mar 18:47:01 " + tag + tag + " Sent",
      "+ 14 Mar 18:47:01 " + t + t + t + "end",
      "+ 14 Mar 18:47:01 " + t + "End of",
      "+ 14 Mar 18:47:01 " + t + "Se",
      "+ 14 Mar 18:47:01 " + t + "Session with 1:1/1 Time: 00:00:01 Cost: $0.10",
      "+ 14 Mar 18:47:01 x" + t + "No Carrier",
      "short " + t + "Lost Carrier",
      "",
      "+ 14 Mar 18:47:01 " + t + "Sent-Z a very long path that goes on and on and on " + t +
          "Too many errors " + t + "Timeout",
  };
  // A second place at every distance from the first, so that it falls on
  // each lane of the wide comparisons and in the overlapping last piece;
  // and tags run together, where only the later one is followed by a blank.
  for (size_t gap = 0; gap < 40; ++gap) {
    lines.push_back("+ 14 Mar 18:47:01 " + t + std::string(gap, 'x') + t + "Lost Carrier");
    lines.push_back("+ 14 Mar 18:47:01 " + t + std::string(gap, 'x') + t + "end");
    lines.push_back("+ 14 Mar 18:47:01 " + t + std::string(gap, tag.empty() ? 'x' : tag[0]) + t +
                    "Timeout");
  }
  // A place at every column before 19, with and without the tag at 19.
  for (size_t at = 0; at < 18; ++at) {
    std::string head = std::string(at, 'x') + t + "End of EMSI";
    lines.push_back(head + " " + t + "x");
    head.resize(18, 'y');
    lines.push_back(head + t + "Connect 2400");
    lines.push_back(head + t + "CPS: 12 (34 bytes) " + t + "Sent");
  }
  lines.push_back("+ 14 Mar 18:47:01 " + tag + t + "No Carrier");
  lines.push_back("+ 14 Mar 18:47:01 " + tag + tag + tag + t + "Connect 2400");
  lines.push_back("+ 14 Mar 18:47:01 TERM C:\\" + tag + "\\X " + tag + "\\" + t + "Lost Carrier");
  // Every pattern at column 19, at column 18, and after a second tag.
  for (int p = 0; p < kPatternCount; ++p) {
    const std::string& message = run.patterns.message[p];
    lines.push_back("+ 14 Mar 18:47:01 " + t + message);
    lines.push_back("+ 14 Mar 18:47:0 " + t + message + " " + tag);
    lines.push_back("+ 14 Mar 18:47:01 " + t + "Dialing " + t + message);
    if (!message.empty())
      lines.push_back("+ 14 Mar 18:47:01 " + t + message.substr(0, message.size() - 1));
  }
  return lines;
}

TEST(PatternSearch, AnswersAsPlainSearchesDo) {
  ResetRunRecords();
  ExpectSameAsPlainSearch(AwkwardLines("BINK"), "BINK");
  BuildLogPatterns("MILQ");
  ExpectSameAsPlainSearch(AwkwardLines("MILQ"), "MILQ");
  ExpectSameAsPlainSearch(AwkwardLines("BINK"), "MILQ");
  SetDefaultTexts();
}

TEST(PatternSearch, ChangedTablesToo) {
  ResetRunRecords();
  run.patterns.message[kSessionWith] = "";  // a language line with no text
  run.patterns.message[kSent] = "S";        // a message shorter than a word
  run.patterns.message[kReceived] = "Received-Z a path longer than eight bytes";
  BuildLogPatterns("BINK");
  run.patterns.text[kTimeout] = "Timeout";  // not built from the tag at all
  run.patterns.text[kNoSend] = "BINKNo Send";
  std::vector<std::string> lines = AwkwardLines("BINK");
  lines.push_back("+ 14 Mar 18:47:01 BINK Received-Z a path longer than eight bytes");
  lines.push_back("+ 14 Mar 18:47:01 BINK Received-Z a path longer than eight bytez");
  lines.push_back("Timeout + 14 Mar 18:47:01 BINK x");
  lines.push_back("+ 14 Mar 18:47:01 BINKNo Send BINK");
  ExpectSameAsPlainSearch(lines, "BINK");
  SetDefaultTexts();
}

// Each message cut at every length and with each of its bytes changed, at
// column 19 and after a second tag, so that every place's text lands in
// its own group and in the others.
std::vector<std::string> NearMisses(const std::string& tag) {
  const std::string head = "+ 14 Mar 18:47:01 " + tag + " ";
  std::vector<std::string> lines;
  for (int p = 0; p < kPatternCount; ++p) {
    const std::string& message = run.patterns.message[p];
    for (size_t n = 0; n <= message.size(); ++n) {
      lines.push_back(head + message.substr(0, n));
      lines.push_back(head + "x " + tag + " " + message.substr(0, n));
    }
    for (size_t i = 0; i < message.size(); ++i) {
      for (const char change : {'\x01', '\x20'}) {
        std::string near = message;
        near[i] = change == ' ' ? ' ' : static_cast<char>(near[i] ^ change);
        lines.push_back(head + near);
        lines.push_back(head + near + " " + tag + " " + message);
      }
    }
  }
  return lines;
}

TEST(PatternSearch, MessagesOfEveryShape) {
  // Messages that share their first bytes, that begin others, that are as
  // short as one or two bytes or as long as a word or two: the groups are
  // keyed by as many leading bytes as the shortest message has.
  const std::vector<std::vector<std::pair<Pattern, std::string>>> tables = {
      {},
      {{kSent, "S"}},
      {{kSent, "No"}, {kNoCarrier, "No Carrier"}, {kTimeout, "Na"}},
      {{kEnd, "Abcdefgh"},
       {kBegin, "Abcdefgh1"},
       {kConnect, "Abcdefgh2"},
       {kCps, "Abcdefg"},
       {kLostCarrier, "Abcdefgh12345678"},
       {kNoSend, "Abcdefgh123456789"}},
      {{kEnd, "\xFF\x80x"}, {kBegin, "\xFF\x80y"}, {kSessionWith, ""}},
  };
  for (const auto& changes : tables) {
    ResetRunRecords();
    for (const auto& [pattern, message] : changes) run.patterns.message[pattern] = message;
    BuildLogPatterns("BINK");
    std::vector<std::string> lines = AwkwardLines("BINK");
    const std::vector<std::string> more = NearMisses("BINK");
    lines.insert(lines.end(), more.begin(), more.end());
    ExpectSameAsPlainSearch(lines, "BINK");
  }
  SetDefaultTexts();
}

}  // namespace
}  // namespace tlvx
