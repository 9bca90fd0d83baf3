// The long options: what each one sets, which arguments stay for the DOS
// option line, and the usage errors.
#include "analyser/driver/long_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyser/driver/command_line.h"
#include "analyser/run/run_records.h"
#include "common/diagnostics.h"

namespace tlvx {
namespace {

// What one call of ParseLongOptions returned and printed. The option values themselves land in the
// global run.options, so a test reads them there before its next Parse resets the records.
struct Parsed {
  bool ok = false;
  std::vector<std::string> dos;
  std::string errors;  // what went to standard error
};

// Runs the parser on args as main would get them, with the program name in slot 0. The run records
// are reset first, so an option set by one row of a table cannot show up in the next.
Parsed Parse(const std::vector<std::string>& args) {
  ResetRunRecords();
  std::vector<std::string> storage{"tolvex"};
  storage.insert(storage.end(), args.begin(), args.end());
  // The pointers are taken only after storage has its final size. A later insert could move the
  // strings and leave argv pointing at freed memory.
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  // argv ends with a null pointer as in a real main, but argc comes from storage.size(), so the
  // null is not counted: with no arguments argc is 1 and argv has two slots.
  argv.push_back(nullptr);
  Parsed p;
  CaptureDiagnostics(&p.errors);
  p.ok = ParseLongOptions(static_cast<int>(storage.size()), argv.data(), p.dos);
  // The capture was given the address of p.errors, so it is taken off before p leaves this
  // function; a later message could otherwise be written through a stale address.
  CaptureDiagnostics(nullptr);
  return p;
}

// The rows fill these fields by position, and a field left out keeps its default, which stands for
// an option not given. A field inserted in the middle would shift the columns of the existing
// rows.
struct OptionCase {
  std::vector<std::string> args;
  std::vector<std::string> dos;  // arguments left for the option line
  bool usage = false, version = false, quiet = false;
  std::vector<std::string> logs = {};
  // An empty string is a name that was given: "--system-name=" has to set the given flag and leave
  // an empty name.
  const char* systemName = nullptr;  // nullptr: not given
};

TEST(LongOptions, SetTheirFieldsAndLeaveTheRest) {
  // The row with a.log and c.log splits six arguments: "--log=a.log" and the pair "--log", "c.log"
  // fill longLogs in that order, while "-D", "log=b.log" and "-L" stay in dos in theirs. Forty
  // characters is the longest name accepted; the usage table has the row with 41.
  const OptionCase cases[] = {
      {{}, {}},
      {{"--help"}, {}, true},
      {{"--he"}, {}, true},  // unique abbreviation
      {{"--version"}, {}, false, true},
      {{"--quiet", "-d"}, {"-d"}, false, false, true},
      {{"-D", "--log=a.log", "log=b.log", "--log", "c.log", "-L"},
       {"-D", "log=b.log", "-L"},
       false,
       false,
       false,
       {"a.log", "c.log"}},
      {{"--log=-"}, {}, false, false, false, {"-"}},
      // A separate value is taken whatever it looks like.
      {{"--log", "-SN"}, {}, false, false, false, {"-SN"}},
      {{"--log", "--quiet"}, {}, false, false, false, {"--quiet"}},
      // DOS switches pass unchanged, also ones that look like short options.
      {{"-SN", "-EXN,1:2", "@resp"}, {"-SN", "-EXN,1:2", "@resp"}},
      // A bare word (and "-", standard input) is a log; "/?" is the help.
      {{"binkd.log", "-d", "/?", "LOG=x", "-", "../hub/b.log"},
       {"-d", "/?", "LOG=x"},
       false,
       false,
       false,
       {"binkd.log", "-", "../hub/b.log"}},
      // After a lone "--" everything is for the option line.
      {{"--", "--quiet", "-d"}, {"--quiet", "-d"}},
      {{"--system-name=  Night Owl BBS  "}, {}, false, false, false, {}, "Night Owl BBS"},
      {{"--system-name="}, {}, false, false, false, {}, ""},
      {{"--system-name", "Caf\xC3\xA9 \xE2\x95\x90"},
       {},
       false,
       false,
       false,
       {},
       "Caf\x82 \xCD"},                                                     // UTF-8
      {{"--system-name=Caf\x82"}, {}, false, false, false, {}, "Caf\x82"},  // not UTF-8: taken as
                                                                            // it is
      {{"--system-name=Name@rest"}, {}, false, false, false, {}, "Name"},   // "@" ends the name
      {{"--system-name=" + std::string(40, 'x')},
       {},
       false,
       false,
       false,
       {},
       "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
  };
  for (const OptionCase& c : cases) {
    std::string trace;
    for (const std::string& a : c.args) trace += a + " ";
    SCOPED_TRACE(trace);
    const Parsed p = Parse(c.args);
    // A failed parse ends the whole test here, since the fields compared below would then mean
    // nothing.
    ASSERT_TRUE(p.ok) << p.errors;
    EXPECT_EQ("", p.errors);
    EXPECT_EQ(c.dos, p.dos);
    EXPECT_EQ(c.usage, run.options.usageWanted);
    EXPECT_EQ(c.version, run.options.versionWanted);
    EXPECT_EQ(c.quiet, run.options.quiet);
    EXPECT_EQ(c.logs, run.options.longLogs);
    EXPECT_EQ(c.systemName != nullptr, run.options.systemNameGiven);
    if (c.systemName != nullptr) {
      EXPECT_EQ(c.systemName, run.options.systemName);
    }
  }
}

struct UsageCase {
  std::vector<std::string> args;
  std::string message;  // the first line on standard error
};

TEST(LongOptions, UsageErrorsAreOneLineAndAHint) {
  // A clash with the run's own files is found whatever the case and with a leading "./". It also
  // reaches across the suffix ".$$$" both ways: TLVXRpt clashes with TLVXRpt.$$$, and
  // TLVXRpt.Bbs.$$$ with TLVXRpt.Bbs. A window whose ends are equal counts as ending before it
  // starts, and the message names --until even when --since comes last.
  const UsageCase cases[] = {
      {{"--frobnicate"}, "tolvex: --frobnicate: unknown option"},
      {{"-d", "--output-dir=x"}, "tolvex: --output-dir: unknown option"},
      {{"--log"}, "tolvex: --log: needs a value: --log=FILE"},
      {{"--quiet=yes"}, "tolvex: --quiet: takes no value"},
      {{"--help=1"}, "tolvex: --help: takes no value"},
      {{"--system-name=" + std::string(41, 'x')},
       "tolvex: --system-name: is longer than 40 characters"},
      {{"--system-name=a\tb"}, "tolvex: --system-name: holds a control character"},
      {{"--system-name=\xE2\x82\xAC"},
       "tolvex: --system-name: holds a character that code page 437 does not have"},
      {{"--=x"}, "tolvex: --: unknown option"},
      // An abbreviation that fits several names names them all; an exact
      // name wins over a longer one it begins ("--log" and "--log-format").
      {{"--h"}, "tolvex: --h: ambiguous: --help, --html"},
      {{"--lo=x"}, "tolvex: --lo: ambiguous: --log, --log-format"},
      {{"--log-format=fido"}, "tolvex: --log-format: is none of auto, binkley, milq, binkd"},
      {{"--log-format"}, "tolvex: --log-format: needs a value: --log-format=FORMAT"},
      {{"--threads=0"}, "tolvex: --threads: needs a number from 1 up"},
      {{"--threads=two"}, "tolvex: --threads: needs a number from 1 up"},
      // An export must not take the place of a file the run makes.
      {{"--json=TLVXRpt.Txt"},
       "tolvex: --json: would take the place of the run's own file TLVXRpt.Txt"},
      {{"--html=./tlvxrpt.dat"},
       "tolvex: --html: would take the place of the run's own file TLVXRpt.Dat"},
      {{"--json=TLVXRpt"},
       "tolvex: --json: would take the place of the run's own file TLVXRpt.$$$"},
      {{"--json=TLVXRpt.Lck"},
       "tolvex: --json: would take the place of the run's own file TLVXRpt.Lck"},
      {{"--html=TLVXRpt.Bbs.$$$"},
       "tolvex: --html: would take the place of the run's own file TLVXRpt.Bbs"},
      {{"--json="}, "tolvex: --json: needs a file name"},
      {{"--json=out", "--html=OUT"}, "tolvex: --html: names the same file as --json"},
      {{"--since=14 Mar"},
       "tolvex: --since: is not a date: use YYYY-MM-DD, YYYY-MM-DD HH:MM[:SS], today, "
       "yesterday or N days ago"},
      {{"--until=2026-02-30"}, "tolvex: --until: names a day or a time that does not exist"},
      {{"--until=2026-03-01", "--since=2026-03-02"},
       "tolvex: --until: the window ends before it starts (--until is not after --since)"},
      {{"--since=today", "--until=today"},
       "tolvex: --until: the window ends before it starts (--until is not after --since)"},
  };
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(c.message);
    const Parsed p = Parse(c.args);
    EXPECT_FALSE(p.ok);
    // The whole captured text is compared, so a second error or a missing hint fails the row too.
    EXPECT_EQ(c.message + "\nTry 'tolvex --help' for more information.\n", p.errors);
  }
}

TEST(LongOptions, ThreadsTakeANumber) {
  const struct {
    std::vector<std::string> args;
    // 0 means not given. It cannot be mistaken for a request, because "--threads=0" is a usage
    // error.
    int threads;
  } cases[] = {{{}, 0}, {{"--threads=1"}, 1}, {{"--threads", "12"}, 12}, {{"--thr=3", "-D"}, 3}};
  for (const auto& c : cases) {
    const Parsed p = Parse(c.args);
    ASSERT_TRUE(p.ok) << p.errors;
    EXPECT_EQ(c.threads, run.options.threads);
  }
}

TEST(LongOptions, SinceAndUntilSetTheWindow) {
  // The two values differ in form on purpose of the checks below: a blank or a "T" may stand
  // between date and time, and seconds left out are taken as 00.
  const Parsed p = Parse({"--since", "2026-12-20 06:00", "--until=2026-12-21T06:00:30", "-D"});
  ASSERT_TRUE(p.ok) << p.errors;
  EXPECT_EQ(p.dos, std::vector<std::string>{"-D"});
  // w refers into the global run records, so its checks have to come before the next Parse, which
  // resets them.
  const DateWindow& w = run.options.window;
  ASSERT_TRUE(w.hasSince && w.hasUntil);
  EXPECT_EQ(DateTimeText(w.since), "2026-12-20 06:00:00");
  EXPECT_EQ(DateTimeText(w.until), "2026-12-21 06:00:30");
  // Either end alone; "today" is the local midnight before now.
  ASSERT_TRUE(Parse({"--since=today"}).ok);
  EXPECT_FALSE(run.options.window.hasUntil);
  // The exact value depends on the clock, so it is only bounded: the start is not after now, and
  // now is less than a day after the start.
  EXPECT_LE(run.options.window.since, LocalNow());
  EXPECT_GT(run.options.window.since + kSecondsPerDay, LocalNow());
  ASSERT_TRUE(Parse({"--until=yesterday"}).ok);
  EXPECT_FALSE(run.options.window.hasSince);
}

// Every option appears in --help with its value name.
TEST(LongOptions, UsageTextListsEveryOption) {
  const std::string text = UsageText();
  for (const LongOption& o : LongOptions()) {
    // The blanks around the name matter in the search: "  --log" followed directly by "-format"
    // must not pass for the option "--log". An option whose valueName is null is looked for as its
    // bare name.
    std::string shown = std::string("--") + o.name;
    if (o.valueName != nullptr) shown += std::string("=") + o.valueName;
    EXPECT_NE(std::string::npos, text.find("  " + shown + " ")) << shown;
  }
  // "-L " carries a blank so that "-LL" alone cannot satisfy it.
  for (const char* dos : {"-BBS", "-D", "-EXN", "-H", "-KTF", "-L ", "-LL", "-MD", "-MT", "-NHA",
                          "-SN", "-SUP", "LOG=", "LNG=", "SP=", "@FILE"}) {
    EXPECT_NE(std::string::npos, text.find(dos)) << dos;
  }
  size_t start = 0;
  // end - start leaves the newline out, so a line may show 79 characters and still fit an
  // 80-column screen without wrapping.
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 79u) << text.substr(start, end - start);
  }
}

// --log-format forces one format on every log; milq and binkley also decide
// the mailer named in the title, whatever -MT says.
struct FormatOptionCase {
  std::vector<std::string> args;
  const char* line;  // the DOS option line
  LogFormat format;
  // Decides two expected values: the milqueToastLog flag and the mailer tag, "MILQ" or "BINK".
  bool milqueToast;
};

TEST(LongOptions, LogFormatForcesTheFormatOfEveryLog) {
  // binkd leaves the mailer choice to -MT, so the same format appears with both answers. When the
  // option is repeated the last one wins: binkd followed by auto ends as kAuto.
  const FormatOptionCase cases[] = {
      {{}, "", LogFormat::kAuto, false},
      {{}, "-MT", LogFormat::kAuto, true},
      {{"--log-format=binkd"}, "", LogFormat::kBinkd, false},
      {{"--log-format", "BinkD"}, "-MT", LogFormat::kBinkd, true},
      {{"--log-format=milq"}, "", LogFormat::kMilq, true},
      {{"--log-format=binkley"}, "-MT", LogFormat::kBinkley, false},
      {{"--log-format=binkd", "--log-format=auto"}, "", LogFormat::kAuto, false},
  };
  for (const FormatOptionCase& c : cases) {
    SCOPED_TRACE(std::string(c.line) + (c.args.empty() ? "" : " " + c.args.back()));
    const Parsed p = Parse(c.args);
    ASSERT_TRUE(p.ok) << p.errors;
    // The option line is set after Parse, which would have reset it, and before ApplySwitches,
    // which combines it with the format the long option left.
    run.options.commandLine = c.line;
    ApplySwitches();
    EXPECT_EQ(c.format, run.options.logFormat);
    EXPECT_EQ(c.milqueToast, run.options.milqueToastLog);
    EXPECT_EQ(c.milqueToast ? "MILQ" : "BINK", run.options.mailerTag);
  }
}

// The long logs join the LOG= list: after it when it is given, in its
// place otherwise.
struct LogListCase {
  std::string line;
  std::vector<std::string> longLogs;
  std::vector<std::string> logs;  // slots 0..lastLogIndex
};

TEST(LongOptions, LogsJoinTheLogList) {
  std::vector<std::string> twenty;
  for (int i = 1; i <= 20; ++i) twenty.push_back("L" + std::to_string(i));
  // Empty names in LOG= take no slot: "LOG=X.LOG,," fills slot 0 only, and the long log "-"
  // follows in slot 1.
  const LogListCase cases[] = {
      {"", {"a.log"}, {"a.log"}},
      {"", {"a.log", "b.log"}, {"a.log", "b.log"}},
      {"LOG=X.LOG,Y.LOG", {"a.log"}, {"X.LOG", "Y.LOG", "a.log"}},
      {"LOG=X.LOG,,", {"-"}, {"X.LOG", "-"}},
      {"", twenty, twenty},  // no limit of 14
  };
  for (const LogListCase& c : cases) {
    SCOPED_TRACE(c.line);
    ResetRunRecords();
    run.options.commandLine = c.line;
    run.options.longLogs = c.longLogs;
    ApplySwitches();
    // lastLogIndex is the last used slot, not a count, so two logs give 1. A mismatch stops the
    // test before the loop reads slots that may not exist.
    ASSERT_EQ(static_cast<int>(c.logs.size()) - 1, run.options.lastLogIndex);
    for (size_t i = 0; i < c.logs.size(); ++i) EXPECT_EQ(c.logs[i], run.options.logNames[i]) << i;
    // The list keeps at least slots 0 to 14 even when a single log is named.
    EXPECT_GE(run.options.logNames.size(), 15u);
  }
}

TEST(LongOptions, LogNamesPastTheFourteenthAreWarnedOf) {
  ResetRunRecords();
  // Names 1 to 14 fill slots 0 to 13. The fifteenth and seventeenth are each warned of by name,
  // and the empty sixteenth is passed over without a message.
  run.options.commandLine = "LOG=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,,17";
  std::string errors;
  CaptureDiagnostics(&errors);
  ApplySwitches();
  CaptureDiagnostics(nullptr);
  EXPECT_EQ(13, run.options.lastLogIndex);
  EXPECT_EQ(
      "tolvex: 15: ignored: LOG= takes at most 14 logs (--log=FILE takes any number)\n"
      "tolvex: 17: ignored: LOG= takes at most 14 logs (--log=FILE takes any number)\n",
      errors);
}

}  // namespace
}  // namespace tlvx
