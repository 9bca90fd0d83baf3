// The built-in report texts and log patterns, and the language file that may
// replace them.
//
// The box lines are kept in code page 437 bytes.  Long runs of one box
// character are spelled as Run(count, byte) so the widths can be checked by
// eye against the report columns; the comment after each line gives its
// length.  Box bytes: B3 vertical, C4 single rule, CD double rule, B0 shade,
// DA BF C0 D9 single corners, C2 C1 C3 B4 single tees, C6 B5 D1 CF double
// tees, D4 BE double lower corners.
#include "analyser/run/report_texts.h"

#include <cstddef>

#include "analyser/run/run_records.h"
#include "common/files.h"
#include "common/line_reader.h"
#include "common/utilities.h"

namespace tlvx {

namespace {

// Indexed by Pattern, in step with kPatternDefaults and run.patterns: an entry added or moved here
// has to move there too. Keywords must be five upper-case letters, because ApplyLanguageLine
// compares exactly five upper-cased characters. The order is not fully alphabetical (NODIT stands
// before NOCAR).
constexpr std::string_view kPatternKeywords[kPatternCount] = {
    "BBSEX", "BBSSP", "BEGIN", "CONNE", "CPSST", "ECONA", "EEMSI", "EFTST", "ENDBK",
    "EWAZO", "INCAL", "LSTCR", "NODIT", "NOCAR", "NOSND", "NOYOH", "NUISC", "ONODS",
    "PROCN", "PWDER", "RECVS", "SENTS", "SESSW", "SYNCO", "TIOUT", "TMERR"};

// The message parts alone, without the mailer tag, which BuildLogPatterns puts in front. An entry
// left out would still compile and leave an empty text at the end of the table.
constexpr std::string_view kPatternDefaults[kPatternCount] = {"Exiting to BBS",
                                                              "Spawning BBS",
                                                              "begin",
                                                              "Connect",
                                                              "CPS:",
                                                              "End of connection attempt",
                                                              "End of EMSI",
                                                              "End of FTS-0001",
                                                              "end",
                                                              "End of WaZOO",
                                                              "Incoming call, dial aborted",
                                                              "Lost Carrier",
                                                              "No Dial Tone",
                                                              "No Carrier",
                                                              "No Send - Remote Hung Up",
                                                              "No YOOHOO/2U2",
                                                              "Disconnecting nuisance caller",
                                                              "Other node sending to",
                                                              "Processing node",
                                                              "Password Error from",
                                                              "Received-",
                                                              "Sent",
                                                              "Session with",
                                                              "Synchronizing to Offset",
                                                              "Timeout",
                                                              "Too many errors"};

// Returns a std::string so that the pieces of a line can be joined with +.
std::string Run(std::size_t count, char byte) { return std::string(count, byte); }

// Fills the texts in place. A heading takes consecutive entries of `lines` from its constant on:
// six for the calls, files, costs and detail headings, three for the summary.
void SetDefaultReportTexts(ReportTexts& t) {
  t.rptti = "Log Statistics for the period";
  t.bkdti = "binkd Log Statistics for the period";
  t.strlg = "[** Unknown **]";
  t.endlg = "[** Unknown **]";
  t.hrsto = "Hrs -- to --";
  t.hours = "Hrs";
  t.credf = "Created data file: ";
  // The width is the sum of the pieces: 1 + 18 + 1 + 36 + 1 + 18 + 1 = 76. The verticals fall at
  // offsets 0, 19, 56 and 75, and the title line below has to repeat them.
  t.lines[kCallsHeading] = std::string("\xDA") + Run(18, '\xC4') + "\xC2" + Run(36, '\xC4') +
                           "\xC2" + Run(18, '\xC4') + "\xBF";  // 76
  t.lines[kCallsHeading + 1] = std::string("\xB3") + Run(18, '\xB0') +
                               "\xB3 Part I - Message Transfers & Calls \xB3" + Run(18, '\xB0') +
                               "\xB3";  // 76
  // The rule joins two column layouts: CF closes a vertical from the title line above (offsets 19
  // and 56), D1 opens one for the column heads below (15, 36, 62 and 69). Moving a column
  // therefore means changing this rule, both head lines and the closing rule together.
  t.lines[kCallsHeading + 2] = std::string("\xC6") + Run(14, '\xCD') + "\xD1\xCD\xCD\xCD\xCF" +
                               Run(16, '\xCD') + "\xD1" + Run(19, '\xCD') + "\xCF" +
                               Run(5, '\xCD') + "\xD1" + Run(6, '\xCD') + "\xD1" + Run(5, '\xCD') +
                               "\xB5";  // 76
  // A hex escape takes in every hex digit that follows it, so a digit or a letter A to F must not
  // stand directly after a box byte; split the literal there. Here a blank or the Z of Zone
  // follows.
  t.lines[kCallsHeading + 3] = std::string(
      "\xB3Zone:Net/Node \xB3   Telephone Calls  \xB3       Message Bytes     \xB3  CPS \xB3 "
      "Tran\xB3");  // 76
  t.lines[kCallsHeading + 4] = std::string(
      "\xB3    Number    \xB3 Out \xB3 Connect \xB3 In \xB3 Outgoing   \xB3  Incoming  \xB3  Avg "
      "\xB3  Min\xB3");  // 76
  // Only CF tees, since the columns end here. The runs are the cell widths of the line above: 14,
  // 5, 9, 4, 12, 12, 6 and 5, which with nine border bytes make 76.
  t.lines[kCallsHeading + 5] = std::string("\xC6") + Run(14, '\xCD') + "\xCF" + Run(5, '\xCD') +
                               "\xCF" + Run(9, '\xCD') + "\xCF" + Run(4, '\xCD') + "\xCF" +
                               Run(12, '\xCD') + "\xCF" + Run(12, '\xCD') + "\xCF" +
                               Run(6, '\xCD') + "\xCF" + Run(5, '\xCD') + "\xB5";  // 76
  t.lines[kTotalsRule] = std::string("\xC3") + Run(74, '\xC4') + "\xB4";           // 76
  t.lines[kSectionBottom] = std::string("\xD4") + Run(74, '\xCD') + "\xBE";        // 76
  t.lines[kFilesHeading] = std::string("\xDA") + Run(19, '\xC4') + "\xC2" + Run(34, '\xC4') +
                           "\xC2" + Run(19, '\xC4') + "\xBF";  // 76
  t.lines[kFilesHeading + 1] = std::string("\xB3") + Run(19, '\xB0') +
                               "\xB3 PART II - Network File Transfers \xB3" + Run(19, '\xB0') +
                               "\xB3";  // 76
  // The title cell is 34 wide here, not 36, so the closing tees sit at offsets 20 and 55 instead
  // of 19 and 56. The opening ones stay at 15, 36, 62 and 69 as in the calls heading.
  t.lines[kFilesHeading + 2] = std::string("\xC6") + Run(14, '\xCD') + "\xD1" + Run(4, '\xCD') +
                               "\xCF" + Run(15, '\xCD') + "\xD1" + Run(18, '\xCD') + "\xCF" +
                               Run(6, '\xCD') + "\xD1" + Run(6, '\xCD') + "\xD1" + Run(5, '\xCD') +
                               "\xB5";  // 76
  t.lines[kFilesHeading + 3] = std::string(
      "\xB3Zone:Net/Node \xB3                    \xB3       File Bytes        \xB3  CPS \xB3 "
      "Tran\xB3");  // 76
  t.lines[kFilesHeading + 4] = std::string(
      "\xB3    Number    \xB3     File Names     \xB3 Outgoing   \xB3  Incoming  \xB3 Rate \xB3  "
      "Min\xB3");  // 76
  t.lines[kFilesHeading + 5] = std::string("\xC6") + Run(14, '\xCD') + "\xCF" + Run(20, '\xCD') +
                               "\xCF" + Run(12, '\xCD') + "\xCF" + Run(12, '\xCD') + "\xCF" +
                               Run(6, '\xCD') + "\xCF" + Run(5, '\xCD') + "\xB5";  // 76
  // The costs and summary heading lines carry one blank after the right border: the box itself is
  // still 76 wide, the text 77.
  t.lines[kCostsHeading] = std::string("\xDA") + Run(19, '\xC4') + "\xC2" + Run(34, '\xC4') +
                           "\xC2" + Run(19, '\xC4') + "\xBF ";  // 77
  t.lines[kCostsHeading + 1] = std::string("\xB3") + Run(19, '\xB0') +
                               "\xB3 PART III - Network Session Costs \xB3" + Run(19, '\xB0') +
                               "\xB3 ";  // 77
  // The last cell is 12 wide: it covers what the other sections split into two cells and their
  // border, 6 + 1 + 5.
  t.lines[kCostsHeading + 2] = std::string("\xC6") + Run(14, '\xCD') + "\xD1" + Run(4, '\xCD') +
                               "\xCF" + Run(15, '\xCD') + "\xD1" + Run(18, '\xCD') + "\xCF" +
                               Run(6, '\xCD') + "\xD1" + Run(12, '\xCD') + "\xB5 ";  // 77
  t.lines[kCostsHeading + 3] = std::string(
      "\xB3Zone:Net/Node \xB3     Logged At      \xB3       Session Time      \xB3    Cost    "
      "\xB3 ");  // 77
  t.lines[kCostsHeading + 4] = std::string(
      "\xB3    Number    \xB3  Date  \xB3   Time    \xB3     Hrs \xB3 Mins \xB3 Secs   \xB3        "
      "    \xB3 ");  // 77
  t.lines[kCostsHeading + 5] = std::string("\xC6") + Run(14, '\xCD') + "\xCF" + Run(8, '\xCD') +
                               "\xCF" + Run(11, '\xCD') + "\xCF" + Run(9, '\xCD') + "\xCF" +
                               Run(6, '\xCD') + "\xCF" + Run(8, '\xCD') + "\xCF" + Run(12, '\xCD') +
                               "\xB5 ";  // 77
  t.lines[kSummaryHeading] = std::string("\xDA") + Run(26, '\xC4') + "\xC2" + Run(20, '\xC4') +
                             "\xC2" + Run(26, '\xC4') + "\xBF ";  // 77
  t.lines[kSummaryHeading + 1] = std::string("\xB3") + Run(26, '\xB0') +
                                 "\xB3 PART  IV - SUMMARY \xB3" + Run(26, '\xB0') + "\xB3 ";  // 77
  // The D1 at offset 32 (1 + 26 + 1 + 4) opens the summary's one inner vertical.
  t.lines[kSummaryHeading + 2] = std::string("\xC6") + Run(26, '\xCD') + "\xCF" + Run(4, '\xCD') +
                                 "\xD1" + Run(15, '\xCD') + "\xCF" + Run(26, '\xCD') +
                                 "\xB5 ";                                       // 77
  t.lines[kNoRecords] = std::string("No records to process for this report.");  // 38
  // Reaches only from the inner vertical to the right border: placed at offset 32, its 44 bytes
  // end at 76.
  t.lines[kSummaryRule] = std::string("\xC3") + Run(42, '\xC4') + "\xB4";       // 44
  // The C1 falls at offset 32 (1 + 31) and closes the vertical that the heading's last rule
  // opened.
  t.lines[kSummaryBottom] =
      std::string("\xC0") + Run(31, '\xC4') + "\xC1" + Run(42, '\xC4') + "\xD9";  // 76
  // The blanks before each = are padding, so the equals signs of labels of one length line up. A
  // new wording should keep the length in the comment; "Unsuccessful Connect Attempts=" already
  // fills its 30 with no blank left.
  t.lines[kBbs14400Label] = std::string("BBS Callers at 14400   =");              // 24
  t.lines[kMessageBytesLabel] = std::string("Message Bytes Transferred    =");    // 30
  t.lines[kBbs9600Label] = std::string("9600   =");                               // 8
  t.lines[kFileBytesLabel] = std::string("File Bytes Transferred       =");       // 30
  t.lines[kBbs2400Label] = std::string("2400   =");                               // 8
  t.lines[kTotalBytesLabel] = std::string("TOTAL Bytes Transferred      =");      // 30
  t.lines[kBbs1200Label] = std::string("1200   =");                               // 8
  t.lines[kBbsOtherLabel] = std::string("Other  =");                              // 8
  t.lines[kMessageHoursLabel] = std::string("Message Connect Time         =");    // 30
  t.lines[kBbsCallsLabel] = std::string("TOTAL BBS Calls        =");              // 24
  t.lines[kFileHoursLabel] = std::string("File Transfer Connect Time   =");       // 30
  t.lines[kTotalHoursLabel] = std::string("TOTAL Connect Time (Hours)   =");      // 30
  t.lines[kPasswordErrorsLabel] = std::string("Net Password Errors    =");        // 24
  t.lines[kSessionCostsLabel] = std::string("TOTAL Network Session Costs  =");    // 30
  t.lines[kNuisanceCallersLabel] = std::string("Net Nuisance Callers   =");       // 24
  t.lines[kFailedConnectsLabel] = std::string("Unsuccessful Connect Attempts=");  // 30
  t.lines[kProcessedLogsTitle] = std::string("* Processed Logs:");                // 17
  t.lines[kMultipleLogs] = std::string("* Multiple Logs");                        // 15
  t.lines[kDetailHeading] = std::string("\xDA") + Run(18, '\xC4') + "\xC2" + Run(36, '\xC4') +
                            "\xC2" + Run(18, '\xC4') + "\xBF";  // 76
  t.lines[kDetailHeading + 1] = std::string("\xB3") + Run(18, '\xB0') +
                                "\xB3   - Message Transfer - Detailed -  \xB3" + Run(18, '\xB0') +
                                "\xB3";  // 76
  t.lines[kDetailHeading + 2] = std::string("\xC6") + Run(14, '\xCD') + "\xD1\xCD\xCD\xCD\xCF" +
                                Run(6, '\xCD') + "\xD1" + Run(48, '\xCD') + "\xB5";  // 76
  t.lines[kDetailHeading + 3] = std::string(
      "\xB3Zone:Net/Node \xB3   Time   \xB3               Message Bytes / CPS              "
      "\xB3");  // 76
  t.lines[kDetailHeading + 4] = std::string(
      "\xB3    Number    \xB3 Hr:Mn:Sc \xB3     Outgoing     CPS    \xB3    Incoming    CPS   "
      "\xB3");  // 76
  // The two message cells, 25 and 22 wide, and the border between them add up to the single
  // 48-wide cell two lines above.
  t.lines[kDetailHeading + 5] = std::string("\xC6") + Run(14, '\xCD') + "\xCF" + Run(10, '\xCD') +
                                "\xCF" + Run(25, '\xCD') + "\xCF" + Run(22, '\xCD') + "\xB5";  // 76
}

// Upper-cases a..z only; every other byte stays.
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The report text a keyword names, or null when it names none.
std::string* ReportTextFor(std::string_view key) {
  // The result points into `run.texts`, so the caller replaces the text by assigning through it.
  if (key == "RPTTI") return &run.texts.rptti;
  if (key == "BKDTI") return &run.texts.bkdti;
  if (key == "STRLG") return &run.texts.strlg;
  if (key == "ENDLG") return &run.texts.endlg;
  if (key == "HRSTO") return &run.texts.hrsto;
  if (key == "HOURS") return &run.texts.hours;
  // The key must have five characters, since key[3] and key[4] are read without a look at its
  // length; ApplyLanguageLine passes exactly five. RPTTI also starts with RPT but has been matched
  // above.
  if (key.substr(0, 3) == "RPT" && key[3] >= '0' && key[3] <= '9' && key[4] >= '0' &&
      key[4] <= '9') {
    int n = (key[3] - '0') * 10 + (key[4] - '0');
    // Numbers count from 1: RPT07 gives n = 7 and lines[6], while RPT00 and numbers past
    // kReportLineCount name nothing. The order of `lines` is thus part of the language file's
    // format: moving an entry changes the number that replaces it.
    if (n >= 1 && n <= kReportLineCount) return &run.texts.lines[n - 1];
  }
  return nullptr;
}

// Gives the index shared by the pattern tables, or -1. The match is exact, so `key` has to be in
// upper case already.
int PatternFor(std::string_view key) {
  for (int i = 0; i < kPatternCount; ++i)
    if (kPatternKeywords[i] == key) return i;
  return -1;
}

// One line of the language file: leading blanks, a five-letter keyword in
// either case, then the new text from the sixth character on.
void ApplyLanguageLine(std::string_view line) {
  // Only blanks are skipped: a line indented with a tab keeps it as its first key character and
  // matches no keyword.
  std::size_t start = 0;
  while (start < line.size() && line[start] == ' ') ++start;
  line.remove_prefix(start);
  // Empty and short lines are dropped here, which also keeps the five-character copy below inside
  // the line.
  if (line.size() < 5) return;
  char key[5];
  for (int i = 0; i < 5; ++i) key[i] = UpperAscii(line[i]);
  std::string_view keyword(key, 5);
  // No separator is needed after the keyword: "HOURSStd" sets HOURS to "Std". A line that is just
  // the keyword is accepted as well and leaves its entry empty. Lines whose first five characters
  // match nothing have no effect.
  std::string text = TrimText(line.substr(5));
  if (keyword == "CREDF") {
    // Like the built-in text, this one ends in a blank, which has to be added again after the
    // trimming.
    run.texts.credf = text + " ";
  } else if (std::string* entry = ReportTextFor(keyword)) {
    *entry = std::move(text);
  } else if (int p = PatternFor(keyword); p >= 0) {
    // Both forms are updated: the bare message, from which BuildLogPatterns can build again, and
    // the tagged text. With the tag BINK, "SENTS Verschickt" gives "BINK Verschickt".
    run.patterns.message[p] = std::move(text);
    run.patterns.text[p] = run.options.mailerTag + " " + run.patterns.message[p];
  }
}

}  // namespace

// Gives an empty view for a value outside the table; otherwise the view points to static text and
// stays valid.
std::string_view PatternKeyword(Pattern p) {
  if (p < 0 || p >= kPatternCount) return {};
  return kPatternKeywords[p];
}

// Overwrites every message and report text, so it has to run before LoadLanguageFile, or the
// replacements are lost.
void SetDefaultTexts() {
  SetDefaultReportTexts(run.texts);
  for (int i = 0; i < kPatternCount; ++i)
    run.patterns.message[i] = std::string(kPatternDefaults[i]);
  // A starting tag only: run.options.mailerTag is not read here, and a later BuildLogPatterns call
  // can set another one.
  BuildLogPatterns("BINK");
}

// Builds each pattern as tag, one blank, message. It starts from `message`, not from the old text,
// so repeated calls with different tags do not pile up prefixes.
void BuildLogPatterns(std::string_view mailerTag) {
  for (int i = 0; i < kPatternCount; ++i) {
    std::string& text = run.patterns.text[i];
    text.assign(mailerTag);
    text += ' ';
    text += run.patterns.message[i];
  }
}

void LoadLanguageFile() {
  LogReader reader;
  // Not a log: a link, a pipe or another user's file is refused.
  OpenLogReader(reader, ResolveUserPath(run.options.languageFile), kLogChunkSize,
                InputKind::kCheckedFile);
  std::string_view line;
  int state;
  do {
    // The line is applied before the state is tested, so text that arrives together with the end
    // state still counts. When a keyword occurs twice, the later line wins.
    state = ReadLogLine(reader, line);
    ApplyLanguageLine(line);
  } while (state != -1);
}

// Converts only `lines`; the titles and patterns stay as they are. It has to come after
// SetDefaultTexts, which would bring the box bytes back, and after LoadLanguageFile if the
// replaced lines are to be converted too.
void PlainReportTexts() {
  for (std::string& line : run.texts.lines) ToPlainAscii(line);
}

}  // namespace tlvx
