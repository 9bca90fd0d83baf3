// Heading texts come from the language file, so they are widened by their
// shape rather than by known positions of their words: a rule line repeats
// its fill at each column's insertion point, a text line gets blanks at the
// edge that ends the cell (a label spanning several columns stays whole),
// and a line spanning the box grows on both sides of its middle, so that a
// title stays centred.
#include "analyser/report/wide_columns.h"

#include <algorithm>

#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "common/utilities.h"

namespace tlvx {

namespace {

// A vertical edge or a joint of the box (code page 437 box drawing), or
// their plain forms.
bool IsEdge(char c) {
  const auto u = static_cast<unsigned char>(c);
  return c == '|' || c == '+' || (u >= 0xB3 && u <= 0xDA);
}

// A line of box characters and fill only: no letter, digit or accented letter.
bool IsRule(std::string_view line) {
  for (const char c : line) {
    const auto u = static_cast<unsigned char>(c);
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
        (u >= 0x80 && u < 0xB0))
      return false;
  }
  return true;
}

// The columns with extra width, rightmost insertion point first, so that
// each insertion leaves the positions of the ones still to come alone.
std::vector<WideColumn> FromTheRight(const WideColumns& columns) {
  std::vector<WideColumn> grown;
  for (const WideColumn& c : columns)
    if (c.extra > 0) grown.push_back(c);
  std::stable_sort(grown.begin(), grown.end(), [](const WideColumn& a, const WideColumn& b) {
    return a.insertAt > b.insertAt;
  });
  return grown;
}

}  // namespace

bool WideLayout() { return run.state.wideLayout; }

void FitText(WideColumns& columns, size_t k, size_t width, size_t classicWidth) {
  if (width > classicWidth)
    columns[k].extra = std::max(columns[k].extra, static_cast<int>(width - classicWidth));
}

int TotalExtra(const WideColumns& columns) {
  int sum = 0;
  for (const WideColumn& c : columns) sum += c.extra;
  return sum;
}

int WideEnd(const WideColumns& columns, size_t k) {
  int end = columns[k].classicEnd;
  for (size_t j = 0; j <= k; ++j) end += columns[j].extra;
  return end;
}

int WidePosition(const WideColumns& columns, int classicPosition) {
  int position = classicPosition;
  for (const WideColumn& c : columns)
    if (c.insertAt <= classicPosition) position += c.extra;
  return position;
}

int MaskWidth(const NumberMask& mask) {
  return static_cast<int>(mask.prefix.size()) + mask.integerPositions +
         (mask.hasPoint ? 1 + mask.decimals : 0);
}

std::string Padded(std::string_view text, size_t width) {
  std::string out(text);
  if (out.size() < width) out.resize(width, ' ');
  return out;
}

size_t TrimmedLength(std::string_view text) {
  const size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? 0 : last + 1;
}

std::string WidenColumnLine(std::string_view line, const WideColumns& columns) {
  std::string out(line);
  const size_t boxEnd = TrimmedLength(line);
  if (boxEnd < 2) return out;
  const bool rule = IsRule(line);
  for (const WideColumn& c : FromTheRight(columns)) {
    // Never past the box's last byte, which closes the line.
    size_t at = std::min(static_cast<size_t>(std::max(c.insertAt, 2) - 1), boxEnd - 1);
    if (rule) {
      out.insert(at, static_cast<size_t>(c.extra), out[at - 1]);
    } else {
      while (at < boxEnd - 1 && !IsEdge(out[at])) ++at;
      out.insert(at, static_cast<size_t>(c.extra), ' ');
    }
  }
  return out;
}

std::string WidenSpanningLine(std::string_view line, int extra) {
  std::string out(line);
  const size_t boxEnd = TrimmedLength(line);
  if (extra <= 0 || boxEnd < 3) return out;
  const int left = extra / 2;
  out.insert(boxEnd - 1, static_cast<size_t>(extra - left), out[boxEnd - 2]);
  out.insert(1, static_cast<size_t>(left), out[1]);
  return out;
}

std::string WidenJoiningLine(std::string_view line, std::string_view columnRule,
                             const WideColumns& columns) {
  const int extra = TotalExtra(columns);
  std::string out = WidenSpanningLine(line, extra);
  const size_t boxEnd = std::min(TrimmedLength(line), TrimmedLength(columnRule));
  if (extra <= 0 || boxEnd < 3) return out;
  const char fill = line[1];
  const char ruleFill = columnRule[1];
  const size_t left = static_cast<size_t>(extra / 2);
  // The joints of the columns below: where the column rule has a joint and
  // this line does too.  They left their places with the title's growth...
  std::vector<size_t> joints;
  for (size_t j = 1; j + 1 < boxEnd; ++j) {
    if (columnRule[j] != ruleFill && line[j] != fill) {
      joints.push_back(j);
      if (out[j + left] == line[j]) out[j + left] = fill;
    }
  }
  // ... and stand where the columns have moved them.
  for (const size_t j : joints) {
    const size_t to = static_cast<size_t>(WidePosition(columns, static_cast<int>(j) + 1) - 1);
    if (to < out.size() && out[to] == fill) out[to] = line[j];
  }
  return out;
}

void WriteWideHeading(TextSink& sink, ReportLine first, const WideColumns& columns) {
  const int extra = TotalExtra(columns);
  const std::string& rule = run.texts.lines[first + kHeadingLines - 1];
  for (int i = 0; i < kHeadingLines; ++i) {
    const std::string& text = run.texts.lines[first + i];
    if (i < 2) {
      WriteText(sink, WidenSpanningLine(text, extra));
    } else if (i == 2) {
      WriteText(sink, WidenJoiningLine(text, rule, columns));
    } else {
      WriteText(sink, WidenColumnLine(text, columns));
    }
    EndLine(sink);
  }
}

void WriteSpanningLine(TextSink& sink, ReportLine line, int extra) {
  WriteText(sink, WidenSpanningLine(run.texts.lines[line], extra));
  EndLine(sink);
}

void FitBoxToReport(WideBox& box) {
  if (run.options.highAscii) return;
  for (std::string* line : {&box.top, &box.title, &box.joining, &box.head1, &box.head2,
                            &box.headEnd, &box.rule, &box.bottom})
    ToPlainAscii(*line);
}

void WriteWideBoxHeading(TextSink& sink, const WideBox& box, const WideColumns& columns,
                         int extra) {
  EndLine(sink);
  for (const std::string& line :
       {WidenSpanningLine(box.top, extra), WidenSpanningLine(box.title, extra),
        WidenJoiningLine(box.joining, box.headEnd, columns), WidenColumnLine(box.head1, columns),
        WidenColumnLine(box.head2, columns), WidenColumnLine(box.headEnd, columns)}) {
    WriteText(sink, line);
    EndLine(sink);
  }
}

void WriteNoRecordsRow(TextSink& sink, const WideBox& box, int extra) {
  const std::string& none = run.texts.lines[kNoRecords];
  WriteText(sink, run.columnBar);
  TabTo(sink, 38 + extra / 2 - static_cast<int>(none.size() / 2));
  WriteText(sink, none);
  TabTo(sink, 76 + extra);
  WriteText(sink, run.columnBar);
  EndLine(sink);
  WriteText(sink, WidenSpanningLine(box.bottom, extra));
  EndLine(sink);
}

}  // namespace tlvx
