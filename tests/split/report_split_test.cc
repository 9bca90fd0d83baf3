#include "split/report_split.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace tlvx {
namespace {

using testing::Exists;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

const std::string kHead5 =
    "\r\nLOG                Tolvex Version 2.00\r\n\r\n   Title\r\n  period\r\n";
const std::string kSixth = "\xDA\xC4\xC4 heading top\r\n";

// A report in the analyser's shape: each section closes with a line that
// starts with the closing corner, separated by empty lines.
const std::string kPart1 = "\xB3 part one heading\r\n\xB3 row\r\n\xD4\xCD\xCD\xBE\r\n";
const std::string kPart2 = "\xDA part two\r\n   \r\n\xD4\xCD\xCD\xBE\r\n";
const std::string kPart3 = "\xDA part three\r\n\xD4\xCD\xCD\xBE\r\n";
const std::string kPart4 = "\xDA part four\r\n\xC0\xC4\xC4\xD9\r\n* Processed Logs:\r\n";

TEST(ReportSplit, FourSectionsGiveFourFiles) {
  TempDir dir(true);
  WriteFile("TLVXRpt.Txt", kHead5 + kSixth + kPart1 + "\r\n" + kPart2 + "\r\n\r\n" + kPart3 +
                               "\r\n" + kPart4 + "\r\n");
  EXPECT_EQ(ExitStatus::kSuccess, RunReportSplit());
  EXPECT_EQ(kHead5 + kPart1, ReadFile("TLVXRpt1.Txt"));
  // A line of blanks is not empty and is kept.
  EXPECT_EQ(kHead5 + kPart2, ReadFile("TLVXRpt2.Txt"));
  EXPECT_EQ(kHead5 + kPart3, ReadFile("TLVXRpt3.Txt"));
  EXPECT_EQ(kHead5 + kPart4, ReadFile("TLVXRpt4.Txt"));
}

TEST(ReportSplit, CtrlZEndsTheReport) {
  TempDir dir(true);
  WriteFile("TLVXRpt.Txt",
            kHead5 + kSixth + kPart1 + kPart2 + kPart3 + kPart4 + "\x1A" + "after the end\r\n");
  EXPECT_EQ(ExitStatus::kSuccess, RunReportSplit());
  EXPECT_EQ(kHead5 + kPart4, ReadFile("TLVXRpt4.Txt"));
}

// A plain-character report has no closing corners: the first file takes
// everything and the split ends there without empty part files.
TEST(ReportSplit, ReportWithOneSectionStopsQuietly) {
  TempDir dir(true);
  WriteFile("TLVXRpt.Txt", kHead5 + kSixth + "+----+\r\n| row|\r\n+----+\r\n");
  EXPECT_EQ(ExitStatus::kSuccess, RunReportSplit());
  EXPECT_EQ(kHead5 + "+----+\r\n| row|\r\n+----+\r\n", ReadFile("TLVXRpt1.Txt"));
  EXPECT_FALSE(Exists("TLVXRpt2.Txt"));
}

TEST(ReportSplit, FailuresEndWithExitCodeOne) {
  struct Case {
    const char* name;
    bool present;
    std::string text;
  } cases[] = {
      {"missing", false, ""},
      {"fewer_than_six_lines", true, "\r\nline two\r\nline three\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir(true);
    if (c.present) WriteFile("TLVXRpt.Txt", c.text);
    EXPECT_EQ(ExitStatus::kFailure, RunReportSplit());
    EXPECT_FALSE(Exists("TLVXRpt1.Txt"));
  }
}

}  // namespace
}  // namespace tlvx
