// TextSink.
//
// A sink appends to its `buffer`.  A memory sink keeps everything there; a
// file sink writes the buffer out with write(2) whenever it passes
// kFlushSize, so a report of any length needs only one buffer.  The column
// is updated from the bytes themselves, which keeps escape sequences and
// embedded CRs right without the callers' help.  A failed write raises at
// once with the failure number of its errno and drops the buffer; the sink
// is then abandoned, by the error handler or by its destructor, neither of
// which may raise again.
#include "common/text_sink.h"

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include "common/failure.h"
#include "common/number_format.h"
#include "common/output_files.h"

namespace tlvx {

namespace {

constexpr size_t kFlushSize = 256 * 1024;

// Printable bytes (32 and up) in a piece; counted in one pass the compiler
// can widen.
size_t CountPrintable(const unsigned char* bytes, size_t size) {
  size_t count = 0;
  for (size_t i = 0; i < size; ++i) count += bytes[i] >= 32;
  return count;
}

// Only the bytes after the last CR decide the column: the CR resets it, and
// the other control bytes leave it.
// An empty piece moves nothing (and may hold no pointer for memrchr).
void Advance(TextSink& sink, std::string_view bytes) {
  if (bytes.empty()) return;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* cr = static_cast<const unsigned char*>(memrchr(data, '\r', bytes.size()));
  if (cr != nullptr) {
    const size_t after = bytes.size() - static_cast<size_t>(cr + 1 - data);
    sink.column = static_cast<unsigned>(CountPrintable(cr + 1, after) & 255u);
  } else {
    sink.column = static_cast<unsigned>((sink.column + CountPrintable(data, bytes.size())) & 255u);
  }
}

// An output is put on disk before it is put in place; its writing back is
// started every kWriteBackStep bytes, so that the sync at its close has
// little left to wait for.
constexpr int64_t kWriteBackStep = int64_t{8} << 20;

void StartWriteBack(TextSink& sink) {
  if (sink.syncOnClose && sink.written - sink.writingBack >= kWriteBackStep) {
    // Only a request: whatever goes wrong shows at the sync.
    ::sync_file_range(sink.fd, sink.writingBack, sink.written - sink.writingBack,
                      SYNC_FILE_RANGE_WRITE);
    sink.writingBack = sink.written;
  }
}

// Writes `data[0, size)` to the sink's file; returns the errno of a failed
// write, or 0.
int WriteAll(TextSink& sink, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t done = ::write(sink.fd, data, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A regular file that accepts nothing is full.
    if (done == 0) return ENOSPC;
    data += done;
    size -= static_cast<size_t>(done);
    sink.written += done;
  }
  StartWriteBack(sink);
  return 0;
}

// Writes the buffer out and empties it, whether or not that succeeds;
// returns the errno of a failed write, or 0.
int WriteBuffer(TextSink& sink) {
  const int err = WriteAll(sink, sink.buffer.data(), sink.buffer.size());
  sink.buffer.clear();
  return err;
}

void MaybeFlush(TextSink& sink) {
  if (sink.fd >= 0 && sink.buffer.size() >= kFlushSize) FlushSink(sink);
}

// Console fit rule: a piece that would run past the line's end starts a
// new line, unless the cursor is at its start already.
void FitConsole(TextSink& sink, size_t length) {
  if (sink.consoleFit && sink.column != 0 &&
      sink.column + length > static_cast<size_t>(sink.width)) {
    EndLine(sink);
  }
}

// Numbers contain printable bytes only, so the column just moves on.
void AppendPrintable(TextSink& sink, size_t before) {
  sink.column = static_cast<unsigned>((sink.column + (sink.buffer.size() - before)) & 255u);
  MaybeFlush(sink);
}

template <typename Format>
void WriteFormatted(TextSink& sink, Format format) {
  if (sink.consoleFit) {
    std::string piece;
    format(piece);
    WriteText(sink, piece);
    return;
  }
  const size_t before = sink.buffer.size();
  format(sink.buffer);
  AppendPrintable(sink, before);
}

// Sinks are neither copied nor moved, so a fresh one is made in place.
void Renew(TextSink& sink) {
  std::destroy_at(&sink);
  std::construct_at(&sink);
}

}  // namespace

TextSink::~TextSink() { AbandonSink(*this); }

namespace {

void OpenFresh(TextSink& sink, const std::string& path, mode_t mode) {
  Renew(sink);
  sink.path = path;
  sink.fd = CreateFreshFile(path, mode);
  sink.buffer.reserve(kFlushSize + 1024);
}

}  // namespace

void OpenForWriting(TextSink& sink, const std::string& path) { OpenFresh(sink, path, 0600); }

void AdoptForWriting(TextSink& sink, int fd, const std::string& path) {
  Renew(sink);
  sink.path = path;
  sink.fd = fd;
  sink.buffer.reserve(kFlushSize + 1024);
}

void OpenOutputForWriting(TextSink& sink, const std::string& finalName, Staging how) {
  Renew(sink);
  std::string staging;
  sink.fd = CreateStagedOutput(finalName, how, staging);
  sink.path = std::move(staging);
  sink.buffer.reserve(kFlushSize + 1024);
  sink.syncOnClose = true;
}

void OpenMemorySink(TextSink& sink, bool console) {
  Renew(sink);
  sink.consoleFit = console;
  sink.width = console ? 80 : 255;
}

bool OpenUnnamedForWriting(TextSink& sink, const std::string& directory, const std::string& path) {
  const int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  AdoptForWriting(sink, fd, path);
  return true;
}

namespace {

// Copies `size` bytes from the start of `in` to the end of `sink`'s file,
// in the kernel where it can; returns the errno of a failure, or 0.
int CopyFileBytes(TextSink& sink, int in, int64_t size) {
  off64_t at = 0;
  bool inKernel = true;
  std::string block;
  while (at < size) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(size - at, int64_t{1} << 30));
    if (inKernel) {
      const ssize_t done = ::copy_file_range(in, &at, sink.fd, nullptr, want, 0);
      if (done > 0) {
        sink.written += done;
        continue;
      }
      if (done < 0 && errno == EINTR) continue;
      // Another file system, an old kernel, or a file that ended early:
      // the bytes go through memory instead.
      if (done < 0 && errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP &&
          errno != EBADF)
        return errno;
      inKernel = false;
      block.resize(kFlushSize);
    }
    const ssize_t got = ::pread(in, block.data(), std::min(want, block.size()), at);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) return EIO;  // the file is shorter than what was written to it
    at += got;
    if (const int err = WriteAll(sink, block.data(), static_cast<size_t>(got)); err != 0)
      return err;
  }
  return 0;
}

}  // namespace

void AppendSinkFile(TextSink& sink, TextSink& from) {
  FlushSink(from);
  FlushSink(sink);
  if (const int err = CopyFileBytes(sink, from.fd, from.written); err != 0)
    RaiseErrno(err, sink.path);
  StartWriteBack(sink);
  sink.column = from.column;
}

void WriteText(TextSink& sink, std::string_view text) {
  FitConsole(sink, text.size());
  if (sink.fd >= 0 && text.size() >= kFlushSize) {
    // A large piece goes to the file as it is, behind what is buffered.
    FlushSink(sink);
    const int err = WriteAll(sink, text.data(), text.size());
    if (err != 0) RaiseErrno(err, sink.path);
    Advance(sink, text);
    return;
  }
  sink.buffer.append(text);
  Advance(sink, text);
  MaybeFlush(sink);
}

void WriteByte(TextSink& sink, char byte) {
  sink.buffer += byte;
  const unsigned char b = static_cast<unsigned char>(byte);
  if (b >= 32) {
    sink.column = (sink.column + 1) & 255u;
  } else if (b == 13) {
    sink.column = 0;
  }
  MaybeFlush(sink);
}

void EndLine(TextSink& sink) {
  sink.buffer += "\r\n";
  sink.column = 0;
  MaybeFlush(sink);
}

void WriteLine(TextSink& sink, std::string_view text) {
  WriteText(sink, text);
  EndLine(sink);
}

void WriteNumber(TextSink& sink, int64_t value) {
  WriteFormatted(sink, [&](std::string& out) { AppendNumber(out, value); });
}

void WriteNumber(TextSink& sink, float value) {
  WriteFormatted(sink, [&](std::string& out) { AppendNumber(out, value); });
}

void WriteMasked(TextSink& sink, std::string_view mask, int64_t value) {
  WriteFormatted(sink, [&](std::string& out) { AppendMasked(out, mask, value); });
}

void WriteMasked(TextSink& sink, std::string_view mask, float value) {
  WriteFormatted(sink, [&](std::string& out) { AppendMasked(out, mask, value); });
}

void WriteMasked(TextSink& sink, std::string_view mask, double value) {
  WriteFormatted(sink, [&](std::string& out) { AppendMasked(out, mask, value); });
}

void WriteMasked(TextSink& sink, const NumberMask& mask, int64_t value) {
  WriteFormatted(sink, [&](std::string& out) { AppendMasked(out, mask, value); });
}

void WriteMasked(TextSink& sink, const NumberMask& mask, float value) {
  WriteFormatted(sink, [&](std::string& out) { AppendMasked(out, mask, value); });
}

void WriteMasked(TextSink& sink, const NumberMask& mask, double value) {
  WriteFormatted(sink, [&](std::string& out) { AppendMasked(out, mask, value); });
}

void TabTo(TextSink& sink, int n) {
  int target = n - 1 < 0 ? 0 : n - 1;
  target %= sink.width;
  if (static_cast<int>(sink.column) > target) EndLine(sink);
  const int blanks = target - static_cast<int>(sink.column);
  if (blanks > 0) {
    sink.buffer.append(static_cast<size_t>(blanks), ' ');
    sink.column += static_cast<unsigned>(blanks);
    MaybeFlush(sink);
  }
}

void Spaces(TextSink& sink, int n) {
  if (n <= 0) return;
  const int blanks = n % sink.width;
  sink.buffer.append(static_cast<size_t>(blanks), ' ');
  sink.column = (sink.column + static_cast<unsigned>(blanks)) & 255u;
  MaybeFlush(sink);
}

void FlushSink(TextSink& sink) {
  if (sink.fd < 0 || sink.buffer.empty()) return;
  const int err = WriteBuffer(sink);
  if (err != 0) RaiseErrno(err, sink.path);
}

void CloseSink(TextSink& sink) {
  if (sink.fd < 0) return;
  int writeErr = WriteBuffer(sink);
  // An output is on disk before it can be put in place.
  if (writeErr == 0 && sink.syncOnClose && ::fsync(sink.fd) != 0 && errno != EINVAL)
    writeErr = errno;
  const int fd = std::exchange(sink.fd, -1);
  const int closeErr = ::close(fd) != 0 && errno != EINTR ? errno : 0;
  // The first failure is the one to report.
  if (writeErr != 0) RaiseErrno(writeErr, sink.path);
  if (closeErr != 0) RaiseErrno(closeErr, sink.path);
}

void AbandonSink(TextSink& sink) {
  if (sink.fd < 0) return;
  ::close(sink.fd);
  sink.fd = -1;
  sink.buffer.clear();
}

}  // namespace tlvx
