// The session-cost section: the cost file copied as it stands, and the
// heading with the "no records" row when no session was charged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyser/report/report_frame.h"
#include "analyser/report/report_sections.h"
#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "common/failure.h"
#include "tests/analyser/report/section_fixture.h"

namespace tlvx {
namespace {

using testing::Blanks;
using testing::Cp437;
using testing::WriteFile;

class PartThreeTest : public testing::SectionTest {};

TEST_F(PartThreeTest, WithoutCostsWritesHeadingAndNoRecordsLine) {
  WriteSessionCosts();
  std::vector<std::string> expected = {""};
  for (int i = 0; i < kHeadingLines; ++i) expected.push_back(run.texts.lines[kCostsHeading + i]);
  expected.push_back(Cp437("│") + Blanks(17) + "No records to process for this report." +
                     Blanks(19) + Cp437("│"));
  expected.push_back(run.texts.lines[kSectionBottom]);
  expected.push_back("");
  EXPECT_EQ(Lines(), expected);
  EXPECT_EQ(run.spinnerStep, 0);
}

// The rows stay in the order of the file and byte for byte as composed,
// a row that its long node pushed onto a second line included.
TEST_F(PartThreeTest, CopiesTheCostFileUnchanged) {
  const std::string row1 =
      Cp437("│2:280/1        21  Mar  10:11:12       00     12     34        $   1.50│");
  const std::string row2 = Cp437("│1:1/1.12345678901234567");
  const std::string row3 =
      Blanks(17) + Cp437("22  Mar  01:02:03       01     00     05        $%1234.50│");
  std::string file;
  for (int i = 0; i < kHeadingLines; ++i) file += run.texts.lines[kCostsHeading + i] + "\r\n";
  file += row1 + "\r\n" + row2 + "\r\n" + row3 + "\r\n";
  WriteFile(kCostTemp, file);
  run.state.costRecordsWritten = true;

  WriteSessionCosts();

  EXPECT_EQ(reportSink.buffer, "\r\n" + file + run.texts.lines[kSectionBottom] + "\r\n\r\n");
  EXPECT_EQ(run.spinnerStep, 1);  // nine copied lines: the step has cycled twice
}

TEST_F(PartThreeTest, LastLineWithoutLineEndGetsOne) {
  WriteFile(kCostTemp, "HEAD\r\nROW");
  run.state.costRecordsWritten = true;
  WriteSessionCosts();
  EXPECT_EQ(reportSink.buffer,
            "\r\nHEAD\r\nROW\r\n" + run.texts.lines[kSectionBottom] + "\r\n\r\n");
}

// A cost file of CR LF lines alone is copied in large blocks; where it is
// not, the line reader takes over from the last whole line copied.  Either
// way the section is what the line reader gives, a CR LF split between two
// blocks included.
TEST_F(PartThreeTest, CostFileReadAsLinesWhateverItsBytes) {
  const std::string longLine(size_t{1} << 20, 'x');
  struct Case {
    std::string file;
    std::string copied;
  };
  const Case cases[] = {
      {"", ""},
      {"A\r\nB\r\n", "A\r\nB\r\n"},
      {"A\rB\r\n", "A\r\nB\r\n"},            // a CR alone ends a line
      {"A\nB\r\nC\r\n", "A\r\nB\r\nC\r\n"},  // so does an LF alone
      {"A\r\n\n\r\nB\r\n", "A\r\n\r\n\r\nB\r\n"},
      {std::string("A\r\nB\0C\r\n", 8), "A\r\nBC\r\n"},
      {"A\r\nB\x1A"
       "C\r\n",
       "A\r\nB\r\n"},
      {"A\r\nB\r", "A\r\nB\r\n"},
      // The first line's CR is a block's last byte, its LF the next one's first.
      {longLine.substr(1) + "\r\nX\r\n", longLine.substr(1) + "\r\nX\r\n"},
      {longLine.substr(1) + "\rX\r\n", longLine.substr(1) + "\r\nX\r\n"},
      // Plain lines in the first block, the line reader's after them.
      {longLine.substr(9) + "\r\nA\r\nB\rC\r\n", longLine.substr(9) + "\r\nA\r\nB\r\nC\r\n"},
      {longLine.substr(9) + "\r\nA\r\n" + std::string("B\0C\r\nD", 7),
       longLine.substr(9) + "\r\nA\r\nBC\r\nD\r\n"},
  };
  for (const Case& c : cases) {
    WriteFile(kCostTemp, c.file);
    run.state.costRecordsWritten = true;
    OpenMemorySink(reportSink);
    WriteSessionCosts();
    EXPECT_EQ(reportSink.buffer, "\r\n" + c.copied + run.texts.lines[kSectionBottom] + "\r\n\r\n")
        << ::testing::PrintToString(c.file.substr(0, 40));
  }
}

TEST_F(PartThreeTest, MissingCostFileIsAFailure) {
  run.state.costRecordsWritten = true;
  try {
    WriteSessionCosts();
    FAIL() << "no failure raised";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.number, 53);
  }
}

TEST_F(PartThreeTest, BbsVariantStartsWithTheCyanColourLine) {
  run.options.bbsReport = true;
  WriteSessionCosts();
  EXPECT_EQ(reportSink.buffer.substr(0, 15), "\x1B[1;36m\x1B[1A\r\n\r\n");
}

}  // namespace
}  // namespace tlvx
