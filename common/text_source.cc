// TextSource.
//
// The file is read in chunks of kChunk bytes into `buffer`; `pos` is the
// next unread byte, and looking at it without consuming it is the push-back
// that line and field reading need.  Two byte values are handled below every
// reader: NUL is dropped wherever it stands, and Ctrl-Z ends the file for
// good (`endSeen`), as text files written on DOS expect.
//
// Lines end at CR, CR LF or a lone LF, so files written on either system
// read the same.  Fields follow the comma-separated layout of the record
// files: a line end also ends a field, a quoted text runs to its closing
// quote.
#include "common/text_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

#include "common/failure.h"
#include "common/output_files.h"

namespace tlvx {

namespace {

constexpr size_t kChunk = 64 * 1024;
constexpr int kNone = -1;

// The bytes a line's text stops at: the line ends, NUL and Ctrl-Z.
constexpr std::array<bool, 256> kLineStop = [] {
  std::array<bool, 256> stop{};
  for (unsigned char c : {'\r', '\n', '\0', '\x1A'}) stop[c] = true;
  return stop;
}();

// True when `text` holds neither NUL nor Ctrl-Z, so that line reading can
// look for the line ends alone.
bool IsPlain(std::string_view text) {
  return text.find('\0') == std::string_view::npos && text.find('\x1A') == std::string_view::npos;
}

// Makes sure an unread byte is in the buffer; false at the end of the data.
bool Fill(TextSource& s) {
  while (s.pos >= s.buffer.size()) {
    if (s.fileDone || s.fd < 0) return false;
    s.buffer.resize(kChunk);
    s.pos = 0;
    ssize_t got;
    do {
      got = ::read(s.fd, s.buffer.data(), kChunk);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      const int err = errno;
      s.buffer.clear();
      s.fileDone = true;
      RaiseErrno(err, s.path);
    }
    s.buffer.resize(static_cast<size_t>(got));
    s.plain = IsPlain(s.buffer);
    if (got == 0) s.fileDone = true;
  }
  return true;
}

// The next byte without consuming it, or kNone at the end.
int Peek(TextSource& s) {
  for (;;) {
    if (s.endSeen) return kNone;
    if (!Fill(s)) {
      s.endSeen = true;
      return kNone;
    }
    const unsigned char c = static_cast<unsigned char>(s.buffer[s.pos]);
    if (c == 0) {
      ++s.pos;
      continue;
    }
    if (c == 26) {
      s.endSeen = true;
      return kNone;
    }
    return c;
  }
}

void SkipBlanks(TextSource& s) {
  while (Peek(s) == ' ') ++s.pos;
}

// After a field: blanks up to and including a comma, or a line end.
void FinishField(TextSource& s) {
  SkipBlanks(s);
  const int c = Peek(s);
  if (c == ',' || c == '\n') {
    ++s.pos;
  } else if (c == '\r') {
    ++s.pos;
    if (Peek(s) == '\n') ++s.pos;
  }
}

// Collects the text of a numeric field into `text` (cut at its size; no
// number needs more) and returns its length.
size_t ReadNumberText(TextSource& s, char* text, size_t size) {
  int c = Peek(s);
  while (c == ' ' || c == '\n') {
    ++s.pos;
    c = Peek(s);
  }
  if (c == kNone) RaiseFailure(kInputPastEnd, s.path);
  size_t n = 0;
  while (c != kNone && c != ' ' && c != ',' && c != '\r' && c != '\n') {
    if (n + 1 < size) text[n++] = static_cast<char>(c);
    ++s.pos;
    c = Peek(s);
  }
  text[n] = '\0';
  FinishField(s);
  return n;
}

// Length of the leading part of `text` that forms a decimal number:
// sign, digits, point, digits, exponent ("E" or "D", sign, digits).
// `plain` tells whether it is a bare integer.
size_t NumberPrefix(char* text, bool& plain) {
  size_t i = 0;
  if (text[i] == '+' || text[i] == '-') ++i;
  size_t digits = 0;
  while (text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  plain = true;
  if (text[i] == '.') {
    plain = false;
    ++i;
    while (text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return 0;
  const char e = text[i];
  if (e == 'e' || e == 'E' || e == 'd' || e == 'D') {
    size_t j = i + 1;
    if (text[j] == '+' || text[j] == '-') ++j;
    if (text[j] >= '0' && text[j] <= '9') {
      while (text[j] >= '0' && text[j] <= '9') ++j;
      text[i] = 'e';
      plain = false;
      i = j;
    }
  }
  text[i] = '\0';
  return i;
}

double ParseReal(char* text) {
  bool plain = false;
  if (NumberPrefix(text, plain) == 0) return 0;
  return std::strtod(text, nullptr);
}

}  // namespace

void OpenForReading(TextSource& source, const std::string& path) {
  CloseSource(source);
  source.path = path;
  source.fd = OpenCheckedRead(path);
}

void OpenOwnForReading(TextSource& source, const std::string& path) {
  CloseSource(source);
  source.path = path;
  source.fd = OpenOwnRead(path);
}

void OpenMemorySource(TextSource& source, std::string text) {
  CloseSource(source);
  source.buffer = std::move(text);
  source.plain = IsPlain(source.buffer);
  source.fileDone = true;
}

TextSource::~TextSource() {
  if (fd >= 0) ::close(fd);
}

void CloseSource(TextSource& source) {
  // Sources are neither copied nor moved, so a fresh one is made in place.
  std::destroy_at(&source);
  std::construct_at(&source);
}

bool AtEnd(TextSource& source) { return Peek(source) == kNone; }

std::string ReadLine(TextSource& source) {
  std::string line;
  ReadLineInto(source, line);
  return line;
}

void ReadLineInto(TextSource& source, std::string& line) {
  if (Peek(source) == kNone) RaiseFailure(kInputPastEnd, source.path);
  line.clear();
  while (Fill(source) && !source.endSeen) {
    const char* begin = source.buffer.data() + source.pos;
    const char* end = source.buffer.data() + source.buffer.size();
    const char* p = begin;
    if (source.plain) {
      // Only a line end can stop the text: the first CR, unless an LF
      // comes before it.
      const void* cr = std::memchr(begin, '\r', static_cast<size_t>(end - begin));
      const char* limit = cr != nullptr ? static_cast<const char*>(cr) : end;
      const void* lf = std::memchr(begin, '\n', static_cast<size_t>(limit - begin));
      p = lf != nullptr ? static_cast<const char*>(lf) : limit;
    } else {
      while (p < end && !kLineStop[static_cast<unsigned char>(*p)]) ++p;
    }
    line.append(begin, p);
    source.pos += static_cast<size_t>(p - begin);
    if (p == end) continue;
    if (*p == '\0') {
      ++source.pos;
      continue;
    }
    if (*p == '\x1A') {
      source.endSeen = true;
      break;
    }
    ++source.pos;
    if (*p == '\r' && Peek(source) == '\n') ++source.pos;
    break;
  }
}

int64_t ReadIntField(TextSource& source) {
  char text[64];
  ReadNumberText(source, text, sizeof text);
  bool plain = false;
  if (NumberPrefix(text, plain) == 0) return 0;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  if (plain) {
    const long long v = std::strtoll(text, nullptr, 10);
    return static_cast<int64_t>(v);  // strtoll saturates at the int64 limits
  }
  // A real assigned to an integer rounds halves to even, as BASIC did.
  const double v = std::nearbyint(std::strtod(text, nullptr));
  if (v >= 9.2233720368547758e18) return kMax;
  if (v <= -9.2233720368547758e18) return kMin;
  return static_cast<int64_t>(v);
}

double ReadRealField(TextSource& source) {
  char text[64];
  ReadNumberText(source, text, sizeof text);
  return ParseReal(text);
}

std::string ReadTextField(TextSource& source) {
  SkipBlanks(source);
  int c = Peek(source);
  if (c == kNone) RaiseFailure(kInputPastEnd, source.path);
  std::string text;
  if (c == '"') {
    ++source.pos;
    for (c = Peek(source); c != kNone && c != '"'; c = Peek(source)) {
      text += static_cast<char>(c);
      ++source.pos;
    }
    if (c == '"') ++source.pos;
    FinishField(source);
    return text;
  }
  while (c != kNone && c != ',' && c != '\r') {
    text += static_cast<char>(c);
    ++source.pos;
    c = Peek(source);
  }
  if (c == ',') {
    ++source.pos;
  } else if (c == '\r') {
    ++source.pos;
    if (Peek(source) == '\n') ++source.pos;
  }
  return text;
}

std::string ReadTextField(TextSource& source, size_t width) {
  std::string text = ReadTextField(source);
  text.resize(width, ' ');
  return text;
}

}  // namespace tlvx
