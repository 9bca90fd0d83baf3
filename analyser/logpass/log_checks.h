// What one log holds, watched while it is read, for the warnings that say
// why a report came out empty or odd: an empty log, a log whose lines end
// in CR alone, and logs named out of order (a log that begins before the
// one named before it ended: rotated logs named newest first).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tlvx {

/// The first and the last "dd Mmm hh:mm:ss" of a log (columns 3-17) and
/// whether its first line holds a CR before its end.
struct LogCheck {
  int64_t lines = 0;
  bool crInFirstLine = false;
  bool stamped = false;
  char firstStamp[15] = {};
  char lastStamp[15] = {};
};

/// Called for every line of the log; cheap enough for the pass's loop.
inline void CheckLogLine(LogCheck& check, std::string_view line) {
  if (++check.lines == 1 && line.size() > 1 &&
      std::memchr(line.data(), '\r', line.size() - 1) != nullptr)
    check.crInFirstLine = true;
  // The shape of a stamp; the digits are checked when the log has ended.
  if (line.size() < 17 || line[4] != ' ' || line[8] != ' ' || line[11] != ':' || line[14] != ':')
    return;
  if (!check.stamped) {
    std::memcpy(check.firstStamp, line.data() + 2, 15);
    check.stamped = true;
  }
  std::memcpy(check.lastStamp, line.data() + 2, 15);
}

/// Adds what a later piece of the same log holds (its lines checked alike
/// from the piece's first on) to `check`, as if its lines had been checked
/// one after the other.
inline void MergeLogCheck(LogCheck& check, const LogCheck& later) {
  if (later.lines == 0) return;
  if (check.lines == 0) check.crInFirstLine = later.crInFirstLine;
  check.lines += later.lines;
  if (!later.stamped) return;
  if (!check.stamped) std::memcpy(check.firstStamp, later.firstStamp, sizeof check.firstStamp);
  std::memcpy(check.lastStamp, later.lastStamp, sizeof check.lastStamp);
  check.stamped = true;
}

/// The end of the logs read so far: the last stamp of the last log that had one.
struct LogOrder {
  bool any = false;
  std::string name;
  std::string lastStamp;
};

/// The warnings about the log `name` just read (`bytes` long).  True when
/// one was given, so that no guess about its mailer follows.
bool WarnAboutLogContents(const LogCheck& check, std::string_view name, int64_t bytes);
/// Warns when the log `name` begins before the logs before it ended, then
/// makes it the last log of `order`.
void CheckLogOrder(LogOrder& order, const LogCheck& check, const std::string& name);

/// A stamp's place in a year, or -1 when `stamp` (15 bytes) is none.
int64_t StampKey(std::string_view stamp);

}  // namespace tlvx
