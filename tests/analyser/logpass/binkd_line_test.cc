// A binkd line's layout, checked a word at a time: the check takes exactly
// the lines that a reading byte by byte takes, whatever byte stands at any
// place of the prefix, and gives the same parts.
#include "analyser/logpass/binkd_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/ascii.h"

namespace tlvx {
namespace {

// The layout read byte by byte.
bool PlainRead(std::string_view line, BinkdLine& out) {
  static constexpr char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  if (line.size() < 22) return false;
  const char* p = line.data();
  const std::string_view mark = "!?+- ";
  if (mark.find(p[0]) == std::string_view::npos || p[1] != ' ') return false;
  for (int i : {2, 3, 9, 10, 12, 13, 15, 16})
    if (!IsDigit(p[i])) return false;
  if (p[4] != ' ' || p[8] != ' ' || p[11] != ':' || p[14] != ':' || p[17] != ' ' || p[18] != '[')
    return false;
  bool month = false;
  for (int m = 0; m < 12; ++m) month = month || std::memcmp(p + 5, kMonths + 3 * m, 3) == 0;
  if (!month) return false;
  size_t i = 19;
  uint64_t pid = 0;
  while (i < line.size() && IsDigit(p[i]) && i - 18 <= 18) pid = pid * 10 + (p[i++] - '0');
  if (i == 19 || i + 1 >= line.size() || p[i] != ']' || p[i + 1] != ' ') return false;
  out = BinkdLine{p[0], line.substr(2, 15), line.substr(9, 8), pid, line.substr(i + 2)};
  return true;
}

void ExpectSameReading(const std::string& line) {
  BinkdLine fast, plain;
  const bool taken = ReadBinkdLine(line, fast);
  ASSERT_EQ(taken, PlainRead(line, plain)) << line;
  if (!taken) return;
  EXPECT_EQ(fast.mark, plain.mark) << line;
  EXPECT_EQ(fast.stamp, plain.stamp) << line;
  EXPECT_EQ(fast.timeOfDay, plain.timeOfDay) << line;
  EXPECT_EQ(fast.pid, plain.pid) << line;
  EXPECT_EQ(fast.message, plain.message) << line;
}

TEST(ReadBinkdLine, TakesWhatTheLayoutReadByteByByteTakes) {
  const std::vector<std::string> lines = {
      "+ 14 Mar 08:05:12 [20417] call to 2:5099/10@fidonet",
      "  01 Jan 00:00:00 [1] ",
      "? 31 Dec 23:59:59 [123456789012345678] x",
      "- 09 Sep 19:99:60 [0] m",
      "! 28 Feb 12:34:56 [1234567890123456789] too long a pid",
      "+ 28 Feb 12:34:56 [98765432] eight digits",
      "+ 28 Feb 12:34:56 [9876543] seven digits, and the line goes on",
      "+ 28 Feb 12:34:56 [907] ",
      "+ 28 Feb 12:34:56 [] no pid at all, a long line",
      "+ 28 Feb 12:34:56 [999999999999999999] the largest pid",
  };
  // Bytes that stand for each kind a position may need, and the ones next
  // to them in the code table.
  static constexpr char kBytes[] = "09/:;[]\\ \t+-?!AJzaDecNov\x7f\x80\xb0\xff";
  const std::string bytes = std::string(kBytes, sizeof kBytes - 1) + '\0';
  for (const std::string& line : lines) {
    ExpectSameReading(line);
    for (size_t size = 0; size < line.size(); ++size) ExpectSameReading(line.substr(0, size));
    for (size_t at = 0; at < std::min<size_t>(line.size(), 42); ++at) {
      for (char b : bytes) {
        std::string changed = line;
        changed[at] = b;
        ExpectSameReading(changed);
      }
    }
  }
  // Pids of every width, each digit in every place, up to one digit too many.
  for (size_t width = 1; width <= 20; ++width) {
    for (char d : std::string("0123456789")) {
      std::string pid(width, d);
      pid[0] = d == '0' ? '1' : d;
      ExpectSameReading("+ 14 Mar 08:05:12 [" + pid + "] x");
      ExpectSameReading("+ 14 Mar 08:05:12 [" + pid + "9876543210] " + pid);
    }
  }
  for (std::string month : {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct",
                            "Nov", "Dec", "jan", "JAN", "Jam", "Dez", "Mai", "Okt"})
    ExpectSameReading("+ 14 " + month + " 08:05:12 [20417] call to 2:5099/10@fidonet");
}

}  // namespace
}  // namespace tlvx
