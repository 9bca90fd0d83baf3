// The built-in texts against the tables they come from (held here in UTF-8
// and mapped to code page 437 independently of the program), the pattern
// building for either mailer, the language file and the -NHA conversion.
#include "analyser/run/report_texts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "analyser/run/run_records.h"
#include "tests/support/test_support.h"

namespace tlvx {
namespace {

// The box characters that occur in the default texts, with their code page
// 437 bytes.
std::string ToCp437(const std::string& utf8) {
  // The keys are whole UTF-8 sequences, so one lookup compares all three bytes of a character. The
  // map is built on the first call and shared by the later ones.
  static const std::map<std::string, char> kBox = {
      {"│", '\xB3'}, {"─", '\xC4'}, {"═", '\xCD'}, {"░", '\xB0'}, {"┌", '\xDA'}, {"┐", '\xBF'},
      {"└", '\xC0'}, {"┘", '\xD9'}, {"┬", '\xC2'}, {"┴", '\xC1'}, {"├", '\xC3'}, {"┤", '\xB4'},
      {"╞", '\xC6'}, {"╡", '\xB5'}, {"╤", '\xD1'}, {"╧", '\xCF'}, {"╘", '\xD4'}, {"╛", '\xBE'}};
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    // Held unsigned: where char is signed, the bytes of a box character would be negative, pass
    // the test below 0x80 and be copied through unmapped.
    unsigned char c = utf8[i];
    if (c < 0x80) {
      out += utf8[i++];
      continue;
    }
    std::string ch = utf8.substr(i, 3);  // every box character is three bytes in UTF-8
    auto it = kBox.find(ch);
    // EXPECT and not ASSERT, which needs a function returning void. A character missing from the
    // map fails the test and is left out of the result, and the loop still steps over its three
    // bytes and goes on.
    EXPECT_NE(it, kBox.end()) << "unmapped character in test table";
    if (it != kBox.end()) out += it->second;
    i += 3;
  }
  return out;
}

// The number is the one in the RPT keyword, counted from 1. The length counts code page 437 bytes,
// one per character: row 25 has 44 characters, though its text here takes 132 bytes in UTF-8.
struct TableRow {
  int number;
  size_t length;
  const char* text;
};

// Rows 15 to 23 end in a blank that belongs to the text, which makes them 77 long where the other
// full-width rows have 76. An editor that strips blanks inside the quotes would break them.
const TableRow kRows[] = {
    {1, 76, "┌──────────────────┬────────────────────────────────────┬──────────────────┐"},
    {2, 76, "│░░░░░░░░░░░░░░░░░░│ Part I - Message Transfers & Calls │░░░░░░░░░░░░░░░░░░│"},
    {3, 76, "╞══════════════╤═══╧════════════════╤═══════════════════╧═════╤══════╤═════╡"},
    {4, 76, "│Zone:Net/Node │   Telephone Calls  │       Message Bytes     │  CPS │ Tran│"},
    {5, 76, "│    Number    │ Out │ Connect │ In │ Outgoing   │  Incoming  │  Avg │  Min│"},
    {6, 76, "╞══════════════╧═════╧═════════╧════╧════════════╧════════════╧══════╧═════╡"},
    {7, 76, "├──────────────────────────────────────────────────────────────────────────┤"},
    {8, 76, "╘══════════════════════════════════════════════════════════════════════════╛"},
    {9, 76, "┌───────────────────┬──────────────────────────────────┬───────────────────┐"},
    {10, 76, "│░░░░░░░░░░░░░░░░░░░│ PART II - Network File Transfers │░░░░░░░░░░░░░░░░░░░│"},
    {11, 76, "╞══════════════╤════╧═══════════════╤══════════════════╧══════╤══════╤═════╡"},
    {12, 76, "│Zone:Net/Node │                    │       File Bytes        │  CPS │ Tran│"},
    {13, 76, "│    Number    │     File Names     │ Outgoing   │  Incoming  │ Rate │  Min│"},
    {14, 76, "╞══════════════╧════════════════════╧════════════╧════════════╧══════╧═════╡"},
    {15, 77, "┌───────────────────┬──────────────────────────────────┬───────────────────┐ "},
    {16, 77, "│░░░░░░░░░░░░░░░░░░░│ PART III - Network Session Costs │░░░░░░░░░░░░░░░░░░░│ "},
    {17, 77, "╞══════════════╤════╧═══════════════╤══════════════════╧══════╤════════════╡ "},
    {18, 77, "│Zone:Net/Node │     Logged At      │       Session Time      │    Cost    │ "},
    {19, 77, "│    Number    │  Date  │   Time    │     Hrs │ Mins │ Secs   │            │ "},
    {20, 77, "╞══════════════╧════════╧═══════════╧═════════╧══════╧════════╧════════════╡ "},
    {21, 77, "┌──────────────────────────┬────────────────────┬──────────────────────────┐ "},
    {22, 77, "│░░░░░░░░░░░░░░░░░░░░░░░░░░│ PART  IV - SUMMARY │░░░░░░░░░░░░░░░░░░░░░░░░░░│ "},
    {23, 77, "╞══════════════════════════╧════╤═══════════════╧══════════════════════════╡ "},
    {24, 38, "No records to process for this report."},
    {25, 44, "├──────────────────────────────────────────┤"},
    {26, 76, "└───────────────────────────────┴──────────────────────────────────────────┘"},
    {27, 24, "BBS Callers at 14400   ="},
    {28, 30, "Message Bytes Transferred    ="},
    {29, 8, "9600   ="},
    {30, 30, "File Bytes Transferred       ="},
    {31, 8, "2400   ="},
    {32, 30, "TOTAL Bytes Transferred      ="},
    {33, 8, "1200   ="},
    {34, 8, "Other  ="},
    {35, 30, "Message Connect Time         ="},
    {36, 24, "TOTAL BBS Calls        ="},
    {37, 30, "File Transfer Connect Time   ="},
    {38, 30, "TOTAL Connect Time (Hours)   ="},
    {39, 24, "Net Password Errors    ="},
    {40, 30, "TOTAL Network Session Costs  ="},
    {41, 24, "Net Nuisance Callers   ="},
    {42, 30, "Unsuccessful Connect Attempts="},
    {43, 17, "* Processed Logs:"},
    {44, 15, "* Multiple Logs"},
    {45, 76, "┌──────────────────┬────────────────────────────────────┬──────────────────┐"},
    {46, 76, "│░░░░░░░░░░░░░░░░░░│   - Message Transfer - Detailed -  │░░░░░░░░░░░░░░░░░░│"},
    {47, 76, "╞══════════════╤═══╧══════╤════════════════════════════════════════════════╡"},
    {48, 76, "│Zone:Net/Node │   Time   │               Message Bytes / CPS              │"},
    {49, 76, "│    Number    │ Hr:Mn:Sc │     Outgoing     CPS    │    Incoming    CPS   │"},
    {50, 76, "╞══════════════╧══════════╧═════════════════════════╧══════════════════════╡"},
};

TEST(DefaultTexts, ReportLinesMatchTheirTable) {
  // The texts live in the global run record, so they are set afresh here and do not depend on what
  // an earlier test left there.
  SetDefaultTexts();
  for (const TableRow& row : kRows) {
    SCOPED_TRACE("RPT" + std::to_string(row.number));
    // RPT1 is kept in lines[0], hence the number less one. The size is checked on its own as well,
    // so a blank lost from both the table and the program's text would still be noticed.
    EXPECT_EQ(run.texts.lines[row.number - 1], ToCp437(row.text));
    EXPECT_EQ(run.texts.lines[row.number - 1].size(), row.length);
  }
}

TEST(DefaultTexts, HeadWords) {
  SetDefaultTexts();
  EXPECT_EQ(run.texts.rptti, "Log Statistics for the period");
  EXPECT_EQ(run.texts.strlg, "[** Unknown **]");
  EXPECT_EQ(run.texts.endlg, "[** Unknown **]");
  EXPECT_EQ(run.texts.hrsto, "Hrs -- to --");
  EXPECT_EQ(run.texts.hours, "Hrs");
  // The blank after the colon is part of the text. A CREDF line from a language file is expected
  // to end in one too.
  EXPECT_EQ(run.texts.credf, "Created data file: ");
}

// The keyword is the five-letter name that starts a line of the language file; the message is the
// wording without the mailer's tag.
struct PatternRow {
  Pattern pattern;
  const char* keyword;
  const char* message;
};

const PatternRow kPatterns[] = {
    {kExitingToBbs, "BBSEX", "Exiting to BBS"},
    {kSpawningBbs, "BBSSP", "Spawning BBS"},
    {kBegin, "BEGIN", "begin"},
    {kConnect, "CONNE", "Connect"},
    {kCps, "CPSST", "CPS:"},
    {kEndOfConnectionAttempt, "ECONA", "End of connection attempt"},
    {kEndOfEmsi, "EEMSI", "End of EMSI"},
    {kEndOfFts0001, "EFTST", "End of FTS-0001"},
    {kEnd, "ENDBK", "end"},
    {kEndOfWazoo, "EWAZO", "End of WaZOO"},
    {kIncomingCall, "INCAL", "Incoming call, dial aborted"},
    {kLostCarrier, "LSTCR", "Lost Carrier"},
    {kNoDialTone, "NODIT", "No Dial Tone"},
    {kNoCarrier, "NOCAR", "No Carrier"},
    {kNoSend, "NOSND", "No Send - Remote Hung Up"},
    {kNoYoohoo, "NOYOH", "No YOOHOO/2U2"},
    {kNuisanceCaller, "NUISC", "Disconnecting nuisance caller"},
    {kOtherNodeSending, "ONODS", "Other node sending to"},
    {kProcessingNode, "PROCN", "Processing node"},
    {kPasswordError, "PWDER", "Password Error from"},
    {kReceived, "RECVS", "Received-"},
    {kSent, "SENTS", "Sent"},
    {kSessionWith, "SESSW", "Session with"},
    {kSynchronizing, "SYNCO", "Synchronizing to Offset"},
    {kTimeout, "TIOUT", "Timeout"},
    {kTooManyErrors, "TMERR", "Too many errors"},
};

TEST(DefaultTexts, PatternsCarryTheTagOfEitherMailer) {
  SetDefaultTexts();
  for (const PatternRow& row : kPatterns) {
    SCOPED_TRACE(row.keyword);
    EXPECT_EQ(PatternKeyword(row.pattern), row.keyword);
    EXPECT_EQ(run.patterns.message[row.pattern], row.message);
    // The defaults alone give the BINK form: the tag, one blank and the message, so kSent reads
    // "BINK Sent".
    EXPECT_EQ(run.patterns.text[row.pattern], std::string("BINK ") + row.message);
  }
  // Building again must replace the tag and not put a second one in front: "BINK Sent" becomes
  // "MILQ Sent". The bare message is kept apart from the finished text, so the wording is still
  // there to build from.
  BuildLogPatterns("MILQ");
  for (const PatternRow& row : kPatterns)
    EXPECT_EQ(run.patterns.text[row.pattern], std::string("MILQ ") + row.message) << row.keyword;
}

// Language files are written into a fresh directory of their own.
class LanguageFile : public ::testing::Test {
 protected:
  // Reset before and after each test, because a loaded file changes the global run record and its
  // texts would otherwise reach the next test. CommentsOnlyChangeNothing counts on finding the
  // defaults without setting them.
  void SetUp() override { ResetRunRecords(); }
  void TearDown() override { ResetRunRecords(); }
  // Writes the bytes exactly as given, so line ends and NULs are the test's own. The path has to
  // be in the options before the load, since LoadLanguageFile takes no argument.
  void Load(const std::string& bytes) {
    run.options.languageFile = dir_.Write("TolvexE.LNG", bytes);
    LoadLanguageFile();
  }
  testing::TempDir dir_;
};

// The first five characters after any leading blanks are the keyword, in either case, and no blank
// need follow: "RPT24Keine" gives "Keine". Blanks around the text are dropped but a tab is kept. A
// keyword alone sets an empty text, while a line whose keyword is not known, such as "RPT2 4
// Nothing", leaves the default standing.
TEST_F(LanguageFile, KeywordForms) {
  struct Case {
    const char* line;
    const char* rpt24;
  } cases[] = {
      {"RPT24 Keine Daten.", "Keine Daten."},
      {"rpt24 Keine Daten.", "Keine Daten."},
      {"   Rpt24   Keine Daten.   ", "Keine Daten."},
      {"RPT24Keine", "Keine"},
      {"RPT24", ""},
      {"RPT24 \tTab stays", "\tTab stays"},
      {"RPT2 4 Nothing", "No records to process for this report."},
      {"RPT24", ""},
      {"; a comment line", "No records to process for this report."},
      {"RPT", "No records to process for this report."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Each case starts from the defaults. Without this the "\tTab stays" of one case would still
    // be there when the next, "RPT2 4 Nothing", expects the built-in text.
    SetDefaultTexts();
    Load(std::string(c.line) + "\r\n");
    // kNoRecords is the slot of RPT24, whose default is row 24 of kRows.
    EXPECT_EQ(run.texts.lines[kNoRecords], c.rpt24);
  }
}

TEST_F(LanguageFile, TrailingNulsAreTrimmed) {
  // The length is passed because a string made from the literal alone would stop at the first NUL:
  // seven characters of "RPT24 x", two NULs and the line end make 11.
  Load(std::string("RPT24 x\0\0\r\n", 11));
  EXPECT_EQ(run.texts.lines[kNoRecords], "x");
}

TEST_F(LanguageFile, ReplacesTextsAndPatternsLastLineWins) {
  // The tag is set in the options and the patterns are built with it before the load, so the
  // pattern the file replaces and those it leaves alone are both expected under MILQ.
  run.options.mailerTag = "MILQ";
  BuildLogPatterns(run.options.mailerTag);
  Load(
      "; German report texts\r\n"
      "\r\n"
      "RPTTI Logstatistik fuer den Zeitraum\r\n"
      "CREDF   Datendatei erstellt:   \r\n"
      "RPT24 erste\r\n"
      "RPT24 zweite\r\n"
      "sessw Sitzung mit\r\n"
      "ENDLG [** offen **]\r\n"
      "RPT01 +----+\r\n"
      "RPT1 ignored\r\n");
  EXPECT_EQ(run.texts.rptti, "Logstatistik fuer den Zeitraum");
  // The blanks on both sides of the text are trimmed, and the result still ends in a single blank
  // after the colon.
  EXPECT_EQ(run.texts.credf, "Datendatei erstellt: ");
  EXPECT_EQ(run.texts.lines[kNoRecords], "zweite");
  EXPECT_EQ(run.texts.endlg, "[** offen **]");
  // The number needs both digits to fill the five-character keyword. "RPT1 ignored" comes last in
  // the file and would win if it were taken for RPT01, but its first five characters are "RPT1 "
  // and match nothing.
  EXPECT_EQ(run.texts.lines[kCallsHeading], "+----+");
  EXPECT_EQ(run.patterns.text[kSessionWith], "MILQ Sitzung mit");
  EXPECT_EQ(run.patterns.text[kSent], "MILQ Sent");
  EXPECT_EQ(run.texts.strlg, "[** Unknown **]");
  // The line next to a replaced one keeps its built-in 76 characters.
  EXPECT_EQ(run.texts.lines[kCallsHeading + 1].size(), 76u);
}

TEST_F(LanguageFile, CommentsOnlyChangeNothing) {
  // A line starting with an asterisk, a line of blanks and a line too short for a keyword must
  // neither set a text nor clear one.
  Load("* nothing here\r\n   \r\nXYZ\r\n");
  EXPECT_EQ(run.texts.lines[kNoRecords], "No records to process for this report.");
  EXPECT_EQ(run.texts.credf, "Created data file: ");
  EXPECT_EQ(run.patterns.text[kSessionWith], "BINK Session with");
}

TEST_F(LanguageFile, BoxTextsFromTheFileAreConvertedToo) {
  // The corner bytes here are double-line ones that the default texts do not use, so the
  // conversion has to know more than the characters in kBox.
  Load("RPT01 \xC9\xCD\xCD\xBB\r\nRPT27 Anrufer \x82 14400 =\r\n");
  // Converts what the texts hold at this moment, so it must come after the load; a file loaded
  // later would bring its own box bytes back in.
  PlainReportTexts();
  EXPECT_EQ(run.texts.lines[kCallsHeading], "+==+");
  EXPECT_EQ(run.texts.lines[kBbs14400Label], "Anrufer + 14400 =");
}

TEST(PlainTexts, BoxLinesBecomePlainOthersStay) {
  SetDefaultTexts();
  run.texts.lines[kBbs14400Label] =
      "Anrufer \x82 14400 =";  // an accented letter from a language file
  PlainReportTexts();
  // The corners and the tees both become plus signs and the single line a minus: 18, 36 and 18
  // dashes with four plus signs keep the width of 76.
  EXPECT_EQ(
      run.texts.lines[kCallsHeading],
      "+" + std::string(18, '-') + "+" + std::string(36, '-') + "+" + std::string(18, '-') + "+");
  // Shading turns into the same bar as the vertical line, so the 18 shaded cells run together with
  // the borders beside them.
  EXPECT_EQ(run.texts.lines[kCallsHeading + 1], "|" + std::string(18, '|') +
                                                    "| Part I - Message Transfers & Calls |" +
                                                    std::string(18, '|') + "|");
  // A double line becomes equals signs where a single one gives dashes.
  EXPECT_EQ(run.texts.lines[kSectionBottom], "+" + std::string(74, '=') + "+");
  EXPECT_EQ(run.texts.lines[kBbs14400Label], "Anrufer + 14400 =");
  // Sweeps every report line, not just those compared above. The cast matters: as a signed char, a
  // byte of 128 or more would be negative and pass the test.
  for (int i = 0; i < kReportLineCount; ++i)
    for (char c : run.texts.lines[i])
      EXPECT_LT(static_cast<unsigned char>(c), 128u) << "RPT" << i + 1;
  EXPECT_EQ(run.patterns.text[kSessionWith], "BINK Session with");
  EXPECT_EQ(run.texts.credf, "Created data file: ");
  // This test has no fixture to reset the run record, so it puts the box texts back itself.
  SetDefaultTexts();
}

}  // namespace
}  // namespace tlvx
