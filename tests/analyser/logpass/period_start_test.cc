// The period start taken from the first log before the log pass.
#include "analyser/logpass/period_start.h"

#include <gtest/gtest.h>

#include <string>

#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "tests/support/test_support.h"

namespace tlvx {
namespace {

using testing::TempDir;
using testing::WriteFile;

// One log and the period start expected from it. tag goes into both the mailer option and the
// searched pattern; strlg is the text that must stand in run.texts.strlg afterwards.
struct PeriodCase {
  const char* what;
  std::string tag;
  std::string log;
  std::string strlg;
};

// The start is the fifteen characters from column 3. In "+ 14 Mar 18:46:59 BINK begin" they are
// "14 Mar 18:46:59", a blank follows in column 18, and the tag begins in column 19. With one digit
// less in the time the tag falls in column 18, and the line is passed over.
TEST(FindPeriodStart, FirstBeginLineGivesTheStart) {
  const PeriodCase cases[] = {
      {"begin line", "BINK",
       "+ 14 Mar 18:46:59 BINK begin, BinkleyTerm 2.60\r\n+ 14 Mar 19:00:00 BINK end\r\n",
       "14 Mar 18:46:59"},
      {"first of two", "BINK",
       "+ 01 Jan 00:00:01 BINK begin, A\r\n+ 02 Feb 00:00:02 BINK begin, B\r\n", "01 Jan 00:00:01"},
      {"tag before column 19 does not count", "BINK",
       "BINK begin\r\n+ 03 Mar 03:03:03 BINK begin\r\n", "03 Mar 03:03:03"},
      {"tag in column 18 does not count", "BINK", "+ 14 Mar 18:46:5 BINK begin\r\n",
       "[** Unknown **]"},
      {"no begin line", "BINK", "+ 14 Mar 18:46:59 BINK end, BinkleyTerm 2.60\r\n",
       "[** Unknown **]"},
      {"terminal-mode tag", "BINK", "+ 14 Mar 18:46:59 TERM begin\r\n", "[** Unknown **]"},
      {"pattern anywhere, tag after column 19", "BINK", "+ 05 May 05:05:05 TERM BINK begin\r\n",
       "05 May 05:05:05"},
      {"empty log", "BINK", "", "[** Unknown **]"},
      {"last line without line end", "BINK", "\r\n+ 06 Jun 06:06:06 BINK begin", "06 Jun 06:06:06"},
      {"control bytes become blanks", "BINK", std::string("+ 08 Aug\r08:0\x1A:08 BINK begin\r\n"),
       "08 Aug 08:0 :08"},
      {"other mailer tag", "MILQ",
       "+ 14 Mar 18:46:59 BINK begin\r\n+ 07 Jul 07:07:07 MILQ begin\r\n", "07 Jul 07:07:07"},
      {"MilqueToast log told by its tag", "BINK",
       "+ 07 Jul 07:07:07 MILQ x\r\n+ 14 Mar 18:46:59 BINK begin\r\n+ 08 Jul 07:07:07 MILQ "
       "begin\r\n",
       "08 Jul 07:07:07"},
      {"binkd: its first binkd line, whatever it says", "BINK",
       "\n  31 Dec 23:50:02 [3100] BEGIN, binkd/1.1a-115/Linux\n+ 01 Jan 00:00:01 [4711] call to "
       "1:1/1\n",
       "31 Dec 23:50:02"},
      {"binkd: a rotated log has no BEGIN line", "MILQ",
       "torn line\n- 01 Jan 00:12:40 [3100] incoming from 192.0.2.117 (38812)\n",
       "01 Jan 00:12:40"},
  };
  for (const PeriodCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir.File("Binkley.Log"), c.log);
    // The reset comes before the settings below, which it would otherwise wipe out, and keeps one
    // case from leaking into the next.
    ResetRunRecords();
    run.options.logNames[0] = dir.File("Binkley.Log");
    run.options.mailerTag = c.tag;
    // Seeded by hand, since a log with no usable line must leave this text as it was; the cases
    // expecting "[** Unknown **]" check just that.
    run.texts.strlg = "[** Unknown **]";
    // The search text is set directly from the case's tag here, without building the whole pattern
    // table.
    run.patterns.text[kBegin] = c.tag + " begin";
    FindPeriodStart();
    EXPECT_EQ(c.strlg, run.texts.strlg);
  }
}

}  // namespace
}  // namespace tlvx
