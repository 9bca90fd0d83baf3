// Line-by-line reading of mailer logs and the language file.  The file is
// pulled in large chunks and lines are cut in place; a returned line is a
// view into the reader's buffer, valid until the next call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tlvx {

struct LogReader {
  int fd = -1;
  std::string buffer;
  size_t begin = 0;      // start of unread bytes in buffer
  size_t end = 0;        // end of valid bytes in buffer
  int64_t fileLength = 0;
  int64_t consumed = 0;
  bool finished = false;
};

/// Opens `path` for reading; raises a RunFailure when that fails.
void OpenLogReader(LogReader& reader, const std::string& path);
/// Next line without its line end.  Returns 0 while more lines follow and -1
/// with the last line (the line is valid in both cases).
int ReadLogLine(LogReader& reader, std::string_view& line);
void CloseLogReader(LogReader& reader);

}  // namespace tlvx
