// The report's third section: the charged sessions.  The log pass already
// composed every line of this section, heading included, into the cost file,
// so it is copied unchanged; only a run without any charged session makes
// the heading and the "no records" row here.  The wide layout takes the
// rows back apart and lays them out again with node and cost columns as
// wide as their widest value.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analyser/report/record_fields.h"
#include "analyser/report/report_frame.h"
#include "analyser/report/report_sections.h"
#include "analyser/report/section_lines.h"
#include "analyser/report/wide_columns.h"
#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "analyser/screens/console_screens.h"
#include "common/failure.h"
#include "common/files.h"
#include "common/number_format.h"
#include "common/output_files.h"
#include "common/text_source.h"

namespace tlvx {

namespace {

// One charged session taken back from the lines the log pass composed: a
// node token too long for its column pushed the rest of the row onto a
// line of its own from column 18, and a cost too wide for its mask pushed
// the closing edge onto one at column 76.
struct CostRow {
  std::string node;
  std::string middle;  // columns 18 to 65: day, month, time, session time
  double cost = 0;
};

constexpr size_t kNodeColumns = 16;  // columns 2 to 17
constexpr size_t kMiddleColumns = 48;
constexpr NumberMask kMaskCost = ParseNumberMask("$###.##");

bool EndsWithBar(std::string_view line) { return line.ends_with(run.columnBar); }

std::string WithoutTrailingBlanks(std::string_view text) {
  return std::string(text.substr(0, TrimmedLength(text)));
}

// The rows of the lines after the heading, each from one to three lines.
std::vector<CostRow> CostRowsOf(const std::vector<std::string>& lines) {
  std::vector<CostRow> rows;
  const size_t bar = run.columnBar.size();
  for (size_t i = 0; i < lines.size();) {
    const std::string& first = lines[i++];
    CostRow row;
    std::string rest;
    const bool pushed =
        !EndsWithBar(first) && i < lines.size() && lines[i].find_first_not_of(' ') == 17;
    if (pushed) {
      row.node = first.substr(std::min(bar, first.size()));
      rest = lines[i++].substr(17);
    } else {
      row.node = WithoutTrailingBlanks(first.substr(std::min(bar, first.size()), kNodeColumns));
      rest = first.size() > 17 ? first.substr(17) : std::string();
    }
    // A closing edge alone on the next line belongs to this row.
    if (!EndsWithBar(rest) && i < lines.size() && lines[i].find_first_not_of(' ') == 75) ++i;
    if (EndsWithBar(rest)) rest.resize(rest.size() - run.columnBar.size());
    row.middle = rest.substr(0, std::min(rest.size(), kMiddleColumns));
    row.middle.resize(kMiddleColumns, ' ');
    std::string cost = rest.size() > kMiddleColumns ? rest.substr(kMiddleColumns) : std::string();
    for (char& c : cost)
      if (c == '$' || c == '%') c = ' ';
    row.cost = RealValue(cost);
    rows.push_back(std::move(row));
  }
  return rows;
}

// The wide section: node and cost columns as wide as their widest value.
void WriteWideCosts(TextSink& sink, const std::vector<std::string>& lines) {
  const std::vector<CostRow> rows = CostRowsOf(lines);
  WideColumns w = {{17, 16}, {72, 76}};
  for (const CostRow& row : rows) {
    // At least one blank after the node, which the classic row does not
    // keep for a node of 16 characters.
    FitText(w, 0, TrimmedLength(row.node), kNodeColumns - 1);
    FitFigure(w, 1, kMaskCost, row.cost);
  }
  WriteWideHeading(sink, kCostsHeading, w);
  for (const CostRow& row : rows) {
    WriteText(sink, run.columnBar);
    WriteText(sink, Padded(row.node, kNodeColumns + static_cast<size_t>(w[0].extra)));
    WriteText(sink, row.middle);
    WriteMasked(sink, Widened(kMaskCost, w[1].extra), row.cost);
    TabTo(sink, WidePosition(w, 76));
    WriteText(sink, run.columnBar);
    EndLine(sink);
  }
  WriteSpanningLine(sink, kSectionBottom, TotalExtra(w));
}

constexpr size_t kCopyBlock = size_t{1} << 20;

// The lines of `data[0, size)` (which ends with an LF) when all are plain:
// ended by CR LF, with no NUL, Ctrl-Z, lone CR or lone LF, so that read
// one by one and written each with CR LF they are the bytes as they stand.
// -1 otherwise.
int64_t PlainLines(const char* data, size_t size) {
  if (size == 0) return 0;
  // A byte is an LF exactly when the one before it is a CR, and none is a
  // NUL or a Ctrl-Z: tested 16 bytes at a time, the LFs counted in byte
  // lanes that are added up before they can overflow.
  using Bytes = unsigned char __attribute__((vector_size(16)));
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  if (bytes[0] == '\n' || bytes[0] == 0 || bytes[0] == 26) return -1;
  int64_t lines = 0;
  size_t i = 1;
  while (i + 16 <= size) {
    Bytes counted = {};
    const size_t stop = std::min(size, i + 16 * 255);
    for (; i + 16 <= stop; i += 16) {
      Bytes here;
      Bytes before;
      std::memcpy(&here, bytes + i, sizeof here);
      std::memcpy(&before, bytes + i - 1, sizeof before);
      const auto lineFeeds = here == '\n';
      const auto odd = (lineFeeds != (before == '\r')) | (here == 0) | (here == 26);
      uint64_t halves[2];
      std::memcpy(halves, &odd, sizeof halves);
      if ((halves[0] | halves[1]) != 0) return -1;
      Bytes ones;
      std::memcpy(&ones, &lineFeeds, sizeof ones);
      counted -= ones;  // each lane of an LF holds 255: one more
    }
    for (size_t k = 0; k < sizeof counted; ++k) lines += counted[k];
  }
  for (; i < size; ++i) {
    const unsigned char c = bytes[i];
    if ((bytes[i - 1] == '\r') != (c == '\n') || c == 0 || c == 26) return -1;
    lines += c == '\n';
  }
  return lines;
}

// Opens the cost file, ends the report's line before the section and
// copies the file's plain lines (above) in large blocks, up to its end or
// to the first block that is not plain.  Returns how many lines it copied;
// `whole` tells whether that was the whole file.
int64_t CopyPlainLines(TextSink& sink, bool& whole) {
  const RawFile file(OpenOwnRead(kCostTemp));
  EndLine(sink);
  std::vector<char> buffer(kCopyBlock);
  size_t held = 0;  // the start of a line the block before ended in
  int64_t lines = 0;
  for (;;) {
    if (held == buffer.size()) buffer.resize(buffer.size() * 2);
    const size_t got = ReadSome(file.fd, buffer.data() + held, buffer.size() - held);
    if (got == 0) break;
    const size_t size = held + got;
    const char* const data = buffer.data();
    const auto* lastLineFeed = static_cast<const char*>(memrchr(data, '\n', size));
    const size_t lineEnds =
        lastLineFeed == nullptr ? 0 : static_cast<size_t>(lastLineFeed + 1 - data);
    const int64_t plain = PlainLines(data, lineEnds);
    if (plain < 0) {
      whole = false;
      return lines;
    }
    WriteText(sink, std::string_view(data, lineEnds));
    lines += plain;
    held = size - lineEnds;
    std::memmove(buffer.data(), data + lineEnds, held);
  }
  // A last line without its line end is the line reader's.
  whole = held == 0;
  return lines;
}

}  // namespace

void WriteSessionCosts() {
  TextSink& sink = reportSink;
  if (run.rows.begin) run.rows.begin(Section::kCosts);
  if (run.options.bbsReport) WriteColourLine(sink, "\x1B[1;36m");

  // The classic report copies the cost file as it stands when nothing
  // takes its rows one by one; the line reader takes over where the file
  // is not plain, or for the wide layout and the exports.
  int64_t copied = 0;
  bool whole = false;
  const bool copying = run.state.costRecordsWritten && !WideLayout() && !run.rows.costLine;
  if (copying) {
    copied = CopyPlainLines(sink, whole);
    for (int64_t i = 0; i < copied; ++i) {
      ++run.spinnerStep;
      ShowSpinner(run.spinnerStep, run.progressMargin);
    }
  }
  if (run.state.costRecordsWritten && !whole) {
    TextSource costs;
    OpenOwnForReading(costs, kCostTemp);
    if (!copying) EndLine(sink);
    std::string line;
    for (int64_t i = 0; i < copied && !AtEnd(costs); ++i) ReadLineInto(costs, line);
    int64_t lineNumber = copied;
    std::vector<std::string> wideLines;  // the rows' lines, for the wide layout
    while (!AtEnd(costs)) {
      ReadLineInto(costs, line);
      // The first six lines are the heading the log pass put there.
      const bool heading = ++lineNumber <= 6;
      if (WideLayout()) {
        if (!heading) wideLines.push_back(line);
      } else {
        WriteText(sink, line);
        EndLine(sink);
      }
      if (!heading && run.rows.costLine) run.rows.costLine(line);
      ++run.spinnerStep;
      ShowSpinner(run.spinnerStep, run.progressMargin);
    }
    // Nothing reads the cost file again; closing it now keeps the end of the
    // report to the report file alone.
    CloseSource(costs);
    if (WideLayout()) {
      WriteWideCosts(sink, wideLines);
      EndLine(sink);
      if (run.rows.end) run.rows.end(Section::kCosts);
      return;
    }
  } else if (!run.state.costRecordsWritten) {
    EndLine(sink);
    for (int i = 0; i < kHeadingLines; ++i) {
      WriteText(sink, run.texts.lines[kCostsHeading + i]);
      EndLine(sink);
    }
    WriteNoRecordsLine(sink);
  }

  WriteText(sink, run.texts.lines[kSectionBottom]);
  EndLine(sink);
  EndLine(sink);
  if (run.rows.end) run.rows.end(Section::kCosts);
}

}  // namespace tlvx
