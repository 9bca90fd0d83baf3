// The program's command line as a sysop on Linux uses it: the long
// options, usage errors, switch texts inside values, the DOS switches as
// before.  Standard output and standard error are kept apart.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using tlvx::testing::ReadFile;
using tlvx::testing::TempDir;
using tlvx::testing::WriteFile;

// Later tests count on these stamps: the period runs from 18:46:59 to 19:02:11, and other dates
// are made by replacing "14 Mar".
const std::string kLog =
    "+ 14 Mar 18:46:59 BINK begin, BinkleyTerm Ver. 2.60\r\n"
    ": 14 Mar 18:46:59 BINK BinkleyTerm Ver. 2.60\r\n"
    "+ 14 Mar 19:02:11 BINK end, BinkleyTerm Ver. 2.60\r\n";

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs the analyser in `dir` with `args` (shell words); standard error is
// collected outside `dir`, so that the directory shows every file the run made.
Outcome RunIn(const TempDir& dir, const std::string& args, const std::string& input = "/dev/null") {
  // Lives until the function returns; the error file is read while the return value is built,
  // before this directory goes away.
  TempDir side;
  const std::string errors = side.File("stderr");
  // args stays outside the quotes so that the shell splits it into words and honours quotes within
  // it, as in '--system-name=Night Owl BBS'. Input comes from /dev/null by default, so a run that
  // reads it meets the end at once instead of waiting. With standard error sent to its own file,
  // r.output holds standard output alone.
  const tlvx::testing::CommandResult r =
      tlvx::testing::RunCommand("cd '" + dir.path + "' && exec '" TOLVEX_BIN "' " + args + " <" +
                                input + " 2>'" + errors + "'");
  return {r.exitCode, r.output, ReadFile(errors)};
}

// Takes in subdirectories and their contents by relative name; the set makes the comparison
// independent of the order in which the directory is listed.
std::set<std::string> FilesIn(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    names.insert(std::filesystem::relative(entry.path(), dir).string());
  }
  return names;
}

// The lines of the report without their CR LF.
std::vector<std::string> ReportLines(const std::string& path) {
  std::vector<std::string> lines;
  const std::string text = ReadFile(path);
  size_t start = 0;
  // Only CR LF ends a line here, and text after the last one is dropped: "a\r\nb" gives just "a".
  // A report with a bare LF would therefore come out with fewer lines than expected.
  for (size_t crlf; (crlf = text.find("\r\n", start)) != std::string::npos; start = crlf + 2) {
    lines.push_back(text.substr(start, crlf - start));
  }
  return lines;
}

std::string Trimmed(const std::string& line) {
  const size_t first = line.find_first_not_of(' ');
  // A line of blanks alone has to be caught first, since substr would throw for a start of npos.
  // Otherwise "  ab " has first = 2 and last = 3, giving two characters.
  return first == std::string::npos ? std::string()
                                    : line.substr(first, line.find_last_not_of(' ') - first + 1);
}

// ---------------------------------------------------------------- endings that make no report

struct EndingCase {
  const char* what;
  std::string args;
  int exitCode;
  std::string outStart;  // standard output begins so ("" = empty)
  std::string err;       // standard error, whole
};

// Several rows fix which check comes first. missing.rsp is not among the files made below, yet the
// message is about --nope, so the options are checked before the response file is opened. The
// system name has 41 characters, one over the limit. '/?' is quoted because the shell could
// otherwise expand it to a name in the root directory.
TEST(CommandLine, EndingsThatTouchNoFile) {
  const std::string hint = "Try 'tolvex --help' for more information.\n";
  const EndingCase cases[] = {
      {"--help", "--help", 0, "Usage: tolvex [OPTION]...", ""},
      {"--help beats the switches", "-d --help -ktf", 0, "Usage: tolvex", ""},
      {"--version", "--version", 0, "tolvex 2.00\n", ""},
      {"unknown option", "-d --frobnicate", 2, "", "tolvex: --frobnicate: unknown option\n" + hint},
      {"--output-dir is no -D", "--output-dir=x", 2, "",
       "tolvex: --output-dir: unknown option\n" + hint},
      {"missing value", "--log", 2, "", "tolvex: --log: needs a value: --log=FILE\n" + hint},
      {"value on a flag", "--quiet=1", 2, "", "tolvex: --quiet: takes no value\n" + hint},
      {"system name too long", "--system-name=" + std::string(41, 'n'), 2, "",
       "tolvex: --system-name: is longer than 40 characters\n" + hint},
      {"usage error before the response file", "@missing.rsp --nope", 2, "",
       "tolvex: --nope: unknown option\n" + hint},
      {"-? shows the help screen", "-?", 0, "Binkley/MilqueToast Quorvantiles", ""},
      {"/? too", "'/?'", 0, "Binkley/MilqueToast Quorvantiles", ""},
      {"a response file's --help", "@help.rsp", 0, "Usage: tolvex [OPTION]...", ""},
      {"a response file's unknown option", "@nope.rsp", 2, "",
       "tolvex: --nope: unknown option\n" + hint},
  };
  for (const EndingCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir.File("Binkley.Log"), kLog);
    WriteFile(dir.File("TLVXRpt.Txt"), "old report\r\n");
    WriteFile(dir.File("help.rsp"), "-d --help\r\n");
    WriteFile(dir.File("nope.rsp"), "-d --nope\r\n");
    const Outcome o = RunIn(dir, c.args);
    EXPECT_EQ(c.exitCode, o.exitCode) << o.out << o.err;
    // Taking a prefix also works when the output is shorter than expected: the comparison then
    // fails without an exception.
    EXPECT_EQ(c.outStart, o.out.substr(0, c.outStart.size())) << o.out;
    // An empty prefix matches any output, so these cases need a check of their own that nothing
    // was written.
    if (c.outStart.empty()) {
      EXPECT_EQ("", o.out);
    }
    EXPECT_EQ(c.err, o.err);
    // Equality of the sets shows both that no file was added and that none was removed; the old
    // report's contents are compared separately.
    EXPECT_EQ((std::set<std::string>{"Binkley.Log", "TLVXRpt.Txt", "help.rsp", "nope.rsp"}),
              FilesIn(dir.path));
    EXPECT_EQ("old report\r\n", ReadFile(dir.File("TLVXRpt.Txt")));
  }
}

// ---------------------------------------------------------------- report runs

struct RunCase {
  const char* what;
  std::vector<std::string> logDirs;  // made first, each holding "binkley.log"
  std::string args;
  bool dataFile;           // TLVXRpt.Dat made
  // Compared with lines[1], because the report opens with an empty line.
  std::string nameLine;    // the report's first line up to the version, trimmed
  std::string fourthLine;  // the system name, or the title without one
};

// The paths are chosen to hold switch texts: bt-data contains -d, yet no data file may appear for
// it, while a real -d behind LOG=my-hub/binkley.log must still make one. Where two logs are read,
// the name line says "* Multiple Logs" instead of a path.
TEST(CommandLine, ReportRuns) {
  const RunCase cases[] = {
      {"DOS switches as before", {}, "-d", true, "Binkley.Log", ""},
      {"-D inside a LOG= path is no switch",
       {"bt-data"},
       "LOG=bt-data/binkley.log",
       false,
       "bt-data/binkley.log",
       ""},
      {"-H inside a LOG= path is no switch",
       {"my-hub"},
       "LOG=my-hub/binkley.log -d",
       true,
       "my-hub/binkley.log",
       ""},
      {"-L inside a LNG= name is no switch", {}, "lng=/nowhere/x-l.lng", false, "Binkley.Log", ""},
      {"--log keeps the case of its name",
       {"Logs-D"},
       "--log=Logs-D/binkley.log",
       false,
       "Logs-D/binkley.log",
       ""},
      {"--log after LOG=",
       {"a"},
       "LOG=Binkley.Log --log a/binkley.log",
       false,
       "* Multiple Logs",
       ""},
      {"--system-name", {}, "'--system-name=Night Owl BBS'", false, "Binkley.Log", "Night Owl BBS"},
      {"--system-name abbreviated", {}, "--sys=Owl", false, "Binkley.Log", "Owl"},
      {"a bare word is a log, not the DOS line",
       {"logs-d"},
       "logs-d/binkley.log",
       false,
       "logs-d/binkley.log",
       ""},
      {"bare words after LOG=, in order",
       {"a"},
       "a/binkley.log LOG=Binkley.Log",
       false,
       "* Multiple Logs",
       ""},
      {"a response file's long options are no DOS switches",
       {"Logs-D"},
       "@opts.rsp",
       false,
       "Logs-D/binkley.log",
       "Night"},
      {"a response file's bare word is a log",
       {"Logs-D"},
       "@bare.rsp",
       true,
       "Logs-D/binkley.log",
       ""},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir.File("Binkley.Log"), kLog);
    // Both response files are written for every case but matter only where args names them with @.
    // Their options stand in for words typed on the command line, so a path such as Logs-D must
    // come through with its case kept and without acting as a switch.
    WriteFile(dir.File("opts.rsp"), "--log=Logs-D/binkley.log --system-name=Night\r\n");
    WriteFile(dir.File("bare.rsp"), "Logs-D/binkley.log -d\r\n");
    for (const std::string& d : c.logDirs) {
      mkdir(dir.File(d).c_str(), 0755);
      // A week later than Binkley.Log, so that the two are named in order.
      std::string later = kLog;
      // Each pass searches from the front again, and the loop ends because the new date does not
      // contain the old one.
      for (size_t at; (at = later.find("14 Mar")) != std::string::npos;)
        later.replace(at, 6, "21 Mar");
      WriteFile(dir.File(d + "/binkley.log"), later);
    }
    const Outcome o = RunIn(dir, c.args);
    // A fatal check: without a successful run there may be no report to look at, so the remaining
    // cases are given up as well.
    ASSERT_EQ(0, o.exitCode) << o.out << o.err;
    EXPECT_EQ("", o.err);
    EXPECT_EQ(c.dataFile, tlvx::testing::Exists(dir.File("TLVXRpt.Dat")));
    const std::vector<std::string> lines = ReportLines(dir.File("TLVXRpt.Txt"));
    // Guards the indexing below, which reaches lines[3].
    ASSERT_GE(lines.size(), 4u);
    // The log's name stands in the first 56 columns, with the version behind it.
    EXPECT_EQ(c.nameLine, Trimmed(lines[1].substr(0, 56)));
    EXPECT_EQ(c.fourthLine.empty() ? "Binkley Log Statistics for the period" : c.fourthLine,
              Trimmed(lines[3]));
  }
}

// A LOG= name is matched first as typed (the option line is upper-cased
// only for the switches), then without regard to case, and the report
// names the log as found on disk; so does a response file's LOG=.  A
// planted BINKLEY.LOG never wins over the mailer's binkley.log.
TEST(CommandLine, LogNamesMatchedAsTypedFirst) {
  // Ends at 23:59:59 where kLog ends at 19:02:11, so the period in the report tells which of the
  // two files was read, whatever name is shown.
  const std::string planted =
      "+ 14 Mar 18:46:59 BINK begin, BinkleyTerm Ver. 2.60\r\n"
      "+ 14 Mar 23:59:59 BINK end, BinkleyTerm Ver. 2.60\r\n";
  struct TypedCase {
    const char* args;
    bool plantedThere;
    const char* shown;  // the log's name in the report
    const char* end;    // the period's end, telling which log was read
  };
  // The third case has only binkley.log on disk, so BINKLEY.LOG is found by the match without
  // regard to case and reported under its disk name. With both files there, the exact spelling
  // decides.
  const TypedCase cases[] = {
      {"LOG=binkley.log", true, "binkley.log", "19:02:11"},
      {"LOG=BINKLEY.LOG", true, "BINKLEY.LOG", "23:59:59"},
      {"LOG=BINKLEY.LOG", false, "binkley.log", "19:02:11"},
      {"@resp.rsp", true, "binkley.log", "19:02:11"},
  };
  for (const TypedCase& c : cases) {
    SCOPED_TRACE(std::string(c.args) + (c.plantedThere ? ", BINKLEY.LOG planted" : ""));
    TempDir dir;
    WriteFile(dir.File("binkley.log"), kLog);
    // Needs a file system that tells upper from lower case; elsewhere this would overwrite the log
    // written just before.
    if (c.plantedThere) WriteFile(dir.File("BINKLEY.LOG"), planted);
    WriteFile(dir.File("resp.rsp"), "LOG=binkley.log\r\n");
    const Outcome o = RunIn(dir, c.args);
    ASSERT_EQ(0, o.exitCode) << o.out << o.err;
    const std::vector<std::string> lines = ReportLines(dir.File("TLVXRpt.Txt"));
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(c.shown, Trimmed(lines[1].substr(0, 56)));
    EXPECT_NE(std::string::npos, lines[4].find(c.end)) << lines[4];
  }
}

// --log-format reaches the log pass and the period start: a forced format
// reads a log of another mailer as holding no line of its own.
struct FormatCase {
  const char* what;
  std::string log;
  std::string args;
  std::string title;
  std::string period;
};

TEST(CommandLine, LogFormatForcesTheReading) {
  // Lines end in LF alone, and the first is empty. The stamps go from 31 December to 1 January, so
  // the period has to follow the order of the lines, not that of the dates.
  const std::string binkd =
      "\n  31 Dec 23:50:02 [3100] BEGIN, binkd/1.1a-115/Linux\n"
      "+ 31 Dec 23:58:40 [4711] call to 2:5099/10@fidonet\n"
      "+ 01 Jan 00:05:00 [4713] call to 1:229/426@fidonet\n";
  const std::string binkley = "Binkley Log Statistics for the period";
  // A run of binkd logs alone has a title of its own.
  const std::string binkdTitle = "binkd Log Statistics for the period";
  const std::string unknown = "[** Unknown **] Hrs -- to -- [** Unknown **] Hrs";
  // A forced format that does not fit the log is no failure: the run ends with 0, the title
  // follows the forced format and both ends of the period are unknown. In the second case
  // --log-format=binkd keeps its title although -mt asks for MilqueToast.
  const FormatCase cases[] = {
      {"binkd log, told by its lines", binkd, "", binkdTitle,
       "31 Dec 23:50:02 Hrs -- to -- 01 Jan 00:05:00 Hrs"},
      {"binkd log, forced", binkd, "--log-format=binkd -mt", binkdTitle,
       "31 Dec 23:50:02 Hrs -- to -- 01 Jan 00:05:00 Hrs"},
      {"binkd log read as Binkley", binkd, "--log-format=binkley", binkley, unknown},
      {"Binkley log read as binkd", kLog, "--log-format=binkd", binkdTitle, unknown},
      {"Binkley log read as MilqueToast", kLog, "--log-format=milq",
       "MilqueToast Log Statistics for the period", unknown},
      {"auto", kLog, "--log-format=auto", binkley,
       "14 Mar 18:46:59 Hrs -- to -- 14 Mar 19:02:11 Hrs"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir.File("Binkley.Log"), c.log);
    const Outcome o = RunIn(dir, c.args);
    ASSERT_EQ(0, o.exitCode) << o.out << o.err;
    const std::vector<std::string> lines = ReportLines(dir.File("TLVXRpt.Txt"));
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(c.title, Trimmed(lines[3]));
    EXPECT_EQ(c.period, Trimmed(lines[4]));
  }
}

// The loud run supplies the reference report and shows that there is output to suppress. Comparing
// the two reports requires that nothing in them depends on the time or manner of the run.
TEST(CommandLine, QuietWritesNothingButTheReport) {
  TempDir dir;
  WriteFile(dir.File("Binkley.Log"), kLog);
  const Outcome loud = RunIn(dir, "-d");
  const std::string report = ReadFile(dir.File("TLVXRpt.Txt"));
  const Outcome quiet = RunIn(dir, "--quiet -d");
  EXPECT_EQ(0, quiet.exitCode);
  EXPECT_NE("", loud.out);
  EXPECT_EQ("", quiet.out);
  EXPECT_EQ("", quiet.err);
  EXPECT_EQ(report, ReadFile(dir.File("TLVXRpt.Txt")));
  // A failure is still told.
  const Outcome failed = RunIn(dir, "--quiet LOG=missing.log");
  EXPECT_EQ(1, failed.exitCode);
  EXPECT_NE(std::string::npos, failed.out.find("File not found")) << failed.out;
}

}  // namespace

// ---------------------------------------------------------------- standard error

struct ErrorLinesCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> files;  // name, contents ("/" = a directory)
  std::string args;
  int exitCode;
  std::string err;  // standard error, whole
};

// Failures end the run with 1; warnings leave the exit code at 0. Standard error is compared
// whole, so an extra line or a changed order fails the case too.
TEST(CommandLine, FailuresAndWarningsOnStandardError) {
  // Makes sixteen names: Binkley.Log and L2 to L16. LOG= takes fourteen, so L15 and L16 are
  // ignored, and the thirteen names L2 to L14 are each reported as not found. The expected text
  // puts the two ignored names first.
  std::string fifteen = "LOG=Binkley.Log";
  for (int i = 2; i <= 16; ++i) fifteen += ",L" + std::to_string(i);
  std::string missingLogs;
  for (int i = 2; i <= 14; ++i)
    missingLogs += "tolvex: L" + std::to_string(i) + ": not found; passed over\n";
  const std::string foreign = "just some text\r\nof another program\r\n";
  std::string crOnly = kLog;
  // Removes the LF of each pair and leaves the CR, until no pair is left.
  for (size_t at; (at = crOnly.find("\r\n")) != std::string::npos;) crOnly.erase(at + 1, 1);
  std::string later = kLog;
  for (size_t at; (at = later.find("14 Mar")) != std::string::npos;) later.replace(at, 6, "21 Mar");
  // Built from later, where only "21 Mar" remains to be replaced. Before a log of 14 March, a log
  // of 21 March draws the order warning but one of 30 December does not: the stamps carry no year,
  // so that step counts as a new year.
  std::string december = later;
  for (size_t at; (at = december.find("21 Mar")) != std::string::npos;)
    december.replace(at, 6, "30 Dec");
  // The gzip bytes are given with their length because they contain NULs, where a plain literal
  // would stop. The -SN case works because RunIn captures standard output, so it is no terminal.
  // The quoted word '-q -z' draws two warnings, one for each switch text in it, while -D-L draws
  // none.
  const ErrorLinesCase cases[] = {
      // Failures: exit code 1 and the name of what failed.
      {"no log", {}, "", 1, "tolvex: Binkley.Log: not found\n"},
      {"named log missing", {}, "log=gone.log", 1, "tolvex: gone.log: not found\n"},
      {"log is a directory", {{"Binkley.Log", "/"}}, "", 1, "tolvex: Binkley.Log: Access denied\n"},
      {"response file missing", {}, "@resp.rsp", 1, "tolvex: resp.rsp: response file not found\n"},
      {"-LL without a report", {}, "-ll", 1, "tolvex: TLVXRpt.Txt: not found\n"},
      {"damaged gzip log",
       {{"Binkley.Log.2.gz", std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03", 10)}},
       "LOG=Binkley.Log.2.gz",
       1,
       "tolvex: Binkley.Log.2.gz: damaged gzip data (cut short)\n"},
      {"-SN without a terminal",
       {},
       "-sn",
       1,
       "tolvex: -SN needs a terminal: standard output is not a terminal\n"},
      // Warnings: the run goes on, exit code 0.
      {"later log missing",
       {{"Binkley.Log", kLog}},
       "log=binkley.log,second.log",
       0,
       "tolvex: second.log: not found; passed over\n"},
      {"a log of another program",
       {{"other.log", foreign}},
       "log=other.log",
       0,
       "tolvex: other.log: no BINK lines: a log of another mailer? see --help\n"},
      {"the same with -MT",
       {{"other.log", foreign}},
       "-mt --log=other.log",
       0,
       "tolvex: other.log: no MILQ lines: a log of another mailer? see --help\n"},
      {"an empty log",
       {{"Binkley.Log", ""}},
       "",
       0,
       "tolvex: Binkley.Log: an empty log: nothing in it to report\n"},
      {"a log whose lines end in CR alone",
       {{"Binkley.Log", crOnly}},
       "",
       0,
       "tolvex: Binkley.Log: its lines end in CR alone, so it reads as one line; convert it "
       "first (tr '\\r' '\\n')\n"},
      {"rotated logs named newest first",
       {{"Binkley.Log", kLog}, {"new.log", later}},
       "new.log Binkley.Log",
       0,
       "tolvex: Binkley.Log: begins (14 Mar 18:46:59) before new.log ended (21 Mar 19:02:11): "
       "name rotated logs oldest first\n"},
      {"oldest first: no warning",
       {{"Binkley.Log", kLog}, {"new.log", later}},
       "Binkley.Log new.log",
       0,
       ""},
      {"a log of January after one of December",
       {{"dec.log", december}, {"Binkley.Log", kLog}},
       "dec.log Binkley.Log",
       0,
       ""},
      {"-v is no switch",
       {{"Binkley.Log", kLog}},
       "-v -d",
       0,
       "tolvex: -v: not a switch; --version shows the version\n"},
      {"words that hold no switch",
       {{"Binkley.Log", kLog}},
       "-x -D-L '-q -z' -EXN,2:250",
       0,
       "tolvex: -x: not a switch; ignored (see --help)\n"
       "tolvex: -q: not a switch; ignored (see --help)\n"
       "tolvex: -z: not a switch; ignored (see --help)\n"},
      {"LOG= past the fourteenth name",
       {{"Binkley.Log", kLog}},
       fifteen,
       0,
       "tolvex: L15: ignored: LOG= takes at most 14 logs (--log=FILE takes any number)\n"
       "tolvex: L16: ignored: LOG= takes at most 14 logs (--log=FILE takes any number)\n" +
           missingLogs},
  };
  for (const ErrorLinesCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const auto& [name, contents] : c.files) {
      // A lone slash stands for a directory in this table, so no case can have it as the contents
      // of a file.
      if (contents == "/") {
        mkdir(dir.File(name).c_str(), 0755);
      } else {
        WriteFile(dir.File(name), contents);
      }
    }
    const Outcome o = RunIn(dir, c.args);
    EXPECT_EQ(c.exitCode, o.exitCode) << o.out;
    EXPECT_EQ(c.err, o.err);
  }
}
