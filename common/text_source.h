// TextSource: sequential reading of a text file with a one-byte push-back,
// line by line (ReadLine) or field by field (the Read*Field family) for the
// comma-separated record files.  A source closes its file when it goes
// away, so a failure part-way through a file leaves nothing open.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tlvx {

struct TextSource {
  int fd = -1;  // open file, or -1 for a memory source
  std::string path;
  std::string buffer;     // bytes read and not yet consumed
  size_t pos = 0;         // next byte in buffer
  bool fileDone = false;  // no more bytes in the file itself
  bool endSeen = false;   // Ctrl-Z or end of file reached
  bool plain = false;     // buffer holds no NUL and no Ctrl-Z

  TextSource() = default;
  TextSource(const TextSource&) = delete;
  TextSource& operator=(const TextSource&) = delete;
  /// Closes a file still open.
  ~TextSource();
};

/// Opens `path` for reading (see OpenCheckedRead: a link, a pipe, a second
/// name or another user's file is refused); raises RunFailure 53 when it
/// is missing.
void OpenForReading(TextSource& source, const std::string& path);
/// The same for a file this run made (see OpenOwnRead): nothing that took
/// its place is read.
void OpenOwnForReading(TextSource& source, const std::string& path);
/// Reads from `text` instead of a file.
void OpenMemorySource(TextSource& source, std::string text);
void CloseSource(TextSource& source);

/// True when nothing is left to read (end of file or a Ctrl-Z).
bool AtEnd(TextSource& source);
/// Next line without its line end; raises RunFailure 62 when nothing is left.
std::string ReadLine(TextSource& source);
/// The same into `line`, whose storage is reused: reading a file line by
/// line this way allocates only when a line is longer than any before it.
void ReadLineInto(TextSource& source, std::string& line);

/// Comma-separated fields; each raises RunFailure 62 past the end.
int64_t ReadIntField(TextSource& source);
double ReadRealField(TextSource& source);
std::string ReadTextField(TextSource& source);
/// A text field cut or blank-padded to `width`.
std::string ReadTextField(TextSource& source, size_t width);

}  // namespace tlvx
