// The four temporary files of the log pass.  Each record is put together
// straight in its sink's buffer (numbers through AppendNumber, so they come
// out in the default form); a record ends with CR LF, so the sink's column
// is 0 after it as if the bytes had gone through WriteText, and the buffer
// is written out in large blocks.  Cost rows follow the sink's tabulation
// rules, since a long node token must push the rest of its row onto a new
// line.
#include "analyser/logpass/record_files.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "analyser/logpass/record_stage.h"
#include "analyser/run/file_store.h"
#include "analyser/run/message_store.h"
#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "common/field_widths.h"
#include "common/number_format.h"
#include "common/text_sink.h"

namespace tlvx {

namespace {

TextSink messageFile;
TextSink fileFile;
TextSink costFile;
TextSink detailFile;

constexpr size_t kRecordFlushSize = 256 * 1024;

bool NeedsCleaning(char c, bool commaSeparated) {
  return static_cast<unsigned char>(c) < 32 || (commaSeparated && (c == ',' || c == '"'));
}

// The buffer of a record file, ready for the next record.
std::string& StartRecord(TextSink& sink) { return sink.buffer; }

void AppendField(std::string& out, int64_t value) {
  out += ',';
  AppendNumber(out, value);
}

void FinishRecord(TextSink& sink) {
  sink.buffer += "\r\n";
  sink.column = 0;
  if (sink.buffer.size() >= kRecordFlushSize) FlushSink(sink);
}

// Columns 1-based; a piece of a token as the cost layout cuts it.
std::string_view Piece(std::string_view text, size_t from, size_t count) {
  if (from > text.size()) return {};
  return text.substr(from - 1, count);
}

// A cost row is laid out straight in the sink's buffer as WriteText and
// TabTo would lay it, with the column kept here: the texts are cleaned, so
// every byte counts one column.
struct CostRow {
  std::string& out;
  unsigned column;
  int width;
};

void PutClean(CostRow& row, std::string_view text) {
  AppendCleanText(row.out, text, false);
  row.column = (row.column + static_cast<unsigned>(text.size())) & 255u;
}

// A fixed text (the column bar, blanks): only its printable bytes count.
void PutPrintable(CostRow& row, std::string_view text) {
  row.out.append(text);
  for (const char c : text)
    row.column = (row.column + (static_cast<unsigned char>(c) >= 32)) & 255u;
}

// The cost under the mask "$###.##".  Sessions cost a few distinct amounts,
// so the texts made are kept by the amount's bits; a text in the overflow
// form is made again each time, as each one is counted.
void PutCost(CostRow& row, double cost) {
  static constexpr NumberMask kCostMask = ParseNumberMask("$###.##");
  struct Made {
    uint64_t bits = 0;
    uint8_t size = 0;  // 0: nothing kept
    char text[15];
  };
  static std::array<Made, 64> made;
  uint64_t bits;
  std::memcpy(&bits, &cost, sizeof bits);
  Made& m = made[(bits * 0x9E3779B97F4A7C15ull) >> 58];
  const size_t before = row.out.size();
  if (m.size != 0 && m.bits == bits) {
    row.out.append(m.text, m.size);
  } else {
    AppendMasked(row.out, kCostMask, cost);
    const std::string_view text = std::string_view(row.out).substr(before);
    if (text.size() <= sizeof m.text && text.find('%') == std::string_view::npos) {
      m.bits = bits;
      m.size = static_cast<uint8_t>(text.size());
      std::memcpy(m.text, text.data(), text.size());
    }
  }
  row.column = (row.column + static_cast<unsigned>(row.out.size() - before)) & 255u;
}

void TabTo(CostRow& row, int n) {
  const int target = (n - 1 < 0 ? 0 : n - 1) % row.width;
  if (static_cast<int>(row.column) > target) {
    row.out += "\r\n";
    row.column = 0;
  }
  const int blanks = target - static_cast<int>(row.column);
  if (blanks > 0) {
    row.out.append(static_cast<size_t>(blanks), ' ');
    row.column += static_cast<unsigned>(blanks);
  }
}

void CloseIfOpen(TextSink& sink) {
  if (sink.fd >= 0) CloseSink(sink);
}

int64_t fileRecordCount = 0;  // file records written in this pass

// The held message records may take 36 MiB, and 8 bytes more for each file
// record written so far; the held file records take 16 MiB and 8 bytes a
// record (file_store): with what the rest of the run needs this keeps the
// whole within 64 MiB and 16 bytes a file record.
size_t HeldMessageBudget() {
  if (run.options.heldRecordLimit > 0) return run.options.heldRecordLimit;
  constexpr int64_t kMiB = int64_t{1} << 20;
  return static_cast<size_t>((36 * kMiB + 8 * fileRecordCount) /
                             static_cast<int64_t>(kHeldMessageBytes));
}

// The seven counters of a message record, after its node field.
void AppendMessageFields(std::string& out, const NodeCounters& c) {
  AppendField(out, c.outCalls);
  AppendField(out, c.connects);
  AppendField(out, c.inCalls);
  AppendField(out, c.bytesOut);
  AppendField(out, c.bytesIn);
  AppendField(out, c.secondsOut);
  AppendField(out, c.secondsIn);
}

// The store is full: the records held so far go to the message file as the
// pass would have written them, and the file takes the rest.
void SpillHeldMessages() {
  OpenForWriting(messageFile, kMessageTemp);
  const std::vector<NodeFieldBytes>& nodes = HeldMessageNodes();
  for (size_t i = 0; i < HeldMessageCount(); ++i) {
    const NodeFieldBytes& node = nodes[HeldMessageNode(i)];
    std::string& out = StartRecord(messageFile);
    out += node;
    AppendMessageFields(out, HeldMessageCounters(i));
    FinishRecord(messageFile);
  }
  ReleaseHeldMessages();
}

}  // namespace

void AppendCleanText(std::string& out, std::string_view text, bool commaSeparated) {
  const size_t start = out.size();
  out.resize(start + text.size());
  // Through plain pointers, so that the loop is one pass the compiler can widen.
  char* to = out.data() + start;
  const char* from = text.data();
  const size_t n = text.size();
  if (commaSeparated) {
    for (size_t i = 0; i < n; ++i) to[i] = NeedsCleaning(from[i], true) ? ' ' : from[i];
  } else {
    for (size_t i = 0; i < n; ++i) to[i] = NeedsCleaning(from[i], false) ? ' ' : from[i];
  }
}

void AppendCleanField(std::string& out, std::string_view text, size_t width, bool commaSeparated) {
  if (text.size() > width) text = text.substr(0, width);
  AppendCleanText(out, text, commaSeparated);
  out.append(width - text.size(), ' ');
}

void AppendWholeField(std::string& out, std::string_view text, size_t width) {
  AppendCleanText(out, text, true);
  if (text.size() < width) out.append(width - text.size(), ' ');
}

namespace {

// Nonzero when a word of eight bytes holds a control byte, a comma or a
// double quote (the usual tests for a zero or a smaller byte, each exact).
uint64_t UncleanBytes(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  const auto hasZero = [](uint64_t v) { return (v - kOnes) & ~v & kHigh; };
  const uint64_t below32 = (w - 32 * kOnes) & ~w & kHigh;
  return below32 | hasZero(w ^ (',' * kOnes)) | hasZero(w ^ ('"' * kOnes));
}

bool WordNeedsCleaning(uint64_t w) { return UncleanBytes(w) != 0; }

bool FieldNeedsCleaning(std::string_view text) {
  const size_t n = text.size();
  if (n >= 8 && n <= 16) {
    // A node or file-name field: two words that overlap, tested together.
    uint64_t first, last;
    std::memcpy(&first, text.data(), 8);
    std::memcpy(&last, text.data() + n - 8, 8);
    return (UncleanBytes(first) | UncleanBytes(last)) != 0;
  }
  if (n < 8) {
    bool unclean = false;
    for (const char c : text) unclean |= NeedsCleaning(c, true);
    return unclean;
  }
  // Words from the start, the last one overlapping, so every byte is seen.
  for (size_t i = 0;; i += 8) {
    if (i + 8 > n) i = n - 8;
    uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    if (WordNeedsCleaning(w)) return true;
    if (i + 8 == n) return false;
  }
}

}  // namespace

namespace {

[[gnu::noinline]] std::string_view MadeWholeField(std::string_view text, size_t width,
                                                  std::string& scratch) {
  scratch.clear();
  AppendWholeField(scratch, text, width);
  return scratch;
}

}  // namespace

std::string_view WholeField(std::string_view text, size_t width, std::string& scratch) {
  // Nearly every field is whole and clean: that test alone, without the
  // frame the making needs.
  if (text.size() >= width && !FieldNeedsCleaning(text)) return text;
  return MadeWholeField(text, width, scratch);
}

void CreateRecordFiles() {
  // Nobody sees the message file without -KTF and an external sort: its
  // records stay in memory, unless there are too many of them.
  ReleaseHeldMessages();
  ReleaseHeldFiles();
  fileRecordCount = 0;
  if (run.options.holdRecords && run.options.deleteTempFiles && run.options.internalSort) {
    StartHoldingMessages();
    StartHoldingFiles();
  } else {
    OpenForWriting(messageFile, kMessageTemp);
  }
  OpenForWriting(fileFile, kFileTemp);
  OpenForWriting(costFile, kCostTemp);
  if (run.options.mailDetail) OpenForWriting(detailFile, kDetailTemp);
  for (int i = 0; i < kHeadingLines; ++i) {
    WriteText(costFile, run.texts.lines[kCostsHeading + i]);
    EndLine(costFile);
  }
}

int32_t WriteMessageRecord(std::string_view node, const NodeCounters& c) {
  if (MessagesHeld()) {
    SetHeldMessageLimit(HeldMessageBudget());
    if (HoldMessage(node, c)) return LastHeldNodeIndex();
    SpillHeldMessages();
  }
  std::string& out = StartRecord(messageFile);
  out += node;
  AppendMessageFields(out, c);
  FinishRecord(messageFile);
  return -1;
}

int32_t WriteFileRecord(std::string_view node, std::string_view fileName, int64_t bytesOut,
                        int64_t bytesIn, int64_t cps) {
  ++fileRecordCount;
  if (FilesHeld()) {
    HoldFile(node, fileName, bytesOut, bytesIn, cps);
    return LastHeldFileNode();
  }
  std::string& out = StartRecord(fileFile);
  out += node;
  out += ',';
  out += fileName;
  AppendField(out, bytesOut);
  AppendField(out, bytesIn);
  AppendField(out, cps);
  FinishRecord(fileFile);
  return -1;
}

void WriteCostLine(std::string_view node, std::string_view day, std::string_view month,
                   std::string_view timeOfDay, std::string_view duration, double cost) {
  StageCostLine(node, day, month, timeOfDay, duration, cost);
}

void WriteDetailRecord(std::string_view node, std::string_view timeOfDay, int64_t bytesOut,
                       int64_t cpsOut, int64_t bytesIn, int64_t cpsIn) {
  StageDetailRecord(node, timeOfDay, bytesOut, cpsOut, bytesIn, cpsIn);
}

namespace {

// The row up to its cost laid out in one block of blanks when every text
// ends short of the column the next is tabbed to (the usual row): the same
// bytes as putting the texts and tabbing one by one.  False, with nothing
// written, when a text reaches past its column or the row starts elsewhere.
bool PutCostRowFront(CostRow& row, std::string_view node, std::string_view day,
                     std::string_view month, std::string_view timeOfDay,
                     std::string_view duration) {
  constexpr size_t kCostColumn = 65;  // where the cost starts, 0-based
  const std::string_view bar = run.columnBar;
  if (row.column != 0 || row.width < 76 || bar.size() != 1 ||
      static_cast<unsigned char>(bar[0]) < 32)
    return false;
  const std::string_view hours = Piece(duration, 1, 2);
  const std::string_view minutes = Piece(duration, 4, 2);
  const std::string_view seconds = Piece(duration, 7, 2);
  if (1 + node.size() > 17 || 17 + day.size() + 2 + month.size() > 26 ||
      26 + timeOfDay.size() > 42 || 42 + hours.size() > 49 || 49 + minutes.size() > 56 ||
      56 + seconds.size() > kCostColumn)
    return false;
  char front[kCostColumn];
  std::memset(front, ' ', sizeof front);
  front[0] = bar[0];
  const auto put = [&front](size_t at, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i)
      front[at + i] = NeedsCleaning(text[i], false) ? ' ' : text[i];
  };
  put(1, node);
  put(17, day);
  put(17 + day.size() + 2, month);
  put(26, timeOfDay);
  put(42, hours);
  put(49, minutes);
  put(56, seconds);
  row.out.append(front, sizeof front);
  row.column = kCostColumn;
  return true;
}

}  // namespace

void PutCostLine(std::string_view node, std::string_view day, std::string_view month,
                 std::string_view timeOfDay, std::string_view duration, double cost) {
  CostRow row{costFile.buffer, costFile.column, costFile.width};
  if (!PutCostRowFront(row, node, day, month, timeOfDay, duration))
    return PutCostLineByTabs(node, day, month, timeOfDay, duration, cost);
  PutCost(row, cost);
  TabTo(row, 76);
  PutPrintable(row, run.columnBar);
  FinishRecord(costFile);
}

void PutCostLineByTabs(std::string_view node, std::string_view day, std::string_view month,
                       std::string_view timeOfDay, std::string_view duration, double cost) {
  CostRow row{costFile.buffer, costFile.column, costFile.width};
  PutPrintable(row, run.columnBar);
  PutClean(row, node);
  TabTo(row, 18);
  PutClean(row, day);
  PutPrintable(row, "  ");
  PutClean(row, month);
  TabTo(row, 27);
  PutClean(row, timeOfDay);
  TabTo(row, 43);
  PutClean(row, Piece(duration, 1, 2));
  TabTo(row, 50);
  PutClean(row, Piece(duration, 4, 2));
  TabTo(row, 57);
  PutClean(row, Piece(duration, 7, 2));
  TabTo(row, 66);
  PutCost(row, cost);
  TabTo(row, 76);
  PutPrintable(row, run.columnBar);
  FinishRecord(costFile);
}

void PutDetailRecord(std::string_view node, std::string_view timeOfDay, int64_t bytesOut,
                     int64_t cpsOut, int64_t bytesIn, int64_t cpsIn) {
  std::string& out = StartRecord(detailFile);
  AppendWholeField(out, node, kNodeWidth);
  out += ',';
  AppendCleanField(out, timeOfDay, 8, true);
  AppendField(out, bytesOut);
  AppendField(out, cpsOut);
  AppendField(out, bytesIn);
  AppendField(out, cpsIn);
  FinishRecord(detailFile);
}

void WriteEndMarker() {
  if (MessagesHeld()) return;  // the held records have no file to end
  std::string& out = StartRecord(messageFile);
  out.append(kNodeWidth, '\xFE');
  for (int i = 0; i < 7; ++i) AppendField(out, 0);
  FinishRecord(messageFile);
}

void CloseRecordFiles() {
  CloseIfOpen(messageFile);
  CloseIfOpen(fileFile);
  CloseIfOpen(costFile);
  CloseIfOpen(detailFile);
}

void AbandonRecordFiles() {
  AbandonSink(messageFile);
  AbandonSink(fileFile);
  AbandonSink(costFile);
  AbandonSink(detailFile);
}

}  // namespace tlvx
