// The first bytes are read before anything else and kept: a stream cannot
// be read twice, so they are handed on first, to the line reader for a
// plain log or to the decoder for a compressed one.  gzip goes through
// zlib, which checks each member's CRC and length; bzip2, xz and zstd go
// through libarchive's raw reader (one entry, the whole decompressed
// stream), whose own gzip filter skips that check.  Only the decoder of the
// format found is set up, so nothing else is ever guessed at.
//
// A damaged compressed log must never look like a short one: every error
// of a decoder, a truncated stream included, raises a failure that names
// the log, and a read error of the file under the decoder keeps its errno.
#include "common/log_input.h"

#include <archive.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "common/failure.h"
#include "common/files.h"
#include "common/output_files.h"
#include "common/utilities.h"

namespace tlvx {

namespace {

constexpr size_t kHeadSize = 10;  // the longest signature below
constexpr size_t kDecoderChunk = 256 * 1024;

struct Signature {
  const char* format;
  std::string_view bytes;
  int (*enable)(archive*);
};

bool StartsWith(std::string_view head, std::string_view bytes) {
  return head.substr(0, bytes.size()) == bytes;
}

// bzip2 has only "BZh" and a digit of its own, so the magic of the first
// block (or of the end of an empty stream) must follow.
bool IsBzip2(std::string_view head) {
  if (head.size() < 10 || !StartsWith(head, "BZh") || head[3] < '1' || head[3] > '9') return false;
  const std::string_view block = head.substr(4, 6);
  return block == std::string_view("\x31\x41\x59\x26\x53\x59", 6) ||
         block == std::string_view("\x17\x72\x45\x38\x50\x90", 6);
}

// The format of `head` ("" when plain) and, for libarchive's formats, the
// filter to enable.
const char* FormatOf(std::string_view head, int (*&enable)(archive*)) {
  static const Signature kSignatures[] = {
      {"gzip", std::string_view("\x1F\x8B", 2), nullptr},
      {"xz", std::string_view("\xFD\x37\x7A\x58\x5A\x00", 6), archive_read_support_filter_xz},
      {"zstd", std::string_view("\x28\xB5\x2F\xFD", 4), archive_read_support_filter_zstd},
  };
  for (const Signature& s : kSignatures) {
    if (StartsWith(head, s.bytes)) {
      enable = s.enable;
      return s.format;
    }
  }
  if (IsBzip2(head)) {
    enable = archive_read_support_filter_bzip2;
    return "bzip2";
  }
  return "";
}

size_t ReadFromFile(LogInput& in, char* into, size_t count) {
  try {
    return ReadSome(in.fd, into, count);
  } catch (RunFailure& failure) {
    failure.detail = in.name;
    throw;
  }
}

// The log's bytes as stored: the kept first bytes, then the file.
size_t ReadStored(LogInput& in, char* into, size_t count) {
  if (in.headUsed < in.head.size()) {
    const size_t n = std::min(count, in.head.size() - in.headUsed);
    std::memcpy(into, in.head.data() + in.headUsed, n);
    in.headUsed += n;
    return n;
  }
  return ReadFromFile(in, into, count);
}

[[noreturn]] void RaiseDamaged(LogInput& in, const char* said) {
  std::string reason = std::string("damaged ") + in.format + " data";
  if (said != nullptr && *said != '\0') reason += std::string(" (") + said + ")";
  RaiseFailure(kDeviceIoError, in.name, std::move(reason));
}

void StartInflater(LogInput& in) {
  in.inflater = new z_stream{};
  // 16 + 15: gzip members only, the largest window.
  if (inflateInit2(in.inflater, 16 + MAX_WBITS) != Z_OK) {
    delete in.inflater;
    in.inflater = nullptr;
    RaiseFailure(kOutOfMemory, in.name);
  }
  in.chunk.assign(kDecoderChunk, '\0');
}

// Members follow each other until the file ends; the file may end only
// after a whole member.  zlib checks every member's trailer.
size_t ReadGzip(LogInput& in, char* into, size_t count) {
  z_stream& z = *in.inflater;
  z.next_out = reinterpret_cast<Bytef*>(into);
  z.avail_out = static_cast<uInt>(std::min<size_t>(count, UINT32_MAX));
  const uInt wanted = z.avail_out;
  while (z.avail_out == wanted) {
    if (z.avail_in == 0 && !in.inputEnded) {
      const size_t got = ReadStored(in, in.chunk.data(), in.chunk.size());
      if (got == 0) in.inputEnded = true;
      z.next_in = reinterpret_cast<Bytef*>(in.chunk.data());
      z.avail_in = static_cast<uInt>(got);
    }
    if (in.memberEnded) {
      if (z.avail_in == 0 && in.inputEnded) break;
      if (z.avail_in == 0) continue;
      if (inflateReset(&z) != Z_OK) RaiseDamaged(in, z.msg);
      in.memberEnded = false;
    }
    const int result = inflate(&z, Z_NO_FLUSH);
    if (result == Z_STREAM_END) {
      in.memberEnded = true;
    } else if (result == Z_OK || result == Z_BUF_ERROR) {
      if (z.avail_in == 0 && in.inputEnded && z.avail_out == wanted) RaiseDamaged(in, "cut short");
    } else {
      RaiseDamaged(in, z.msg);
    }
  }
  return wanted - z.avail_out;
}

// libarchive asks for its input here: the kept first bytes, then the file.
la_ssize_t FeedDecoder(archive* a, void* client, const void** buffer) {
  LogInput& in = *static_cast<LogInput*>(client);
  if (in.headUsed < in.head.size()) {
    *buffer = in.head.data() + in.headUsed;
    const size_t left = in.head.size() - in.headUsed;
    in.headUsed = in.head.size();
    return static_cast<la_ssize_t>(left);
  }
  for (;;) {
    const ssize_t got = read(in.fd, in.chunk.data(), in.chunk.size());
    if (got >= 0) {
      *buffer = in.chunk.data();
      return got;
    }
    if (errno == EINTR) continue;
    in.readError = errno;
    archive_set_error(a, errno, "%s", std::strerror(errno));
    return -1;
  }
}

[[noreturn]] void RaiseDecoderFailure(LogInput& in) {
  if (in.readError != 0) RaiseErrno(in.readError, in.name);
  RaiseDamaged(in, in.decoder != nullptr ? archive_error_string(in.decoder) : nullptr);
}

void StartDecoder(LogInput& in, int (*enable)(archive*)) {
  in.decoder = archive_read_new();
  if (in.decoder == nullptr) RaiseFailure(kOutOfMemory, in.name);
  // ARCHIVE_WARN only says an outside program will do the work.
  if (enable(in.decoder) < ARCHIVE_WARN ||
      archive_read_support_format_raw(in.decoder) != ARCHIVE_OK) {
    RaiseFailure(kDeviceUnavailable, in.name,
                 std::string("cannot read ") + in.format + " data here");
  }
  in.chunk.assign(kDecoderChunk, '\0');
  if (archive_read_open(in.decoder, &in, nullptr, FeedDecoder, nullptr) != ARCHIVE_OK) {
    RaiseDecoderFailure(in);
  }
  archive_entry* entry = nullptr;
  if (archive_read_next_header(in.decoder, &entry) != ARCHIVE_OK) RaiseDecoderFailure(in);
}

int OpenStream(const std::string& path) {
  int fd;
  do {
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) RaiseErrno(errno, path);
  return fd;
}

}  // namespace

const char* CompressionOf(std::string_view firstBytes) {
  int (*enable)(archive*) = nullptr;
  return FormatOf(firstBytes.substr(0, kHeadSize), enable);
}

bool IsStreamLog(std::string_view path) {
  if (path == kStandardInputName) return true;
  struct stat st {};
  if (stat(std::string(path).c_str(), &st) != 0) return false;
  return S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode);
}

bool LogExists(std::string_view name) {
  return FileExists(name) || IsStreamLog(name) || IsStreamLog(ResolveUserPath(name));
}

namespace {

void OpenOrRaise(LogInput& in, const std::string& path, InputKind kind) {
  if (kind == InputKind::kCheckedFile) {
    in.name = path;
    in.fd = OpenCheckedRead(path);
    in.ownsFd = true;
  } else if (path == kStandardInputName) {
    in.fd = STDIN_FILENO;
    in.name = "standard input";
    in.stream = true;
  } else {
    in.name = path;
    in.stream = IsStreamLog(path);
    // A FIFO is waited on until its writer opens it, as any reader would.
    in.fd = in.stream ? OpenStream(path) : OpenRawRead(path);
    in.ownsFd = true;
    if (!in.stream) posix_fadvise(in.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  }
  // The first bytes, however the stream hands them out.
  in.head.assign(kHeadSize, '\0');
  size_t have = 0;
  while (have < kHeadSize) {
    const size_t got = ReadFromFile(in, in.head.data() + have, kHeadSize - have);
    if (got == 0) break;
    have += got;
  }
  in.head.resize(have);
  in.headUsed = 0;
  int (*enable)(archive*) = nullptr;
  in.format = FormatOf(in.head, enable);
  if (enable != nullptr) {
    StartDecoder(in, enable);
  } else if (IsCompressed(in)) {
    StartInflater(in);
  }
}

}  // namespace

void OpenLogInput(LogInput& in, const std::string& path, InputKind kind) {
  CloseLogInput(in);
  // A failure leaves nothing open: the callers hold no guard yet.
  try {
    OpenOrRaise(in, path, kind);
  } catch (...) {
    CloseLogInput(in);
    throw;
  }
}

size_t ReadLogInput(LogInput& in, char* into, size_t count) {
  if (in.inflater != nullptr) return ReadGzip(in, into, count);
  if (in.decoder != nullptr) {
    const la_ssize_t got = archive_read_data(in.decoder, into, count);
    if (got < 0) RaiseDecoderFailure(in);
    return static_cast<size_t>(got);
  }
  return ReadStored(in, into, count);
}

void CloseLogInput(LogInput& in) {
  if (in.inflater != nullptr) {
    inflateEnd(in.inflater);
    delete in.inflater;
  }
  if (in.decoder != nullptr) archive_read_free(in.decoder);
  if (in.ownsFd) CloseFile(in.fd);
  in = LogInput{};
}

}  // namespace tlvx
