// The option line: command tail, switch search, lists and the response file.
#include "analyser/driver/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "tests/support/test_support.h"

namespace tlvx {
namespace {

using testing::TempDir;
using testing::WriteFile;

// Starts from fresh records, so no option of an earlier case leaks into the next. The line is
// stored directly, without CommandTail, so nothing upper-cases it: the tables must hold switches
// in capitals, and the "-d -l" case relies on finding none.
void ParseLine(const std::string& line) {
  ResetRunRecords();
  run.options.commandLine = line;
  ApplySwitches();
}

// ---------------------------------------------------------------- tail

struct TailCase {
  std::vector<std::string> args;  // without the program name
  std::string tail;
};

// Arguments are joined with one blank each, so {"-d", "", "-l"} gives two blanks in a row, one on
// either side of the empty argument.
TEST(CommandTail, JoinsAndUpperCases) {
  const TailCase cases[] = {
      {{}, ""},
      {{"-d", "log=binkley.log"}, "-D LOG=BINKLEY.LOG"},
      {{"lng=Mein\x84.lng"}, "LNG=MEIN\x84.LNG"},  // only a..z change
      {{"  -h"}, "-H"},                            // leading blanks skipped
      {{"-d", "", "-l"}, "-D  -L"},                // an empty argument stays a gap
      {{"-d\r-l"}, "-D"},                          // the tail ends at a CR
      {{"log=\xC3\xA4.log"}, "LOG=\xC3\xA4.LOG"},
  };
  for (const TailCase& c : cases) {
    // CommandTail must not write through these pointers: they lead to a literal and to const
    // strings. Unlike the argv of main, the vector has no closing null pointer, so the count
    // passed is the only bound.
    std::vector<char*> argv{const_cast<char*>("tolvex")};
    for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    EXPECT_EQ(c.tail, CommandTail(static_cast<int>(argv.size()), argv.data())) << c.tail;
  }
}

// ---------------------------------------------------------------- flags

struct FlagCase {
  std::string line;
  // The rows fill these by position, in the order of the column heads in the table, so a new or
  // moved flag means changing every row.
  bool dataFile, listAtEnd, mailDetail, highAscii, deleteTemp, milque, bbs;
};

// Switches need no blank between them: "-D-L" sets both flags. With an empty line highAscii and
// deleteTemp are already true; -NHA and -KTF turn them off, while the other switches turn their
// flag on.
TEST(ApplySwitches, FlagsFoundAnywhereInTheLine) {
  const FlagCase cases[] = {
      // line                         -D     -L     -MD    HA     del    -MT    -BBS
      {"", false, false, false, true, true, false, false},
      {"-D-L", true, true, false, true, true, false, false},
      {"-MD -NHA -KTF -MT", false, false, true, false, false, true, false},
      {"-L -BBS", false, false, false, true, true, false, true},  // -BBS cancels -L
      {"-BBS-L", false, false, false, true, true, false, true},
      // A switch text inside a value of LOG=, LNG= or SP= is no switch.
      {"LOG=C:\\BT-DATA\\BINK.LOG", false, false, false, true, true, false, false},
      {"LOG=/LOGS/MY-LOG.TXT,/LOGS/-MD-MT", false, false, false, true, true, false, false},
      {"LNG=/OPT/-BBS-NHA/X.LNG", false, false, false, true, true, false, false},
      {"SP=/USR/LOCAL/BIN/MY-KTF-SORT", false, false, false, true, true, false, false},
      {"LOG=A-D.LOG -L", false, true, false, true, true, false,
       false},                                                       // the value ends at the blank
      {"-LOG=A.LOG", false, true, false, true, true, false, false},  // "-L" before the value counts
      {"-SUP,-D", true, false, false, true, true, false, false},     // other values stay as on DOS
      {"-MD", false, false, true, true, true, false, false},         // "-MD" holds no "-D"
      {"-KTF-MT", false, false, false, true, false, true, false},
      {"-d -l", false, false, false, true, true, false,
       false},  // the line is upper-cased before this
  };
  for (const FlagCase& c : cases) {
    ParseLine(c.line);
    SCOPED_TRACE(c.line);
    EXPECT_EQ(c.dataFile, run.options.dataFile);
    EXPECT_EQ(c.listAtEnd, run.options.listAtEnd);
    EXPECT_EQ(c.mailDetail, run.options.mailDetail);
    EXPECT_EQ(c.highAscii, run.options.highAscii);
    EXPECT_EQ(c.deleteTemp, run.options.deleteTempFiles);
    EXPECT_EQ(c.milque, run.options.milqueToastLog);
    // The tag follows the log type, so -MT must change both together.
    EXPECT_EQ(c.milque ? "MILQ" : "BINK", run.options.mailerTag);
    EXPECT_EQ(c.bbs, run.options.bbsReport);
    EXPECT_EQ(c.bbs ? "TLVXRpt.Bbs" : "TLVXRpt.Txt", run.options.reportName);
  }
}

// ---------------------------------------------------------------- logs

struct LogCase {
  std::string line;
  // The size also gives the expected lastLogIndex, which is one less than the number of logs.
  std::vector<std::string> logs;  // slots 0..lastLogIndex
};

// Without LOG= the default name fills slot 0, while an empty LOG= clears that slot. Both leave
// lastLogIndex at 0, so only the slot's text tells them apart. Of fifteen names the first fourteen
// are kept, in slots 0 to 13.
TEST(ApplySwitches, LogList) {
  const LogCase cases[] = {
      {"", {"Binkley.Log"}},
      {"LOG=A.LOG", {"A.LOG"}},
      {"LOG=A.LOG,B.LOG", {"A.LOG", "B.LOG"}},
      {"LOG=A.LOG, B.LOG", {"A.LOG"}},  // the blank ends the value: one log
      {"LOG=A.LOG,B", {"A.LOG", "B"}},  // a one-letter last piece counts
      {"LOG=A.LOG,,C.LOG", {"A.LOG", "", "C.LOG"}},
      {"LOG= -D", {""}},  // empty value: slot 0 empty
      {"LOG=", {""}},
      {"LOG=A.LOG LOG=B.LOG", {"A.LOG"}},         // only the first occurrence
      {"LNG=/X/LOG=Y.LNG LOG=A.LOG", {"A.LOG"}},  // "LOG=" inside another value is no switch
      {"SP=LOG=X", {"Binkley.Log"}},
      {"LOG=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14"}},
  };
  for (const LogCase& c : cases) {
    ParseLine(c.line);
    SCOPED_TRACE(c.line);
    // Asserted rather than expected, because the loop below takes its bound from the expected list
    // and would compare the wrong slots after a mismatch.
    ASSERT_EQ(static_cast<int>(c.logs.size()) - 1, run.options.lastLogIndex);
    for (size_t i = 0; i < c.logs.size(); ++i) EXPECT_EQ(c.logs[i], run.options.logNames[i]) << i;
    // Slot 14 lies past the last usable one and must stay empty even when a fifteenth name is
    // given.
    EXPECT_EQ("", run.options.logNames[14]);
  }
}

// ---------------------------------------------------------------- exclude and suppress

struct ListCase {
  std::string line;
  std::vector<std::string> exclude;
  std::vector<std::string> suppress;
};

// Entries start after the first comma, so "-EXN" alone gives none. An empty piece between two
// commas is kept as an entry, and pieces after the tenth are dropped.
TEST(ApplySwitches, ExcludeAndSuppressLists) {
  const ListCase cases[] = {
      {"", {}, {}},
      {"-EXN,9:999", {"9:999"}, {}},
      {"-EXN", {}, {}},
      {"-EXN -D", {}, {}},
      {"-EXN9:999,1:2", {"1:2"}, {}},  // the text before the first comma is no entry
      {"-EXN,1:2,,3:4", {"1:2", "", "3:4"}, {}},
      {"-SUP,.LZH,FNEWS", {}, {".LZH", "FNEWS"}},
      {"-SUP,.LZH -EXN,2:3", {"2:3"}, {".LZH"}},
      {"-EXN,1,2,3,4,5,6,7,8,9,10,11,12", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, {}},
      {"-SUP,A,B,C,D,E,F,G,H,I,J,K,L", {}, {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}},
  };
  for (const ListCase& c : cases) {
    ParseLine(c.line);
    SCOPED_TRACE(c.line);
    EXPECT_EQ(c.exclude, run.options.excludeList);
    // The active flag must agree with the list: a switch that gave no entry leaves it off.
    EXPECT_EQ(!c.exclude.empty(), run.options.excludeActive);
    EXPECT_EQ(c.suppress, run.options.suppressList);
    EXPECT_EQ(!c.suppress.empty(), run.options.suppressActive);
  }
}

// ---------------------------------------------------------------- values

struct ValueCase {
  std::string line;
  // True unless SP= appears, even when its value is empty.
  bool internalSort;
  std::string sortProgram;
  std::string languageFile;
};

TEST(ApplySwitches, SortProgramAndLanguageFile) {
  const ValueCase cases[] = {
      {"", true, "", ""},
      {"SP=QSORT", false, "QSORT", ""},
      {"SP= -D", false, "", ""},  // empty value still turns the internal sort off
      {"SP=QSORT,X\tY LNG=GERMAN.LNG", false, "QSORT,X\tY",
       "GERMAN.LNG"},  // only blanks end a value
      {"LNG=", true, "", ""},
      {"LNG=/OPT/TOLVEX/TOLVEXD.LNG-D", true, "", "/OPT/TOLVEX/TOLVEXD.LNG-D"},
  };
  for (const ValueCase& c : cases) {
    ParseLine(c.line);
    SCOPED_TRACE(c.line);
    EXPECT_EQ(c.internalSort, run.options.internalSort);
    EXPECT_EQ(c.sortProgram, run.options.sortProgram);
    EXPECT_EQ(c.languageFile, run.options.languageFile);
  }
}

// The last two arguments are the first slot to fill and the slot to stop before. With 1 and 4 the
// pieces "A", "" and "C" land in slots 1 to 3, and "D", "E" and "F" are dropped.
TEST(SplitSwitchList, StoresPiecesUntilTheLimit) {
  // One spare slot on each side of the range shows a write outside it.
  std::string slots[5];
  SplitSwitchList("A,,C,D,E,F", slots, 1, 4);
  EXPECT_EQ("", slots[0]);
  EXPECT_EQ("A", slots[1]);
  EXPECT_EQ("", slots[2]);
  EXPECT_EQ("C", slots[3]);
  EXPECT_EQ("", slots[4]);
}

// ---------------------------------------------------------------- response file

struct ResponseCase {
  // Names the case in a failure message, since the contents hold line ends that read badly there.
  const char* what;
  std::string contents;  // written to "resp.rsp"
  bool ok;
  std::string line;  // the option line afterwards, when ok
};

// Only the first line counts, whether CR, LF, both or the end of the file closes it. An empty
// first line is still a line and gives an empty option line, whereas a file of no bytes is
// refused.
TEST(ReadResponseFile, FirstLineReplacesTheCommandLine) {
  const ResponseCase cases[] = {
      {"crlf", "log=a.log -d\r\nlog=b.log\r\n", true, "LOG=A.LOG -D"},
      {"lf", "-kTf\nlog=b.log\n", true, "-KTF"},
      {"cr", "-md\rlog=b.log", true, "-MD"},
      {"no line end", "-nha", true, "-NHA"},
      {"empty first line", "\r\n-D\r\n", true, ""},
      {"nested @ is not followed", "@other.rsp\r\n", true, "@OTHER.RSP"},
      {"no line at all", "", false, ""},
  };
  for (const ResponseCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir.File("resp.rsp"), c.contents);
    ResetRunRecords();
    // Switches stand on both sides of the name to show that the whole line is replaced, not just
    // the "@" part. The blank before -L ends the file name.
    run.options.commandLine = "-SN -H @" + dir.File("resp.rsp") + " -L";
    EXPECT_EQ(c.ok, ReadResponseFile());
    if (c.ok) {
      EXPECT_EQ(c.line, run.options.commandLine);
    }
  }
}

// Covers an "@" with no name, a name that does not exist and a directory in place of a file.
TEST(ReadResponseFile, MissingOrUnusableFile) {
  TempDir dir;
  mkdir(dir.File("adir").c_str(), 0755);
  const std::string lines[] = {"@", "@ -D", "@" + dir.File("missing.rsp"), "@" + dir.File("adir")};
  for (const std::string& line : lines) {
    ResetRunRecords();
    run.options.commandLine = line;
    EXPECT_FALSE(ReadResponseFile()) << line;
  }
  // Without an "@" there is nothing to read: the call succeeds and leaves the line as it was.
  ResetRunRecords();
  run.options.commandLine = "-D -L";
  EXPECT_TRUE(ReadResponseFile());
  EXPECT_EQ("-D -L", run.options.commandLine);
}

// CommandTail upper-cases the whole line, so a name typed as "Resp.Rsp" arrives as "RESP.RSP" and
// must still be found where file names are case-sensitive. The directory part keeps its case here,
// so only the file name is put to the test.
TEST(ReadResponseFile, NameMatchedWithoutRegardToCase) {
  TempDir dir;
  WriteFile(dir.File("Resp.Rsp"), "-d\r\n");
  ResetRunRecords();
  run.options.commandLine = "@" + dir.path + "/RESP.RSP";
  EXPECT_TRUE(ReadResponseFile());
  EXPECT_EQ("-D", run.options.commandLine);
}

TEST(ReadResponseFile, UnreadableFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file; no permission failure to see";
  TempDir dir;
  WriteFile(dir.File("locked.rsp"), "-D\r\n");
  // The file exists but its mode bars even its owner from reading, so the refusal has another
  // cause than a missing name.
  chmod(dir.File("locked.rsp").c_str(), 0);
  ResetRunRecords();
  run.options.commandLine = "@" + dir.File("locked.rsp");
  EXPECT_FALSE(ReadResponseFile());
}

}  // namespace
}  // namespace tlvx
