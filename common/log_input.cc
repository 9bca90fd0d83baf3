// The first bytes are read before anything else and kept: a stream cannot
// be read twice, so they are handed on first, to the line reader for a
// plain log or to the decoder for a compressed one.  Each format goes
// through its own library (zlib, libbz2, liblzma, libzstd), one stream at
// a time: between streams this file skips zero bytes and wants the next
// stream's magic, so the rule for what may follow a stream is the same for
// all four, and an xz or zstd stream is refused before its dictionary is
// allocated when that would pass kDecoderMemoryLimit.
//
// A damaged compressed log must never look like a short one: every error
// of a decoder, a truncated stream included, raises a failure that names
// the log, and a read error of the file under the decoder keeps its errno.
// A plain log that becomes shorter than what was read of it (logrotate's
// copytruncate) is named in a warning: its last lines may be missing.
#include "common/log_input.h"

#include <bzlib.h>
#include <fcntl.h>
#include <lzma.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "common/diagnostics.h"
#include "common/failure.h"
#include "common/files.h"
#include "common/output_files.h"
#include "common/utilities.h"

namespace tlvx {

enum class Codec { kGzip, kBzip2, kXz, kZstd };

struct LogDecoder {
  Codec codec = Codec::kGzip;
  std::string bytes;  // compressed bytes read, [at, end) not yet decoded
  size_t at = 0;
  size_t end = 0;
  bool fileEnded = false;
  bool inStream = false;  // a stream is begun and not yet ended
  z_stream z{};
  bool zReady = false;
  bz_stream bz{};
  bool bzReady = false;
  lzma_stream xz = LZMA_STREAM_INIT;
  bool xzReady = false;
  ZSTD_DStream* zstd = nullptr;
};

namespace {

constexpr size_t kHeadSize = 10;  // the longest signature below
constexpr size_t kDecoderChunk = 256 * 1024;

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

// A zstd frame, or a skippable frame (which the decoder passes over).
bool IsZstd(std::string_view head) {
  if (StartsWith(head, std::string_view("\x28\xB5\x2F\xFD", 4))) return true;
  return head.size() >= 4 && (static_cast<unsigned char>(head[0]) & 0xF0) == 0x50 &&
         head.substr(1, 3) == std::string_view("\x2A\x4D\x18", 3);
}

// The format whose stream `head` begins, if any.
bool Begins(Codec codec, std::string_view head) {
  switch (codec) {
    case Codec::kGzip:
      return StartsWith(head, std::string_view("\x1F\x8B", 2));
    case Codec::kBzip2:
      return IsBzip2(head);
    case Codec::kXz:
      return StartsWith(head, std::string_view("\xFD\x37\x7A\x58\x5A\x00", 6));
    case Codec::kZstd:
      return StartsWith(head, std::string_view("\x28\xB5\x2F\xFD", 4));
  }
  return false;
}

// The format of `head` ("" when plain).
const char* FormatOf(std::string_view head, Codec& codec) {
  static const struct {
    const char* name;
    Codec codec;
  } kFormats[] = {
      {"gzip", Codec::kGzip}, {"bzip2", Codec::kBzip2}, {"xz", Codec::kXz}, {"zstd", Codec::kZstd}};
  for (const auto& f : kFormats) {
    if (Begins(f.codec, head)) {
      codec = f.codec;
      return f.name;
    }
  }
  return "";
}

// After the last read of a plain file: a file now shorter than what was
// read of it was cut meanwhile (logrotate's copytruncate), and the lines
// written after the cut are not in this run.
void TellIfTruncated(LogInput& in) {
  if (in.stream || in.truncationTold) return;
  struct stat st;
  const off_t at = lseek(in.fd, 0, SEEK_CUR);
  if (at < 0 || fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size >= at) return;
  in.truncationTold = true;
  Diagnose(in.name,
           "warning: the log was cut short while it was read (logrotate's copytruncate?); lines "
           "written after the cut are not in this report");
}

size_t ReadFromFile(LogInput& in, char* into, size_t count) {
  size_t got;
  try {
    got = ReadSome(in.fd, into, count);
  } catch (RunFailure& failure) {
    failure.detail = in.name;
    throw;
  }
  if (got == 0) TellIfTruncated(in);
  return got;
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

[[noreturn]] void RaiseDamaged(const LogInput& in, const char* said) {
  std::string reason = std::string("damaged ") + in.format + " data";
  if (said != nullptr && *said != '\0') reason += std::string(" (") + said + ")";
  RaiseFailure(kDeviceIoError, in.name, std::move(reason));
}

[[noreturn]] void RaiseTooBig(const LogInput& in, uint64_t needed) {
  const char* tool = in.decoder->codec == Codec::kXz ? "xz" : "zstd";
  std::string reason = std::string("the ") + in.format + " data needs ";
  reason += needed > 0 ? std::to_string((needed + (1 << 20) - 1) >> 20) + " MiB" : "more memory";
  reason += " to decompress, more than the " + std::to_string(kDecoderMemoryLimit >> 20) +
            " MiB allowed; decompress it outside and feed it in, as in: " + tool + " -dc " +
            in.name + " | tolvex LOG=-";
  RaiseFailure(kOutOfMemory, in.name, std::move(reason));
}

// Keeps at least `want` bytes ahead unless the file ends first; false when
// fewer are left.
bool Have(LogInput& in, size_t want) {
  LogDecoder& d = *in.decoder;
  while (d.end - d.at < want && !d.fileEnded) {
    if (d.at > 0) {
      d.bytes.erase(0, d.at);
      d.end -= d.at;
      d.at = 0;
      d.bytes.resize(kDecoderChunk + kHeadSize);
    }
    const size_t got = ReadStored(in, d.bytes.data() + d.end, d.bytes.size() - d.end);
    if (got == 0) d.fileEnded = true;
    d.end += got;
  }
  return d.end - d.at >= want;
}

void BeginStream(LogInput& in) {
  LogDecoder& d = *in.decoder;
  switch (d.codec) {
    case Codec::kGzip: {
      // 16 + 15: gzip members only, the largest window.
      const int rc = d.zReady ? inflateReset(&d.z) : inflateInit2(&d.z, 16 + MAX_WBITS);
      if (rc != Z_OK) RaiseFailure(kOutOfMemory, in.name);
      d.zReady = true;
      break;
    }
    case Codec::kBzip2:
      if (d.bzReady) BZ2_bzDecompressEnd(&d.bz);
      d.bz = bz_stream{};
      d.bzReady = BZ2_bzDecompressInit(&d.bz, 0, 0) == BZ_OK;
      if (!d.bzReady) RaiseFailure(kOutOfMemory, in.name);
      break;
    case Codec::kXz:
      if (d.xzReady) lzma_end(&d.xz);
      d.xz = LZMA_STREAM_INIT;
      d.xzReady = lzma_stream_decoder(&d.xz, kDecoderMemoryLimit, 0) == LZMA_OK;
      if (!d.xzReady) RaiseFailure(kOutOfMemory, in.name);
      break;
    case Codec::kZstd: {
      if (d.zstd == nullptr) d.zstd = ZSTD_createDStream();
      if (d.zstd == nullptr) RaiseFailure(kOutOfMemory, in.name);
      ZSTD_DCtx_reset(d.zstd, ZSTD_reset_session_only);
      // 2^27: a frame whose window passes the limit is refused before its
      // window is allocated.
      ZSTD_DCtx_setParameter(d.zstd, ZSTD_d_windowLogMax, 27);
      break;
    }
  }
  d.inStream = true;
}

// The window a zstd frame header asks for (0 when it does not say it in
// its window descriptor): 2^(10 + exponent) and eighths of that.
uint64_t ZstdWindow(std::string_view frame) {
  if (frame.size() < 6 || !Begins(Codec::kZstd, frame)) return 0;
  const unsigned char descriptor = static_cast<unsigned char>(frame[4]);
  if ((descriptor & 0x20) != 0) return 0;  // a single segment: no window descriptor
  const unsigned char window = static_cast<unsigned char>(frame[5]);
  const uint64_t base = uint64_t{1} << (10 + (window >> 3));
  return base + base / 8 * (window & 7);
}

// Decodes from the bytes ahead into `into`; sets `ended` at the end of the
// stream.  Returns the bytes made; `used` gets the bytes taken.
size_t DecodeStep(LogInput& in, char* into, size_t count, size_t& used, bool& ended) {
  LogDecoder& d = *in.decoder;
  const char* from = d.bytes.data() + d.at;
  const size_t ahead = d.end - d.at;
  ended = false;
  switch (d.codec) {
    case Codec::kGzip: {
      d.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(from));
      d.z.avail_in = static_cast<uInt>(ahead);
      d.z.next_out = reinterpret_cast<Bytef*>(into);
      d.z.avail_out = static_cast<uInt>(std::min<size_t>(count, UINT32_MAX));
      const uInt wanted = d.z.avail_out;
      const int rc = inflate(&d.z, Z_NO_FLUSH);
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) RaiseDamaged(in, d.z.msg);
      ended = rc == Z_STREAM_END;
      used = ahead - d.z.avail_in;
      return wanted - d.z.avail_out;
    }
    case Codec::kBzip2: {
      d.bz.next_in = const_cast<char*>(from);
      d.bz.avail_in = static_cast<unsigned>(std::min<size_t>(ahead, UINT32_MAX));
      d.bz.next_out = into;
      d.bz.avail_out = static_cast<unsigned>(std::min<size_t>(count, UINT32_MAX));
      const unsigned wanted = d.bz.avail_out;
      const unsigned given = d.bz.avail_in;
      const int rc = BZ2_bzDecompress(&d.bz);
      if (rc == BZ_MEM_ERROR) RaiseFailure(kOutOfMemory, in.name);
      if (rc != BZ_OK && rc != BZ_STREAM_END) RaiseDamaged(in, "data integrity error");
      ended = rc == BZ_STREAM_END;
      used = given - d.bz.avail_in;
      return wanted - d.bz.avail_out;
    }
    case Codec::kXz: {
      d.xz.next_in = reinterpret_cast<const uint8_t*>(from);
      d.xz.avail_in = ahead;
      d.xz.next_out = reinterpret_cast<uint8_t*>(into);
      d.xz.avail_out = count;
      const lzma_ret rc = lzma_code(&d.xz, d.fileEnded ? LZMA_FINISH : LZMA_RUN);
      if (rc == LZMA_MEMLIMIT_ERROR) RaiseTooBig(in, lzma_memusage(&d.xz));
      if (rc == LZMA_MEM_ERROR) RaiseFailure(kOutOfMemory, in.name);
      if (rc != LZMA_OK && rc != LZMA_STREAM_END && rc != LZMA_BUF_ERROR) {
        RaiseDamaged(in, rc == LZMA_DATA_ERROR     ? "corrupted data"
                         : rc == LZMA_FORMAT_ERROR ? "not xz data"
                                                   : "unsupported options");
      }
      ended = rc == LZMA_STREAM_END;
      used = ahead - d.xz.avail_in;
      return count - d.xz.avail_out;
    }
    case Codec::kZstd: {
      ZSTD_inBuffer source{from, ahead, 0};
      ZSTD_outBuffer target{into, count, 0};
      const size_t rc = ZSTD_decompressStream(d.zstd, &target, &source);
      if (ZSTD_isError(rc)) {
        if (ZSTD_getErrorCode(rc) == ZSTD_error_frameParameter_windowTooLarge) {
          RaiseTooBig(in, ZstdWindow(std::string_view(from, ahead)));
        }
        RaiseDamaged(in, ZSTD_getErrorName(rc));
      }
      ended = rc == 0;
      used = source.pos;
      return target.pos;
    }
  }
  return 0;
}

// The decoded bytes of a compressed log, stream after stream; 0 at its end.
size_t ReadDecoded(LogInput& in, char* into, size_t count) {
  LogDecoder& d = *in.decoder;
  for (;;) {
    if (!d.inStream) {
      // Between streams only zero bytes may stand; at the end of the file
      // the log is complete, anywhere else the next stream must begin.
      for (;;) {
        if (!Have(in, 1)) return 0;
        while (d.at < d.end && d.bytes[d.at] == '\0') ++d.at;
        if (d.at < d.end) break;
      }
      Have(in, kHeadSize);
      if (!Begins(d.codec, std::string_view(d.bytes).substr(d.at, d.end - d.at)) &&
          !(d.codec == Codec::kZstd &&
            IsZstd(std::string_view(d.bytes).substr(d.at, d.end - d.at)))) {
        RaiseDamaged(in, "bytes after its last stream that are neither padding nor a stream");
      }
      BeginStream(in);
    }
    Have(in, 1);
    size_t used = 0;
    bool ended = false;
    const size_t made = DecodeStep(in, into, count, used, ended);
    d.at += used;
    if (ended) d.inStream = false;
    if (made > 0) return made;
    if (!ended && used == 0 && d.at == d.end && d.fileEnded) RaiseDamaged(in, "cut short");
  }
}

void StartDecoder(LogInput& in, Codec codec) {
  in.decoder = new LogDecoder{};
  in.decoder->codec = codec;
  in.decoder->bytes.assign(kDecoderChunk + kHeadSize, '\0');
}

void FreeDecoder(LogDecoder* d) {
  if (d == nullptr) return;
  if (d->zReady) inflateEnd(&d->z);
  if (d->bzReady) BZ2_bzDecompressEnd(&d->bz);
  if (d->xzReady) lzma_end(&d->xz);
  if (d->zstd != nullptr) ZSTD_freeDStream(d->zstd);
  delete d;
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
  Codec codec;
  return FormatOf(firstBytes.substr(0, kHeadSize), codec);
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
  Codec codec;
  in.format = FormatOf(in.head, codec);
  if (IsCompressed(in)) StartDecoder(in, codec);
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
  if (in.decoder != nullptr) return ReadDecoded(in, into, count);
  return ReadStored(in, into, count);
}

void CloseLogInput(LogInput& in) {
  FreeDecoder(in.decoder);
  if (in.ownsFd) CloseFile(in.fd);
  in = LogInput{};
}

}  // namespace tlvx
