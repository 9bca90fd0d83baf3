// The heading texts of every section widened for grown columns: with no
// growth each is its classic line byte for byte; grown, every line of a
// heading is as wide as the others, the joints of the line between title
// and columns stand where the column rule has them, and a label that spans
// several columns stays whole.
#include "analyser/report/wide_columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"

namespace tlvx {
namespace {

// Positions (1-based) of the joints in a line: box bytes other than its fill.
std::vector<size_t> Joints(const std::string& line) {
  std::vector<size_t> at;
  for (size_t i = 1; i + 1 < line.size(); ++i)
    if (line[i] != line[1] && line[i] != ' ') at.push_back(i + 1);
  return at;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

struct Heading {
  const char* what;
  ReportLine first;  // its first line
  WideColumns columns;
};

const Heading kHeadings[] = {
    {"Part I",
     kCallsHeading,
     {{16, 16}, {20, 22}, {28, 32}, {35, 37}, {47, 50}, {61, 63}, {68, 70}, {75, 76}}},
    {"Part II", kFilesHeading, {{16, 16}, {32, 37}, {47, 50}, {61, 63}, {68, 70}, {75, 76}}},
    {"Part III", kCostsHeading, {{17, 16}, {72, 76}}},
    {"mail detail", kDetailHeading, {{16, 16}, {40, 53}, {48, 53}, {65, 76}, {72, 76}}},
};

std::vector<std::string> Written(ReportLine first, const WideColumns& columns) {
  TextSink sink;
  WriteWideHeading(sink, first, columns);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = sink.buffer.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(sink.buffer.substr(start, end - start));
  return lines;
}

TEST(WideColumns, NoGrowthLeavesEveryHeadingClassic) {
  for (const bool plain : {false, true}) {
    ResetRunRecords();
    if (plain) PlainReportTexts();
    for (const Heading& h : kHeadings) {
      SCOPED_TRACE(h.what);
      const std::vector<std::string> lines = Written(h.first, h.columns);
      ASSERT_EQ(lines.size(), 6u);
      for (int i = 0; i < 6; ++i) EXPECT_EQ(lines[i], run.texts.lines[h.first + i]) << i;
      EXPECT_EQ(WidenSpanningLine(run.texts.lines[kSectionBottom], 0),
                run.texts.lines[kSectionBottom]);
    }
  }
}

TEST(WideColumns, GrownHeadingsKeepTheirShape) {
  for (const bool plain : {false, true}) {
    ResetRunRecords();
    if (plain) PlainReportTexts();
    for (const Heading& h : kHeadings) {
      for (size_t k = 0; k < h.columns.size(); ++k) {
        SCOPED_TRACE(std::string(h.what) + (plain ? " plain" : "") + ", column " +
                     std::to_string(k));
        WideColumns grown = h.columns;
        grown[k].extra = 5;
        if (k > 0) grown[0].extra = 2;
        const int extra = TotalExtra(grown);
        const std::vector<std::string> lines = Written(h.first, grown);
        ASSERT_EQ(lines.size(), 6u);
        for (int i = 0; i < 6; ++i) {
          EXPECT_EQ(Trimmed(lines[i]).size(), Trimmed(run.texts.lines[h.first + i]).size() + extra)
              << i << ": " << lines[i];
        }
        // The joints of the columns: the rule's joints, moved with them.
        std::vector<size_t> expected;
        for (const size_t j : Joints(Trimmed(run.texts.lines[h.first + 5])))
          expected.push_back(static_cast<size_t>(WidePosition(grown, static_cast<int>(j))));
        EXPECT_EQ(Joints(Trimmed(lines[5])), expected);
        // The line above the columns has each of its column joints there too.
        const std::vector<size_t> above = Joints(Trimmed(lines[2]));
        for (const size_t j : Joints(Trimmed(run.texts.lines[h.first + 2]))) {
          if (run.texts.lines[h.first + 5][j - 1] == run.texts.lines[h.first + 5][1]) continue;
          const size_t to = static_cast<size_t>(WidePosition(grown, static_cast<int>(j)));
          EXPECT_NE(std::find(above.begin(), above.end(), to), above.end()) << j << " -> " << to;
        }
        // Titles and labels stay whole.
        for (const int i : {1, 3, 4}) {
          std::string words = lines[i];
          std::string classicWords = run.texts.lines[h.first + i];
          for (std::string* text : {&words, &classicWords}) {
            std::string squeezed;
            for (const char c : *text)
              if (c != ' ' && c != '\xB0' && c != '|') squeezed += c;
            *text = squeezed;
          }
          EXPECT_EQ(words, classicWords) << lines[i];
        }
      }
    }
  }
}

TEST(WideColumns, FiguresAndTextsGrowTheirColumns) {
  WideColumns w = {{16, 16}, {47, 50}, {75, 76}};
  FitText(w, 0, 14, 15);
  FitFigure(w, 1, kMaskBytes, int64_t{999999999});
  FitFigure(w, 2, kMaskTenths, 999.9f);
  EXPECT_EQ(TotalExtra(w), 0);
  FitText(w, 0, 21, 15);
  FitFigure(w, 1, kMaskBytes, int64_t{12345678901});  // 12,345,678,901
  FitFigure(w, 2, kMaskTenths, 1000.0f);
  EXPECT_EQ(w[0].extra, 6);
  EXPECT_EQ(w[1].extra, 3);
  EXPECT_EQ(w[2].extra, 1);
  EXPECT_EQ(WideEnd(w, 0), 22);
  EXPECT_EQ(WideEnd(w, 1), 56);
  EXPECT_EQ(WideEnd(w, 2), 85);
  EXPECT_EQ(WidePosition(w, 76), 86);
  EXPECT_EQ(WidePosition(w, 16), 22);
  EXPECT_EQ(WidePosition(w, 15), 15);
  EXPECT_EQ(MaskWidth(Widened(kMaskBytes, w[1].extra)), 14);
}

}  // namespace
}  // namespace tlvx
