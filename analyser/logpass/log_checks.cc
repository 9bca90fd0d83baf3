// The stamps carry no year, so a log that begins in January after one that
// ended in December is taken as the next year's: a start more than half a
// year before the previous end counts as a year's turn, not a wrong order.
#include "analyser/logpass/log_checks.h"

#include "common/diagnostics.h"

namespace tlvx {

namespace {

constexpr int64_t kHalfYear = 183LL * 24 * 3600;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Ignores case and gives 0 for JAN up to 11 for DEC, or -1 for any other text.
int Month(std::string_view name) {
  static constexpr std::string_view kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  for (int i = 0; i < 12; ++i) {
    if (upper == kMonths[i]) return i;
  }
  return -1;
}

std::string Trimmed(std::string_view stamp) {
  const size_t first = stamp.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(stamp.substr(first));
}

}  // namespace

// Counts 31 days to each month, so keys sort as the stamps do within a year, but their differences
// are not exact spans. "14 Mar 18:46:59" gives 2 * 31 + 14 = 76 days, and with 67619 seconds the
// key 6634019. The colons are not tested here, since CheckLogLine takes only stamps that have
// them.
int64_t StampKey(std::string_view s) {
  if (s.size() != 15) return -1;
  if (!(IsDigit(s[0]) || s[0] == ' ') || !IsDigit(s[1]) || s[2] != ' ' || s[6] != ' ') return -1;
  for (int i : {7, 8, 10, 11, 13, 14}) {
    if (!IsDigit(s[i])) return -1;
  }
  const int month = Month(s.substr(3, 3));
  if (month < 0) return -1;
  const int day = (s[0] == ' ' ? 0 : s[0] - '0') * 10 + (s[1] - '0');
  const int64_t seconds = ((s[7] - '0') * 10 + (s[8] - '0')) * 3600 +
                          ((s[10] - '0') * 10 + (s[11] - '0')) * 60 + (s[13] - '0') * 10 +
                          (s[14] - '0');
  return ((month * 31LL + day) * 24 * 3600) + seconds;
}

bool WarnAboutLogContents(const LogCheck& check, std::string_view name, int64_t bytes) {
  // Judged by the bytes, because an empty log still reads as one empty line.
  if (bytes == 0) {
    Diagnose(name, "an empty log: nothing in it to report");
    return true;
  }
  if (check.lines == 1 && check.crInFirstLine) {
    Diagnose(name,
             "its lines end in CR alone, so it reads as one line; convert it first "
             "(tr '\\r' '\\n')");
    return true;
  }
  return false;
}

void CheckLogOrder(LogOrder& order, const LogCheck& check, const std::string& name) {
  const std::string_view first(check.firstStamp, sizeof check.firstStamp);
  const std::string_view last(check.lastStamp, sizeof check.lastStamp);
  // A log without readable stamps leaves `order` alone, so the next log is compared with the last
  // one that had them.
  if (!check.stamped || StampKey(first) < 0 || StampKey(last) < 0) return;
  if (order.any) {
    const int64_t before = StampKey(first) - StampKey(order.lastStamp);
    // At the same time of day, 31 Dec (372 days) to 1 Jan (1 day) gives -371 days, beyond the 183,
    // so nothing is said; 20 Mar to 14 Mar gives -6 days and warns.
    if (before < 0 && before > -kHalfYear) {
      Diagnose(name, "begins (" + Trimmed(first) + ") before " + order.name + " ended (" +
                         Trimmed(order.lastStamp) + "): name rotated logs oldest first");
    }
  }
  order.any = true;
  order.name = name;
  order.lastStamp = std::string(last);
}

}  // namespace tlvx
