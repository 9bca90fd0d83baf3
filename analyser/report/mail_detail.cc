// The message transfer detail, written between Part I and Part II with -MD
// when the period has message records.  The records are copied in the order
// the log pass wrote them; only the node and the time stand in fixed
// columns, the figures after them follow one another with fixed gaps, so a
// figure too wide for its mask pushes the rest of its line to the right.
// The classic layout cuts the node to 15 characters; the wide layout reads
// the records twice, once to measure the node and the figures.
#include "analyser/report/mail_detail.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <iterator>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "analyser/report/calls_and_mail.h"
#include "analyser/report/record_fields.h"
#include "analyser/report/report_frame.h"
#include "analyser/report/report_sections.h"
#include "analyser/report/section_lines.h"
#include "analyser/report/wide_columns.h"
#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "analyser/run/run_threads.h"
#include "analyser/run/section_rows.h"
#include "common/ascii.h"
#include "common/field_widths.h"
#include "common/files.h"
#include "common/number_format.h"
#include "common/output_files.h"

namespace tlvx {

namespace {

// One record of the detail file, its texts views into the line.
struct DetailRecord {
  std::string_view node;
  std::string_view time;
  int64_t bytesOut = 0;
  int64_t cpsOut = 0;
  int64_t bytesIn = 0;
  int64_t cpsIn = 0;
};

// A figure field as the log pass writes it (sign position, digits, one
// blank) is read here; any other text the general way.
int64_t FigureValue(std::string_view field) {
  const size_t n = field.size();
  if (n >= 3 && n <= 20 && (field[0] == ' ' || field[0] == '-') && field[n - 1] == ' ') {
    int64_t value = 0;
    size_t i = 1;
    while (i + 1 < n && field[i] >= '0' && field[i] <= '9') value = value * 10 + (field[i++] - '0');
    if (i + 1 == n && i > 1) return field[0] == '-' ? -value : value;
  }
  return IntegerValue(field);
}

DetailRecord ParseDetailRow(std::string_view record) {
  std::array<std::string_view, 6> fields;  // node, time and four figures
  SplitFields(record, fields);
  return DetailRecord{TrimLeadingBlanks(fields[0]), TrimLeadingBlanks(fields[1]),
                      FigureValue(fields[2]),       FigureValue(fields[3]),
                      FigureValue(fields[4]),       FigureValue(fields[5])};
}

// The detail's columns: node, bytes out, CPS out, bytes in, CPS in (the
// time between node and figures keeps its 8 characters).  The row has fixed
// gaps rather than tabulations, so only the extra widths count.
WideColumns DetailColumns() { return {{16, 16}, {40, 53}, {48, 53}, {65, 76}, {72, 76}}; }

void HandOnDetail(const DetailRecord& row) {
  if (run.rows.row) {
    const std::string field = NodeField(row.node);
    const FieldValue values[] = {
        std::string_view(field), row.time, row.bytesOut, row.cpsOut, row.bytesIn, row.cpsIn};
    static_assert(std::size(values) == std::size(kDetailFields));
    run.rows.row(Section::kDetail, RowValues(values));
  }
}

void WriteWideDetailRow(TextSink& sink, const DetailRecord& row, const WideColumns& w) {
  WriteText(sink, run.columnBar);
  WriteText(sink, Padded(row.node, kNodeWidth + static_cast<size_t>(w[0].extra)));
  WriteByte(sink, ' ');
  WriteText(sink, row.time);
  Spaces(sink, 4);
  WriteMasked(sink, Widened(kMaskBytes, w[1].extra), row.bytesOut);
  Spaces(sink, 4);
  WriteMasked(sink, Widened(kMaskFour, w[2].extra), row.cpsOut);
  Spaces(sink, 6);
  WriteMasked(sink, Widened(kMaskBytes, w[3].extra), row.bytesIn);
  Spaces(sink, 3);
  WriteMasked(sink, Widened(kMaskFour, w[4].extra), row.cpsIn);
  Spaces(sink, 3);
  WriteText(sink, run.columnBar);
  EndLine(sink);
}

// The classic row's text, without the hand-on.
void FormatDetailRow(TextSink& sink, const DetailRecord& row) {
  const std::string_view node = row.node;
  const std::string_view time = row.time;
  const int64_t bytesOut = row.bytesOut;
  const int64_t cpsOut = row.cpsOut;
  const int64_t bytesIn = row.bytesIn;
  const int64_t cpsIn = row.cpsIn;
  // No piece of the row depends on the column (the gaps are fixed) and the
  // line end sets it to 0, so the row goes straight into the sink's buffer.
  // Only the console's fit rule looks at each piece.
  if (sink.consoleFit) {
    WriteText(sink, run.columnBar);
    WriteText(sink, ClassicField(node, kNodeWidth));
    WriteByte(sink, ' ');
    WriteText(sink, time);
    Spaces(sink, 4);
    WriteMasked(sink, kMaskBytes, bytesOut);
    Spaces(sink, 4);
    WriteMasked(sink, kMaskFour, cpsOut);
    Spaces(sink, 6);
    WriteMasked(sink, kMaskBytes, bytesIn);
    Spaces(sink, 3);
    WriteMasked(sink, kMaskFour, cpsIn);
    Spaces(sink, 3);
    WriteText(sink, run.columnBar);
  } else {
    std::string& out = sink.buffer;
    out += run.columnBar;
    const std::string_view cut = node.substr(0, kNodeWidth);
    out += cut;
    out.append(kNodeWidth - cut.size(), ' ');
    out += ' ';
    out += time;
    out.append(4, ' ');
    AppendMasked(out, kMaskBytes, bytesOut);
    out.append(4, ' ');
    AppendMasked(out, kMaskFour, cpsOut);
    out.append(6, ' ');
    AppendMasked(out, kMaskBytes, bytesIn);
    out.append(3, ' ');
    AppendMasked(out, kMaskFour, cpsIn);
    out.append(3, ' ');
    out += run.columnBar;
  }
  EndLine(sink);
}

// The detail file is cut into blocks of kDetailBlockBytes by the places
// where lines start.  Workers (up to kMostWorkers, the run's threads less
// this one) each read a block and the end of its last line, and parse and
// lay out (or measure) its lines into a text of their own, while this
// thread writes the finished blocks to the report in their order; a few
// blocks are in flight, so no thread waits for the slowest of a batch.  On
// one thread this thread does each block itself.  The lines are the ones
// ReadLine gives: the bytes before the first Ctrl-Z, cut at every CR and
// at every LF, without their NULs; an empty line makes no row.
constexpr size_t kMostWorkers = 4;
constexpr size_t kBlocksPerWorker = 2;  // in flight
constexpr size_t kFlushAt = 64 * 1024;  // what a file sink gathers before writing
constexpr size_t kLineEndLook = 4096;   // read past a block for its last line's end

// Where the detail bytes come from: the file, or a text.
struct DetailInput {
  int fd = -1;
  std::string_view text;
  size_t length = 0;

  // Up to `count` bytes from `offset`, fewer only at the end.
  size_t ReadAt(char* into, size_t count, size_t offset) const {
    if (fd >= 0) return tlvx::ReadAt(fd, into, count, static_cast<int64_t>(offset));
    const size_t n = offset < text.size() ? std::min(count, text.size() - offset) : 0;
    if (n > 0) std::memcpy(into, text.data() + offset, n);
    return n;
  }
};

// One block and what a worker made of it.
struct DetailBlock {
  size_t index = 0;
  std::vector<char> data;
  std::string_view lines;  // its whole lines, in `data`
  bool plain = true;       // no NUL in `lines`
  bool ends = false;       // a Ctrl-Z ends the input within it
  TextSink text;
  std::vector<DetailRecord> rows;  // kept only to be handed on
  std::deque<std::string> kept;    // their lines, when NULs were taken out
  WideColumns measured;
  int64_t count = 0;
  std::string scratch;
  bool done = false;
  std::exception_ptr failure;
};

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Reads the lines that start in block `block.index` of `blockBytes`: from
// the first line start in it to the end of the last line that starts in it.
void ReadBlock(const DetailInput& in, size_t blockBytes, DetailBlock& block) {
  const size_t from = block.index * blockBytes;  // block.index * blockBytes < in.length
  const size_t to = std::min(in.length, from + blockBytes);
  // The byte before the block tells whether a line starts at its first one.
  const size_t readFrom = from == 0 ? 0 : from - 1;
  size_t want = to - readFrom + kLineEndLook;
  std::vector<char>& d = block.data;
  size_t size = 0;
  bool atEnd = false;
  // The last line that starts in the block ends at the first line end at
  // or after the block's last byte.
  size_t at = to - 1 - readFrom;
  for (;;) {
    if (d.size() < want) d.resize(want);
    const size_t got = in.ReadAt(d.data() + size, want - size, readFrom + size);
    atEnd = got < want - size;
    size += got;
    while (at < size && !IsLineEnd(d[at])) ++at;
    if (at < size || atEnd) break;
    want *= 2;  // a line longer than what was read
  }
  size_t end = std::min(at + 1, size);  // just past that line end
  size_t start = from - readFrom;
  if (from > 0 && size > 0 && !IsLineEnd(d[0])) {
    // The first bytes finish a line that started before the block.
    while (start < end && !IsLineEnd(d[start])) ++start;
    start = std::min(end, start + 1);
  }
  start = std::min(start, end);
  if (start >= to - readFrom) start = end;  // no line starts in the block
  const void* stop = std::memchr(d.data() + start, '\x1A', end - start);
  block.ends = stop != nullptr;
  if (block.ends) end = static_cast<size_t>(static_cast<const char*>(stop) - d.data());
  block.lines = std::string_view(d.data() + start, end - start);
  block.plain = std::memchr(block.lines.data(), '\0', block.lines.size()) == nullptr;
}

// Calls `row(line)` for every non-empty line of the block.
template <typename Row>
void ForEachLine(DetailBlock& block, Row row) {
  const char* p = block.lines.data();
  const char* const end = p + block.lines.size();
  while (p < end) {
    const void* cr = std::memchr(p, '\r', static_cast<size_t>(end - p));
    const char* limit = cr != nullptr ? static_cast<const char*>(cr) : end;
    const void* lf = std::memchr(p, '\n', static_cast<size_t>(limit - p));
    const char* lineEnd = lf != nullptr ? static_cast<const char*>(lf) : limit;
    std::string_view line(p, static_cast<size_t>(lineEnd - p));
    p = lineEnd + 1;
    if (!block.plain) {
      block.scratch.clear();
      for (const char c : line) {
        if (c != '\0') block.scratch += c;
      }
      line = block.scratch;
    }
    if (!line.empty()) row(line);
  }
}

// Runs `work(block)` for every block of `in` on the workers (reading it
// first) and then `take(block)` on this thread, in the blocks' order, up to
// the block that a Ctrl-Z ends.
template <typename Work, typename Take>
void ForEachBlock(const DetailInput& in, size_t blockBytes, Work work, Take take) {
  const size_t blocksInInput = (in.length + blockBytes - 1) / blockBytes;
  const auto readAndWork = [&](DetailBlock& block) {
    ReadBlock(in, blockBytes, block);
    work(block);
  };
  const size_t workers = std::min(kMostWorkers, static_cast<size_t>(std::max(1, RunThreads())) - 1);
  if (workers == 0) {
    DetailBlock block;
    for (size_t k = 0; k < blocksInInput; ++k) {
      block.index = k;
      readAndWork(block);
      take(block);
      if (block.ends) break;
    }
    return;
  }
  std::vector<DetailBlock> blocks(workers * kBlocksPerWorker);
  struct Pool {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<DetailBlock*> waiting;
    bool stop = false;
    std::vector<std::thread> threads;
    ~Pool() {
      {
        const std::lock_guard<std::mutex> lock(mutex);
        stop = true;
      }
      changed.notify_all();
      for (std::thread& t : threads) t.join();
    }
  } pool;
  const auto serve = [&pool, &readAndWork] {
    std::unique_lock<std::mutex> lock(pool.mutex);
    for (;;) {
      pool.changed.wait(lock, [&pool] { return pool.stop || !pool.waiting.empty(); });
      if (pool.stop) return;
      DetailBlock& block = *pool.waiting.front();
      pool.waiting.pop_front();
      lock.unlock();
      try {
        readAndWork(block);
      } catch (...) {
        block.failure = std::current_exception();
      }
      lock.lock();
      block.done = true;
      pool.changed.notify_all();
    }
  };
  for (size_t w = 0; w < workers; ++w) {
    try {
      pool.threads.emplace_back(serve);
    } catch (const std::system_error&) {
      break;  // fewer workers; with none this thread does every block
    }
  }
  size_t handed = 0;
  for (size_t taken = 0; taken < blocksInInput; ++taken) {
    for (; handed < blocksInInput && handed - taken < blocks.size(); ++handed) {
      DetailBlock& block = blocks[handed % blocks.size()];
      block.index = handed;
      block.done = false;
      block.failure = nullptr;
      if (pool.threads.empty()) {
        readAndWork(block);
        block.done = true;
        continue;
      }
      {
        const std::lock_guard<std::mutex> lock(pool.mutex);
        pool.waiting.push_back(&block);
      }
      pool.changed.notify_one();
    }
    DetailBlock& block = blocks[taken % blocks.size()];
    {
      std::unique_lock<std::mutex> lock(pool.mutex);
      pool.changed.wait(lock, [&block] { return block.done; });
    }
    if (block.failure != nullptr) std::rethrow_exception(block.failure);
    take(block);
    if (block.ends) break;
  }
}

// The masks of a row's four figures, widened by their columns, and the
// largest figure each holds without the "%" form (-1 when a mask is not
// one that PutFigure writes).
struct DetailMasks {
  NumberMask masks[4];
  int64_t fits[4];
  size_t nodeWidth = kNodeWidth;
  bool cutNode = true;
};

// The largest value a mask of `positions` writes whole.
int64_t LargestFitting(const NumberMask& m) {
  if (!m.prefix.empty() || m.hasPoint || m.integerPositions < 1) return -1;
  int digits = 0;
  while (digits < 18 && digits + 1 + (m.grouping ? digits / 3 : 0) <= m.integerPositions) ++digits;
  int64_t largest = 0;
  for (int d = 0; d < digits; ++d) largest = largest * 10 + 9;
  return largest;
}

DetailMasks MasksFor(const WideColumns& w, bool wide) {
  DetailMasks m{{Widened(kMaskBytes, w[1].extra), Widened(kMaskFour, w[2].extra),
                 Widened(kMaskBytes, w[3].extra), Widened(kMaskFour, w[4].extra)},
                {},
                kNodeWidth + static_cast<size_t>(w[0].extra),
                !wide};
  for (size_t k = 0; k < 4; ++k) m.fits[k] = LargestFitting(m.masks[k]);
  return m;
}

// A figure that fits its mask, as AppendMasked writes it: blanks, then the
// digits, grouped by thousands when the mask groups.
char* PutFigure(char* p, const NumberMask& m, int64_t value) {
  char digits[20];
  int n = 0;
  uint64_t v = static_cast<uint64_t>(value);
  do {
    digits[19 - n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  const int needed = n + (m.grouping ? (n - 1) / 3 : 0);
  std::memset(p, ' ', static_cast<size_t>(m.integerPositions - needed));
  p += m.integerPositions - needed;
  const char* d = digits + 20 - n;
  for (int j = 0; j < n; ++j) {
    if (m.grouping && j > 0 && (n - j) % 3 == 0) *p++ = ',';
    *p++ = d[j];
  }
  return p;
}

// An empty view may hold no pointer at all, which memcpy must not be given.
char* PutBytes(char* p, std::string_view bytes) {
  if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
  return p + bytes.size();
}

// A row straight into the text (nothing in it depends on the column): the
// node cut (classic) or not (wide) and blank-filled to its width, the time,
// and the figures with their fixed gaps.
void AppendDetailRow(std::string& out, const DetailRecord& row, const DetailMasks& m) {
  const std::string_view node = m.cutNode ? row.node.substr(0, m.nodeWidth) : row.node;
  const std::string_view bar = run.columnBar;
  const int64_t figures[] = {row.bytesOut, row.cpsOut, row.bytesIn, row.cpsIn};
  constexpr size_t kGaps[] = {4, 4, 6, 3};
  bool fit = row.time.size() <= 64;
  size_t longest =
      2 * bar.size() + std::max(node.size(), m.nodeWidth) + 1 + row.time.size() + 3 + 2;
  for (size_t k = 0; k < 4; ++k) {
    fit = fit && figures[k] >= 0 && figures[k] <= m.fits[k];
    longest += kGaps[k] + static_cast<size_t>(m.masks[k].integerPositions);
  }
  if (fit) {
    const size_t at = out.size();
    out.resize(at + longest);
    char* p = out.data() + at;
    p = PutBytes(p, bar);
    p = PutBytes(p, node);
    if (node.size() < m.nodeWidth) {
      std::memset(p, ' ', m.nodeWidth - node.size());
      p += m.nodeWidth - node.size();
    }
    *p++ = ' ';
    p = PutBytes(p, row.time);
    for (size_t k = 0; k < 4; ++k) {
      std::memset(p, ' ', kGaps[k]);
      p = PutFigure(p + kGaps[k], m.masks[k], figures[k]);
    }
    std::memset(p, ' ', 3);
    p += 3;
    p = PutBytes(p, bar);
    *p++ = '\r';
    *p++ = '\n';
    out.resize(static_cast<size_t>(p - out.data()));
    return;
  }
  out += bar;
  out += node;
  if (node.size() < m.nodeWidth) out.append(m.nodeWidth - node.size(), ' ');
  out += ' ';
  out += row.time;
  for (size_t k = 0; k < 4; ++k) {
    out.append(kGaps[k], ' ');
    AppendMasked(out, m.masks[k], figures[k]);
  }
  out.append(3, ' ');
  out += bar;
  out += "\r\n";
}

// The rows of a block into its text; every row starts in column 1, as it
// does in the report.
void FormatBlock(DetailBlock& block, const TextSink& sink, bool wide, const WideColumns& w,
                 const DetailMasks& masks, bool handOn) {
  TextSink& text = block.text;
  text.buffer.clear();
  text.column = 0;
  text.width = sink.width;
  text.consoleFit = sink.consoleFit;
  block.rows.clear();
  block.kept.clear();
  block.count = 0;
  ForEachLine(block, [&](std::string_view line) {
    if (handOn && !block.plain) line = block.kept.emplace_back(line);
    const DetailRecord row = ParseDetailRow(line);
    ++block.count;
    if (handOn) block.rows.push_back(row);
    if (!text.consoleFit) {
      AppendDetailRow(text.buffer, row, masks);
    } else if (wide) {
      WriteWideDetailRow(text, row, w);
    } else {
      FormatDetailRow(text, row);
    }
  });
}

void MeasureBlock(DetailBlock& block) {
  size_t nodeLength = 0;
  FigureRange<int64_t> figures[4];
  ForEachLine(block, [&](std::string_view line) {
    const DetailRecord row = ParseDetailRow(line);
    nodeLength = std::max(nodeLength, TrimmedLength(row.node));
    figures[0].Take(row.bytesOut);
    figures[1].Take(row.cpsOut);
    figures[2].Take(row.bytesIn);
    figures[3].Take(row.cpsIn);
  });
  WideColumns& w = block.measured;
  w = DetailColumns();
  FitText(w, 0, nodeLength, kNodeWidth);
  const NumberMask masks[] = {kMaskBytes, kMaskFour, kMaskBytes, kMaskFour};
  for (size_t k = 0; k < std::size(masks); ++k) figures[k].Fit(w, k + 1, masks[k]);
}

// Puts a block's text behind what the sink holds: a file sink writes it
// straight from the block's buffer.
void PassOnText(TextSink& sink, std::string& text) {
  if (sink.fd < 0 || sink.buffer.size() + text.size() < kFlushAt) {
    sink.buffer += text;
    if (sink.fd >= 0 && sink.buffer.size() >= kFlushAt) FlushSink(sink);
    return;
  }
  FlushSink(sink);
  sink.buffer.swap(text);
  FlushSink(sink);
  sink.buffer.swap(text);
}

WideColumns MeasureDetail(const DetailInput& in, size_t blockBytes) {
  WideColumns w = DetailColumns();
  ForEachBlock(
      in, blockBytes, [](DetailBlock& block) { MeasureBlock(block); },
      [&w](const DetailBlock& block) {
        for (size_t k = 0; k < w.size(); ++k)
          w[k].extra = std::max(w[k].extra, block.measured[k].extra);
      });
  return w;
}

int64_t WriteRows(const DetailInput& in, size_t blockBytes, TextSink& sink, bool wide,
                  const WideColumns& w) {
  const DetailMasks masks = MasksFor(w, wide);
  const bool handOn = static_cast<bool>(run.rows.row);
  int64_t written = 0;
  ForEachBlock(
      in, blockBytes, [&](DetailBlock& block) { FormatBlock(block, sink, wide, w, masks, handOn); },
      [&](DetailBlock& block) {
        PassOnText(sink, block.text.buffer);
        for (const DetailRecord& row : block.rows) HandOnDetail(row);
        written += block.count;
      });
  return written;
}

}  // namespace

void WriteDetailRow(TextSink& sink, std::string_view record) {
  const DetailRecord row = ParseDetailRow(record);
  FormatDetailRow(sink, row);
  HandOnDetail(row);
}

int64_t WriteDetailRows(std::string_view detail, TextSink& sink, size_t blockBytes) {
  DetailInput in;
  in.text = detail;
  in.length = detail.size();
  return WriteRows(in, blockBytes, sink, false, DetailColumns());
}

void WriteMailDetail() {
  TextSink& sink = reportSink;
  if (run.rows.begin) run.rows.begin(Section::kDetail);
  const bool wide = WideLayout();
  WideColumns w = DetailColumns();
  if (wide) {
    const RawFile file(OpenOwnRead(kDetailTemp));
    DetailInput in;
    in.fd = file.fd;
    in.length = static_cast<size_t>(FileLength(file.fd));
    w = MeasureDetail(in, kDetailBlockBytes);
  }
  WriteWideHeading(sink, kDetailHeading, w);
  const RawFile file(OpenOwnRead(kDetailTemp));
  DetailInput in;
  in.fd = file.fd;
  in.length = static_cast<size_t>(FileLength(file.fd));
  const int64_t written = WriteRows(in, kDetailBlockBytes, sink, wide, w);
  if (written == 0) WriteNoRecordsLine(sink);
  WriteSpanningLine(sink, kSectionBottom, TotalExtra(w));
  EndLine(sink);
  if (run.rows.end) run.rows.end(Section::kDetail);
}

}  // namespace tlvx
