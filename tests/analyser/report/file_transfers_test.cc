// The file-transfer section: rows per file record, the totals that the
// summary reads, the section without records, and the layout of numbers too
// wide for their columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "analyser/report/report_frame.h"
#include "analyser/report/report_sections.h"
#include "analyser/report/wide_columns.h"
#include "analyser/run/file_store.h"
#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "common/failure.h"
#include "common/number_format.h"
#include "tests/analyser/report/section_fixture.h"

namespace tlvx {
namespace {

using testing::Blanks;
using testing::Cp437;
using testing::WriteFile;

// One line of the sorted file-record file, as the log pass writes it.
std::string Record(std::string node, std::string name, int64_t out, int64_t in, int64_t cps) {
  node.resize(15, ' ');
  name.resize(12, ' ');
  return node + "," + name + ", " + std::to_string(out) + " , " + std::to_string(in) + " , " +
         std::to_string(cps) + " \r\n";
}

class PartTwoTest : public testing::SectionTest {
 protected:
  void WriteRecords(const std::string& bytes) {
    WriteFile(kFileSorted, bytes);
    run.state.fileRecordsWritten = true;
  }
  // The lines after the six heading lines.
  std::vector<std::string> Body() {
    std::vector<std::string> lines = Lines();
    EXPECT_GE(lines.size(), 6u);
    for (int i = 0; i < 6 && i < static_cast<int>(lines.size()); ++i) {
      EXPECT_EQ(lines[i], run.texts.lines[kFilesHeading + i]) << "heading line " << i + 1;
    }
    if (lines.size() < 6) return {};
    return std::vector<std::string>(lines.begin() + 6, lines.end());
  }
};

TEST_F(PartTwoTest, WithoutRecordsShowsTheCentredNoRecordsLine) {
  WriteFileTransfers();
  const std::vector<std::string> body = Body();
  ASSERT_EQ(body.size(), 2u);
  EXPECT_EQ(body[0], Cp437("│") + Blanks(17) + "No records to process for this report." +
                         Blanks(19) + Cp437("│"));
  EXPECT_EQ(body[1], run.texts.lines[kSectionBottom]);
  EXPECT_EQ(run.fileTotals.fileCount, 0);
  EXPECT_EQ(run.fileTotals.fileMinutes, 0.0f);
}

TEST_F(PartTwoTest, OneRecordGivesItsRowAndTotals) {
  WriteRecords(Record("1:2/3", "NODELIST.ZIP", 120000, 0, 2000));
  WriteFileTransfers();
  const std::vector<std::string> body = Body();
  ASSERT_EQ(body.size(), 4u);
  EXPECT_EQ(body[0],
            Cp437("│1:2/3              NODELIST.ZIP        120,000             0   2000    1.0│"));
  EXPECT_EQ(body[1], run.texts.lines[kTotalsRule]);
  EXPECT_EQ(body[2],
            Cp437("│ TOTALS                 1              120,000             0   2000    1.0│"));
  EXPECT_EQ(body[3], run.texts.lines[kSectionBottom]);
  EXPECT_EQ(body[0].size(), 76u);
  EXPECT_EQ(body[2].size(), 76u);
  EXPECT_EQ(run.fileTotals.fileCount, 1);
  EXPECT_EQ(run.fileTotals.fileBytesOut, 120000);
  EXPECT_EQ(run.fileTotals.fileBytesIn, 0);
  EXPECT_EQ(run.fileTotals.fileSeconds, 60);
  EXPECT_EQ(run.fileTotals.fileCps, 2000);
  EXPECT_EQ(run.fileTotals.fileMinutes, 1.0f);
}

// Per-record seconds are truncated before they are added up, so the average
// rate of the totals comes from their sum; minutes are added in single
// precision.
TEST_F(PartTwoTest, TotalsAddTruncatedSecondsAndSingleMinutes) {
  WriteRecords(Record("1:2/3", "A.ZIP", 1000, 0, 3) + Record("1:2/3", "B.ZIP", 0, 1000, 7) +
               Record("1:2/4", "C.ZIP", 500, 0, 0));
  WriteFileTransfers();
  const std::vector<std::string> body = Body();
  ASSERT_EQ(body.size(), 6u);
  EXPECT_EQ(body[0],
            Cp437("│1:2/3              A.ZIP                 1,000             0      3    5.6│"));
  EXPECT_EQ(body[1],
            Cp437("│1:2/3              B.ZIP                     0         1,000      7    2.4│"));
  // A rate of 0 counts no time.
  EXPECT_EQ(body[2],
            Cp437("│1:2/4              C.ZIP                   500             0      0    0.0│"));
  EXPECT_EQ(body[4],
            Cp437("│ TOTALS                 3                1,500         1,000      5    7.9│"));
  EXPECT_EQ(run.fileTotals.fileSeconds, 333 + 142);
  EXPECT_EQ(run.fileTotals.fileCps, 2500 / 475);
  EXPECT_EQ(run.fileTotals.fileMinutes, static_cast<float>(static_cast<float>(1000 / 180.0) +
                                                           static_cast<float>(1000 / 420.0)));
}

TEST_F(PartTwoTest, EmptySortedFileGivesZeroTotalsWithoutNoRecordsLine) {
  WriteRecords("");
  WriteFileTransfers();
  const std::vector<std::string> body = Body();
  ASSERT_EQ(body.size(), 3u);
  EXPECT_EQ(body[0], run.texts.lines[kTotalsRule]);
  EXPECT_EQ(body[1],
            Cp437("│ TOTALS                 0                    0             0      0    0.0│"));
  EXPECT_EQ(body[2], run.texts.lines[kSectionBottom]);
}

TEST_F(PartTwoTest, MissingSortedFileIsAFailure) {
  run.state.fileRecordsWritten = true;
  try {
    WriteFileTransfers();
    FAIL() << "no failure raised";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.number, 53);
  }
}

// Lines the fixed layout cannot take apart are split at their commas; a
// comma inside a full-width name does not shift the numbers; blank lines are
// no records.
TEST_F(PartTwoTest, RecordLinesOfOtherShapes) {
  WriteRecords("1:2/3,SHORT.ZIP, 10 , 20 , 5\r\n\r\n" + Record("1:2/4", "A,B.ZIP", 600, 0, 10));
  WriteFileTransfers();
  const std::vector<std::string> body = Body();
  ASSERT_EQ(body.size(), 5u);
  EXPECT_EQ(body[0],
            Cp437("│1:2/3              SHORT.ZIP                10            20      5    0.1│"));
  EXPECT_EQ(body[1],
            Cp437("│1:2/4              A,B.ZIP                 600             0     10    1.0│"));
  EXPECT_EQ(run.fileTotals.fileCount, 2);
}

// A node or name whose first byte was a control character (a blank in the
// record) is printed from its column, in both shapes of record line.
TEST_F(PartTwoTest, TextFieldsStartAfterTheirLeadingBlanks) {
  WriteRecords(Record(" 1:2/3", " Q .ZIP", 1000, 0, 100) + " 1:2/4,  R.ZIP, 10 , 20 , 5\r\n");
  WriteFileTransfers();
  const std::vector<std::string> body = Body();
  ASSERT_EQ(body.size(), 5u) << ::testing::PrintToString(body);
  EXPECT_EQ(body[0],
            Cp437("│1:2/3              Q .ZIP                1,000             0    100    0.2│"));
  EXPECT_EQ(body[1],
            Cp437("│1:2/4              R.ZIP                    10            20      5    0.1│"));
}

// A sum beyond 32 bits stays exact; a value too wide for its mask takes the
// "%" form and a column already passed continues on a new line.
TEST_F(PartTwoTest, WideValuesOverflowTheirMasks) {
  WriteRecords(Record("1:2/3", "BIG.ARC", 99999999999, 0, 0) +
               Record("1:2/3", "HUGE.ARC", 3000000000, 0, 12345));
  WriteFileTransfers();
  const std::vector<std::string> body = Body();
  ASSERT_EQ(body.size(), 9u) << ::testing::PrintToString(body);
  EXPECT_EQ(body[0], Cp437("│1:2/3              BIG.ARC         %99,999,999,999"));
  EXPECT_EQ(body[1], Blanks(50) + "          0      0    0.0" + Cp437("│"));
  // The minutes end past column 75: the edge stands alone in column 76.
  EXPECT_EQ(body[2],
            Cp437("│1:2/3              HUGE.ARC        %3,000,000,000          0   %12345%4050.2"));
  EXPECT_EQ(body[3], Blanks(75) + Cp437("│"));
  EXPECT_EQ(run.fileTotals.fileBytesOut, 102999999999);
  EXPECT_EQ(run.fileTotals.fileSeconds, 3000000000 / 12345);
}

TEST_F(PartTwoTest, SpinnerAdvancesOncePerRecordAndAtTheTotals) {
  WriteRecords(Record("1:2/3", "A.ZIP", 10, 0, 1) + Record("1:2/3", "B.ZIP", 10, 0, 1));
  WriteFileTransfers();
  EXPECT_EQ(run.spinnerStep, 3);
}

TEST_F(PartTwoTest, BbsVariantStartsWithTheYellowColourLine) {
  run.options.bbsReport = true;
  WriteFileTransfers();
  EXPECT_EQ(reportSink.buffer.substr(0, 13), "\x1B[1;33m\x1B[1A\r\n");
}

// The wide columns are as wide as the row or total that needs the most
// positions, whichever row that is: the most negative figure (its sign
// takes a position), minutes that round up to a digit more, a text with
// blanks around it that only its bytes within count for.
TEST_F(PartTwoTest, WideColumnsHoldTheirWidestValues) {
  struct Row {
    const char* node;
    const char* name;
    int64_t out, in, cps;
  };
  const struct {
    const char* what;
    std::vector<Row> rows;
  } cases[] = {
      {"classic widths", {{"1:2/3", "A.ZIP", 100, 200, 10}}},
      {"the most negative figure",
       {{"1:2/3", "A", 5, 0, 1}, {"1:2/3", "B", -99999999999, -9, 1}, {"1:2/3", "C", 999, 9, 1}}},
      {"minutes rounding up past the mask",
       {{"1:2/3", "A", 59996, 0, 1}, {"1:2/3", "B", 59997, 0, 1}, {"1:2/3", "C", 10, 0, 1}}},
      {"minutes of a negative transfer", {{"1:2/3", "A", -600000, 0, 1}, {"1:2/3", "B", 6, 0, 1}}},
      {"long texts, blanks around them",
       {{" 2:5020/10421.170", "A-LONG-NAME.ZIP  ", 1, 1, 1}, {"1:2/3", "B", 1, 1, 1}}},
      {"a rate past its mask", {{"1:2/3", "A", 1, 1, 123456}, {"1:2/3", "B", 1, 1, -5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string records;
    WideColumns w(6);
    for (const Row& r : c.rows) {
      // Whole fields, blank-filled to 15 and 12, as the log pass writes them.
      std::string node = r.node;
      std::string name = r.name;
      node.resize(std::max<size_t>(node.size(), 15), ' ');
      name.resize(std::max<size_t>(name.size(), 12), ' ');
      records += node + "," + name;
      for (const int64_t v : {r.out, r.in, r.cps}) {
        records += ',';
        AppendNumber(records, v);
      }
      records += "\r\n";
      FitText(w, 0,
              std::string_view(node).find_last_not_of(' ') + 1 -
                  std::string_view(node).find_first_not_of(' '),
              15);
      FitText(w, 1, std::string_view(name).find_last_not_of(' ') + 1, 12);
      FitFigure(w, 2, kMaskBytes, r.out);
      FitFigure(w, 3, kMaskBytes, r.in);
      FitFigure(w, 4, kMaskFour, r.cps);
      FitFigure(w, 5, kMaskTenths,
                static_cast<float>(static_cast<double>(r.out + r.in) / (r.cps * 60.0)));
    }
    WriteRecords(records);
    run.state.wideLayout = true;
    OpenMemorySink(reportSink);
    run.fileTotals = FileTotals{};
    WriteFileTransfers();
    const FileTotals& t = run.fileTotals;
    FitText(w, 1, 4 + std::to_string(t.fileCount).size(), 12);
    FitFigure(w, 2, kMaskBytes, t.fileBytesOut);
    FitFigure(w, 3, kMaskBytes, t.fileBytesIn);
    FitFigure(w, 4, kMaskFour, t.fileCps);
    FitFigure(w, 5, kMaskWideTenths, t.fileMinutes);
    const std::vector<std::string> lines = Lines();
    ASSERT_GT(lines.size(), 6u);
    EXPECT_EQ(lines[6].size(), 76u + static_cast<size_t>(TotalExtra(w))) << reportSink.buffer;
    EXPECT_EQ(reportSink.buffer.find('%'), std::string::npos) << reportSink.buffer;
  }
  run.state.wideLayout = false;
}

// The records held in memory (and past their budget spilled in sorted runs)
// give the section the sorted file would give, byte for byte, on one
// thread or several, with rows that overflow their masks among them.
TEST_F(PartTwoTest, HeldRecordsWriteWhatTheSortedFileWrites) {
  std::mt19937 random(5);
  const char* const nodes[] = {"1:2/3",  "1:2/30",  "2:5020/1042",      "Unknown",
                               " 1:9/9", "3:3/3.1", "2:5020/10421.170", "2:5020/10421.17"};
  const int64_t values[] = {0, 1, 12, 5, 120000, 99999999999, 3000000000, -7, 65535, 65536};
  struct Held {
    std::string node, name;
    int64_t out, in, cps;
  };
  std::vector<Held> held;
  std::vector<std::string> lines;
  for (int i = 0; i < 30000; ++i) {
    Held h{nodes[random() % std::size(nodes)],
           (random() % 8 == 0 ? "A-LONG-NAME-" : "F") + std::to_string(random() % 900) + ".ZIP",
           values[random() % std::size(values)], values[random() % std::size(values)],
           values[random() % std::size(values)]};
    // As the log pass writes it: whole fields, blank-filled to 15 and 12,
    // and negative values too in the default form.
    h.node.resize(std::max<size_t>(h.node.size(), 15), ' ');
    h.name.resize(std::max<size_t>(h.name.size(), 12), ' ');
    std::string line = h.node + "," + h.name;
    for (const int64_t v : {h.out, h.in, h.cps}) {
      line += ',';
      AppendNumber(line, v);
    }
    lines.push_back(line + "\r\n");
    held.push_back(h);
  }
  std::sort(lines.begin(), lines.end());
  std::string sorted;
  for (const std::string& line : lines) sorted += line;
  WriteRecords(sorted);

  for (const bool wide : {false, true}) {
    run.state.wideLayout = wide;
    OpenMemorySink(reportSink);
    run.fileTotals = FileTotals{};
    run.spinnerStep = 0;
    WriteFileTransfers();
    const std::string expected = reportSink.buffer;
    const FileTotals totals = run.fileTotals;
    const int spins = run.spinnerStep;
    for (const size_t budget : {size_t{0}, size_t{100000}}) {
      for (const int threads : {1, 4}) {
        SCOPED_TRACE(::testing::Message()
                     << "wide " << wide << ", budget " << budget << ", threads " << threads);
        OpenMemorySink(reportSink);
        run.fileTotals = FileTotals{};
        run.spinnerStep = 0;
        run.options.threads = threads;
        StartHoldingFiles();
        SetHeldFileBudget(budget);
        for (const Held& h : held) HoldFile(h.node, h.name, h.out, h.in, h.cps);
        EXPECT_EQ(budget > 0, HeldFileRuns() > 0);
        SortHeldFiles();
        WriteFileTransfers();
        ReleaseHeldFiles();
        SetHeldFileBudget(0);
        const std::string& got = reportSink.buffer;
        const size_t at =
            std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first -
            got.begin();
        EXPECT_EQ(expected.size(), at) << got.substr(at > 200 ? at - 200 : 0, 400);
        EXPECT_EQ(expected.size(), got.size());
        EXPECT_EQ(totals.fileCount, run.fileTotals.fileCount);
        EXPECT_EQ(totals.fileSeconds, run.fileTotals.fileSeconds);
        EXPECT_EQ(totals.fileBytesOut, run.fileTotals.fileBytesOut);
        EXPECT_EQ(totals.fileMinutes, run.fileTotals.fileMinutes);
        EXPECT_EQ(totals.fileCps, run.fileTotals.fileCps);
        EXPECT_EQ(spins, run.spinnerStep);
      }
    }
  }
}

}  // namespace
}  // namespace tlvx
