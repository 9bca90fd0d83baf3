// The report's second section: one row per transferred file, read from the
// sorted file-record file (or the held records in the same order), so the
// rows of a node stand together and, within a node, in file-name order.  Each row shows the bytes
// each way, the rate the mailer logged and the transfer minutes worked out from them; the sums go
// into run.fileTotals for the summary section.
//
// A record is one line: the node (the whole address, at least 15
// characters), the file name (whole, at least 12), then three numbers in
// the default form.  The line is taken apart by the classic widths when it
// has them; otherwise it is split at its commas (the record writer leaves
// none inside a field).  The classic layout prints the node and the name
// cut to 15 and 12 characters; the wide layout reads the records twice,
// once to measure its columns.  Either way a text field
// starts after its leading blanks, as the other record readers have it: a
// node or name whose first byte was a control character (now a blank) is
// printed from its column, not one further on.  Blank lines (which only a
// foreign sort program could leave) are not records.
//
// The closing edge is a tabulation to column 76 like every other column, so
// after a figure too wide for its mask the edge goes onto a line of its own
// rather than straight after the figure.
#include <algorithm>
#include <array>
#include <atomic>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "analyser/report/calls_and_mail.h"
#include "analyser/report/record_fields.h"
#include "analyser/report/report_frame.h"
#include "analyser/report/report_sections.h"
#include "analyser/report/section_lines.h"
#include "analyser/report/section_progress.h"
#include "analyser/report/wide_columns.h"
#include "analyser/run/file_store.h"
#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "analyser/run/run_threads.h"
#include "analyser/run/section_rows.h"
#include "analyser/screens/console_screens.h"
#include "common/ascii.h"
#include "common/clamped_sum.h"
#include "common/field_widths.h"
#include "common/number_format.h"
#include "common/output_files.h"
#include "common/text_source.h"

namespace tlvx {
namespace {

// A record as Part II reads it.  The texts are views (into the held
// store's batch or the lines read from the sorted file, alive while their
// batch is written), leading blanks skipped; a field reads as at least
// kNodeWidth / kFileNameWidth characters, the blanks that fill it up to
// that width left to the writers.
struct FileRecord {
  std::string_view node;
  std::string_view fileName;
  int64_t bytesOut = 0;
  int64_t bytesIn = 0;
  int64_t cps = 0;
};

// The two text fields as a record line holds them.
void TakeTextFields(FileRecord& row, std::string_view node, std::string_view fileName) {
  row.node = TrimLeadingBlanks(node);
  row.fileName = TrimLeadingBlanks(fileName);
}

// A text field as it was read: blank-filled to at least `width`.
std::string FieldText(std::string_view text, size_t width) { return Padded(text, width); }

// Writes `text` and the blanks that fill it to `width` (never cut).
void WritePadded(TextSink& sink, std::string_view text, size_t width) {
  WriteText(sink, text);
  if (text.size() < width) Spaces(sink, static_cast<int>(width - text.size()));
}

FileRecord ParseFileRow(std::string_view line) {
  FileRecord row;
  std::string_view rest;
  const size_t namedEnd = kNodeWidth + 1 + kFileNameWidth;
  if (line.size() > namedEnd && line[kNodeWidth] == ',' && line[namedEnd] == ',') {
    TakeTextFields(row, line.substr(0, kNodeWidth), line.substr(kNodeWidth + 1, kFileNameWidth));
    rest = line.substr(namedEnd + 1);
  } else {
    size_t comma = line.find(',');
    const std::string_view node = line.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view{} : line.substr(comma + 1);
    comma = rest.find(',');
    TakeTextFields(row, node, rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
  }
  int64_t* numbers[] = {&row.bytesOut, &row.bytesIn, &row.cps};
  for (int64_t* number : numbers) {
    const size_t comma = rest.find(',');
    *number = IntegerValue(rest.substr(0, comma));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return row;
}

bool AllPrintable(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 32) return false;
  }
  return true;
}

// The usual row: one-byte edges, a node and a file name of printable bytes
// (the classic layout cuts them to their widths), every figure within its
// mask.  Then each column is reached with the blanks written here and the
// row goes out in one piece; anything else takes the tabulations one by
// one.
bool WriteUsualFileRow(TextSink& sink, std::string_view node, std::string_view fileName,
                       const FileRecord& row, float minutes) {
  if (sink.consoleFit || sink.column != 0 || run.columnBar.size() != 1 ||
      static_cast<unsigned char>(run.columnBar[0]) < 32 || !AllPrintable(node) ||
      !AllPrintable(fileName)) {
    return false;
  }
  // The row goes straight into the sink's buffer; a figure wider than its
  // mask takes it out again.
  std::string& out = sink.buffer;
  const size_t start = out.size();
  const auto fits = [&](size_t from, size_t width) {
    if (out.size() - from == width) return true;
    out.resize(start);
    return false;
  };
  out += run.columnBar;
  out += node;
  out.append(kNodeWidth - node.size() + 4, ' ');  // to column 21
  out += fileName;
  out.append(kFileNameWidth - fileName.size() + 4, ' ');  // to column 37
  size_t at = out.size();
  AppendMasked(out, kMaskBytes, row.bytesOut);
  if (!fits(at, 11)) return false;
  out.append(3, ' ');  // to column 51
  at = out.size();
  AppendMasked(out, kMaskBytes, row.bytesIn);
  if (!fits(at, 11)) return false;
  out.append(3, ' ');  // to column 65
  at = out.size();
  AppendMasked(out, kMaskFour, row.cps);
  if (!fits(at, 4)) return false;
  out.append(2, ' ');  // to column 71
  at = out.size();
  AppendMasked(out, kMaskTenths, minutes);
  if (!fits(at, 5)) return false;
  out += run.columnBar;  // column 76
  EndLine(sink);
  return true;
}

void WriteFileRow(TextSink& sink, const FileRecord& row, float minutes) {
  // The classic columns hold the first 15 and 12 characters.
  const std::string_view node = row.node.substr(0, std::min(row.node.size(), kNodeWidth));
  const std::string_view fileName =
      row.fileName.substr(0, std::min(row.fileName.size(), kFileNameWidth));
  if (WriteUsualFileRow(sink, node, fileName, row, minutes)) return;
  WriteText(sink, run.columnBar);
  WritePadded(sink, node, kNodeWidth);
  TabTo(sink, 21);
  WritePadded(sink, fileName, kFileNameWidth);
  WriteTrafficColumns(sink, row.bytesOut, row.bytesIn, row.cps);
  TabTo(sink, 71);
  WriteMasked(sink, kMaskTenths, minutes);
  TabTo(sink, 76);
  WriteText(sink, run.columnBar);
  EndLine(sink);
}

// The totals as the other outputs take them, in the order of kFileTotals.
void HandOnTotals() {
  if (run.rows.totals) {
    const FileTotals& t = run.fileTotals;
    const FieldValue values[] = {t.fileCount, t.fileBytesOut, t.fileBytesIn, t.fileCps,
                                 t.fileMinutes};
    static_assert(std::size(values) == std::size(kFileTotals));
    run.rows.totals(Section::kFiles, RowValues(values));
  }
}

// Part II's columns: node, file name, bytes out, bytes in, CPS, minutes.
WideColumns PartTwoColumns() {
  return {{16, 16}, {32, 37}, {47, 50}, {61, 63}, {68, 70}, {75, 76}};
}

// Where the wide rows' fields go, worked out once for the section.
struct WidePlan {
  size_t nodeWidth = kNodeWidth;
  int nameAt = 21;  // 1-based columns
  std::array<NumberMask, 4> masks;
  std::array<int, 4> figureAt{};
  int barAt = 76;
};

WidePlan PlanOf(const WideColumns& w) {
  WidePlan plan;
  plan.nodeWidth = kNodeWidth + static_cast<size_t>(w[0].extra);
  plan.nameAt = WidePosition(w, 21);
  const NumberMask masks[] = {kMaskBytes, kMaskBytes, kMaskFour, kMaskTenths};
  for (size_t k = 0; k < plan.masks.size(); ++k) {
    plan.masks[k] = Widened(masks[k], w[k + 2].extra);
    plan.figureAt[k] = WideEnd(w, k + 2) - MaskWidth(plan.masks[k]) + 1;
  }
  plan.barAt = WidePosition(w, 76);
  return plan;
}

// The usual wide row (as WriteUsualFileRow): the tabulations worked out
// here on the row's own text, as long as none of them has to end the line.
bool WriteUsualWideRow(TextSink& sink, const FileRecord& row, float minutes, const WidePlan& p) {
  if (sink.consoleFit || sink.column != 0 || run.columnBar.size() != 1 ||
      static_cast<unsigned char>(run.columnBar[0]) < 32 || !AllPrintable(row.node) ||
      !AllPrintable(row.fileName)) {
    return false;
  }
  std::string& out = sink.buffer;
  const size_t start = out.size();
  const auto tabTo = [&](int n) {
    const size_t column = out.size() - start;
    if (n < 1 || n > sink.width || column > static_cast<size_t>(n - 1)) return false;
    out.append(static_cast<size_t>(n - 1) - column, ' ');
    return true;
  };
  const auto padded = [&](std::string_view text, size_t width) {
    out += text;
    if (text.size() < width) out.append(width - text.size(), ' ');
  };
  out += run.columnBar;
  padded(row.node, p.nodeWidth);
  bool usual = tabTo(p.nameAt);
  if (usual) padded(row.fileName, kFileNameWidth);
  const int64_t counts[] = {row.bytesOut, row.bytesIn, row.cps};
  for (size_t k = 0; usual && k < 3; ++k) {
    usual = tabTo(p.figureAt[k]);
    if (usual) AppendMasked(out, p.masks[k], counts[k]);
  }
  usual = usual && tabTo(p.figureAt[3]);
  if (usual) AppendMasked(out, p.masks[3], minutes);
  usual = usual && tabTo(p.barAt);
  if (!usual) {
    out.resize(start);
    return false;
  }
  out += run.columnBar;
  EndLine(sink);
  return true;
}

void WriteWideFileRow(TextSink& sink, const FileRecord& row, float minutes, const WideColumns& w,
                      const WidePlan& plan) {
  if (WriteUsualWideRow(sink, row, minutes, plan)) return;
  WriteText(sink, run.columnBar);
  WritePadded(sink, row.node, kNodeWidth + static_cast<size_t>(w[0].extra));
  TabTo(sink, WidePosition(w, 21));
  WritePadded(sink, row.fileName, kFileNameWidth);
  WriteFigure(sink, w, 2, kMaskBytes, row.bytesOut);
  WriteFigure(sink, w, 3, kMaskBytes, row.bytesIn);
  WriteFigure(sink, w, 4, kMaskFour, row.cps);
  WriteFigure(sink, w, 5, kMaskTenths, minutes);
  TabTo(sink, WidePosition(w, 76));
  WriteText(sink, run.columnBar);
  EndLine(sink);
}

void WriteWideTotalsRow(TextSink& sink, const WideColumns& w) {
  const FileTotals& t = run.fileTotals;
  WriteText(sink, run.columnBar);
  WriteText(sink, " TOTALS");
  TabTo(sink, WidePosition(w, 25));
  WriteNumber(sink, t.fileCount);
  WriteFigure(sink, w, 2, kMaskBytes, t.fileBytesOut);
  WriteFigure(sink, w, 3, kMaskBytes, t.fileBytesIn);
  WriteFigure(sink, w, 4, kMaskFour, t.fileCps);
  WriteFigure(sink, w, 5, kMaskWideTenths, t.fileMinutes);
  TabTo(sink, WidePosition(w, 76));
  WriteText(sink, run.columnBar);
  EndLine(sink);
  HandOnTotals();
}

// The transfer minutes of one record.
float MinutesOf(const FileRecord& row) {
  if (row.cps <= 0) return 0;
  const int64_t bytes = AddClamped(row.bytesOut, row.bytesIn);
  return static_cast<float>(static_cast<double>(bytes) / (static_cast<double>(row.cps) * 60.0));
}

// The transfer seconds of one record, whole seconds as the totals add them.
int64_t SecondsOf(const FileRecord& row) {
  return row.cps > 0 ? AddClamped(row.bytesOut, row.bytesIn) / row.cps : 0;
}

// One record added to `totals`, its minutes and seconds worked out before
// (by the writing on the slices' threads, so that only the adding is left in
// row order).
void AddRecord(FileTotals& totals, const FileRecord& row, float minutes, int64_t seconds) {
  AddTo(totals.fileSeconds, seconds);
  ++totals.fileCount;
  AddTo(totals.fileBytesOut, row.bytesOut);
  AddTo(totals.fileBytesIn, row.bytesIn);
  totals.fileMinutes = static_cast<float>(totals.fileMinutes + minutes);
}

// The rows of a batch added to `totals` in their order.
template <typename Batch>
void AddRecords(FileTotals& totals, const Batch& b) {
  for (size_t i = 0; i < b.records.size(); ++i)
    AddRecord(totals, b.records[i], b.minutes[i], b.seconds[i]);
}

void FinishTotals(FileTotals& totals) {
  const int64_t bytes = AddClamped(totals.fileBytesOut, totals.fileBytesIn);
  if (totals.fileSeconds > 0 && bytes > 0) totals.fileCps = bytes / totals.fileSeconds;
}

// The held rows' texts lie all over the store's name table, so they are
// asked for this many rows before they are read (a row waited on its
// texts longer than it took to lay out).
constexpr size_t kTextsAhead = 8;

// Records are taken in batches, from the held store or the sorted file.
constexpr size_t kBatchRows = 32768;
constexpr size_t kRowsPerSlice = 1024;

struct RowBatch {
  std::vector<FileRecord> records;
  std::vector<HeldFileRow> held;   // the store's rows the records point into
  std::vector<std::string> lines;  // or the sorted file's lines
  std::vector<float> minutes;
  std::vector<int64_t> seconds;
  std::vector<TextSink> slices;
};

// Calls `take(batch)` for the records in their sorted order, a batch at a
// time, from the first record on.
template <typename Take>
void ReadRecords(RowBatch& batch, Take take) {
  batch.records.clear();
  if (FilesHeld()) {
    RewindHeldFiles();
    while (NextHeldFiles(batch.held, kBatchRows)) {
      // The texts are left as the store has them: their leading blanks are
      // skipped on the slices' threads (TakeRow), which touch them anyway.
      batch.records.resize(batch.held.size());
      for (size_t i = 0; i < batch.held.size(); ++i) {
        const HeldFileRow& held = batch.held[i];
        FileRecord& row = batch.records[i];
        row.node = held.node;
        row.fileName = held.fileName;
        row.bytesOut = held.bytesOut;
        row.bytesIn = held.bytesIn;
        row.cps = held.cps;
      }
      take(batch);
      batch.records.clear();
    }
    return;
  }
  TextSource records;
  OpenOwnForReading(records, kFileSorted);
  // Each record points into its own line, which stays as it is until the
  // batch has been taken.
  batch.lines.resize(kBatchRows);
  size_t filled = 0;
  while (!AtEnd(records)) {
    std::string& line = batch.lines[filled];
    ReadLineInto(records, line);
    if (line.empty()) continue;
    batch.records.push_back(ParseFileRow(line));
    if (++filled == kBatchRows) {
      take(batch);
      batch.records.clear();
      filled = 0;
    }
  }
  if (!batch.records.empty()) take(batch);
  batch.records.clear();
  // Nothing reads the sorted file again, so it is closed here rather than
  // left open until the end of the report.
  CloseSource(records);
}

// A batch is cut into slices of kRowsPerSlice rows, which a few of the
// run's threads take one after another: a thread the machine holds back
// then holds back only the slice it has.
constexpr size_t kMostWorkers = 8;

size_t SliceCount(size_t n) { return (n + kRowsPerSlice - 1) / kRowsPerSlice; }

// Calls `work(slice, first, end)` for the slices of a batch of `n` rows.
template <typename Work>
void ForEachSlice(size_t n, Work work) {
  const size_t slices = SliceCount(n);
  const size_t threads = static_cast<size_t>(std::max(1, RunThreads()));
  std::atomic<size_t> next{0};
  RunSlices(std::min({slices, threads, kMostWorkers}), [&](size_t) {
    for (size_t s = next++; s < slices; s = next++)
      work(s, s * kRowsPerSlice, std::min(n, (s + 1) * kRowsPerSlice));
  });
}

// Row `i` of a slice that ends at `end`, its texts from their first
// non-blank (skipping is harmless for a line's fields, already skipped); the
// texts of the rows a few on are asked for meanwhile.
const FileRecord& TakeRow(RowBatch& b, size_t i, size_t end) {
  if (i + kTextsAhead < end) {
    __builtin_prefetch(b.records[i + kTextsAhead].node.data());
    __builtin_prefetch(b.records[i + kTextsAhead].fileName.data());
  }
  FileRecord& row = b.records[i];
  TakeTextFields(row, row.node, row.fileName);
  return row;
}

// The length a text field is measured by, blanks on either side left out.
// A field no longer than its classic width cannot widen its column, so its
// bytes are not read at all: most rows' texts then stay out of the cache
// until the rows are written.
size_t FieldLength(std::string_view text, size_t classicWidth) {
  if (text.size() <= classicWidth) return text.size();
  return TrimmedLength(TrimLeadingBlanks(text));
}

// The wide columns for the records of the sorted file, and their totals,
// in one serial read: the rows are only compared and added up here (the
// masks are fitted once, to each column's extremes), and a text is read
// only when it is longer than its classic field.
WideColumns MeasureFileRecords(FileTotals& totals) {
  WideColumns w = PartTwoColumns();
  RowBatch batch;
  size_t nodeLength = 0;
  size_t nameLength = 0;
  FigureRange<int64_t> bytesOut, bytesIn, cps;
  FigureRange<float> minutes;
  ReadRecords(batch, [&](const RowBatch& b) {
    for (const FileRecord& row : b.records) {
      nodeLength = std::max(nodeLength, FieldLength(row.node, kNodeWidth));
      nameLength = std::max(nameLength, FieldLength(row.fileName, kFileNameWidth));
      bytesOut.Take(row.bytesOut);
      bytesIn.Take(row.bytesIn);
      cps.Take(row.cps);
      const float m = MinutesOf(row);
      minutes.Take(m);
      AddRecord(totals, row, m, SecondsOf(row));
    }
  });
  FitText(w, 0, nodeLength, kNodeWidth);
  FitText(w, 1, nameLength, kFileNameWidth);
  bytesOut.Fit(w, 2, kMaskBytes);
  bytesIn.Fit(w, 3, kMaskBytes);
  cps.Fit(w, 4, kMaskFour);
  minutes.Fit(w, 5, kMaskTenths);
  FinishTotals(totals);
  FitFigure(w, 2, kMaskBytes, totals.fileBytesOut);
  FitFigure(w, 3, kMaskBytes, totals.fileBytesIn);
  FitFigure(w, 4, kMaskFour, totals.fileCps);
  FitFigure(w, 5, kMaskWideTenths, totals.fileMinutes);
  // The count stands in the name column, from column 25.
  std::string count;
  AppendNumber(count, totals.fileCount);
  FitText(w, 1, 4 + count.size(), kFileNameWidth);
  return w;
}

void WriteTotalsRow(TextSink& sink) {
  WriteText(sink, run.columnBar);
  WriteText(sink, " TOTALS");
  TabTo(sink, 25);
  WriteNumber(sink, run.fileTotals.fileCount);
  WriteTrafficColumns(sink, run.fileTotals.fileBytesOut, run.fileTotals.fileBytesIn,
                      run.fileTotals.fileCps);
  TabTo(sink, 70);
  WriteMasked(sink, kMaskWideTenths, run.fileTotals.fileMinutes);
  TabTo(sink, 76);
  WriteText(sink, run.columnBar);
  EndLine(sink);
  HandOnTotals();
}

// The row as the other outputs take it, in the order of kFileFields.
void HandOn(const FileRecord& row, float minutes) {
  const std::string node = FieldText(row.node, kNodeWidth);
  const std::string fileName = FieldText(row.fileName, kFileNameWidth);
  const FieldValue values[] = {std::string_view(node),
                               std::string_view(fileName),
                               row.bytesOut,
                               row.bytesIn,
                               row.cps,
                               minutes};
  static_assert(std::size(values) == std::size(kFileFields));
  run.rows.row(Section::kFiles, RowValues(values));
}

// The rows' text is worked out on the run's threads, each slice of a batch
// into a text of its own; then the rows are added up in their order, so the
// sums (a single real among them) come out as from one thread, and the
// slices' texts follow one another into the sink.  `totals` is where the
// rows are added up: the wide layout has them from its measuring already.
void WriteBatch(TextSink& sink, RowBatch& batch, void (*rowDone)(TextSink&), bool wide,
                const WideColumns& w, const WidePlan& plan, FileTotals* totals) {
  const size_t n = batch.records.size();
  if (n == 0) return;
  const size_t slices = SliceCount(n);
  batch.minutes.resize(n);
  if (totals != nullptr) batch.seconds.resize(n);
  if (batch.slices.size() < slices) batch.slices = std::vector<TextSink>(slices);
  ForEachSlice(n, [&](size_t slice, size_t first, size_t end) {
    TextSink& text = batch.slices[slice];
    OpenMemorySink(text);
    text.width = sink.width;
    text.consoleFit = sink.consoleFit;
    for (size_t i = first; i < end; ++i) {
      const FileRecord& row = TakeRow(batch, i, end);
      batch.minutes[i] = MinutesOf(row);
      if (totals != nullptr) batch.seconds[i] = SecondsOf(row);
      if (wide) {
        WriteWideFileRow(text, row, batch.minutes[i], w, plan);
      } else {
        WriteFileRow(text, row, batch.minutes[i]);
      }
    }
  });
  if (totals != nullptr) AddRecords(*totals, batch);
  if (run.rows.row) {
    for (size_t i = 0; i < n; ++i) HandOn(batch.records[i], batch.minutes[i]);
  }
  SectionSpins(static_cast<int64_t>(n));
  for (size_t s = 0; s < slices; ++s) {
    // Each slice ends with a line end, so the column stays 0.
    WriteText(sink, batch.slices[s].buffer);
    if (rowDone != nullptr) rowDone(sink);
  }
}

}  // namespace

void WriteFileTransfers() { WriteFileTransfers(reportSink, nullptr); }

void WriteFileTransfers(TextSink& sink, void (*rowDone)(TextSink&)) {
  if (run.rows.begin) run.rows.begin(Section::kFiles);
  if (run.options.bbsReport) WriteColourLine(sink, "\x1B[1;33m");
  const bool wide = WideLayout() && run.state.fileRecordsWritten;
  FileTotals measured;
  const WideColumns w = wide ? MeasureFileRecords(measured) : PartTwoColumns();
  WriteWideHeading(sink, kFilesHeading, w);
  SectionShowSpinner();

  if (!run.state.fileRecordsWritten) {
    WriteNoRecordsLine(sink);
    WriteText(sink, run.texts.lines[kSectionBottom]);
    EndLine(sink);
    if (run.rows.end) run.rows.end(Section::kFiles);
    return;
  }

  RowBatch batch;
  FileTotals* const totals = wide ? nullptr : &run.fileTotals;
  const WidePlan plan = PlanOf(w);
  ReadRecords(batch, [&](RowBatch& b) { WriteBatch(sink, b, rowDone, wide, w, plan, totals); });
  if (wide) {
    run.fileTotals = measured;
  } else {
    FinishTotals(run.fileTotals);
  }

  const int extra = TotalExtra(w);
  WriteSpanningLine(sink, kTotalsRule, extra);
  if (wide) {
    WriteWideTotalsRow(sink, w);
  } else {
    WriteTotalsRow(sink);
  }
  WriteSpanningLine(sink, kSectionBottom, extra);
  SectionSpin();
  if (run.rows.end) run.rows.end(Section::kFiles);
}

}  // namespace tlvx
