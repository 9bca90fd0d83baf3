// The year of every stamp: a log's lines walked back from its anchor, read
// once beforehand (a plain file) or dated from the first line (a stream),
// and the lines that cannot be dated.
#include "analyser/logpass/stamp_dates.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <string>
#include <vector>

#include "analyser/logpass/log_dating.h"
#include "analyser/run/date_window.h"
#include "tests/support/test_support.h"

namespace tlvx {
namespace {

// Dates short lists of stamps without a year and compares the results, as text, with dates written
// out by hand. Each row of the case table goes through Dates as a file whose modification time is
// the anchor, again with that file read in small chunks, and once more as a stream. The other
// tests hold the stamp reader and its packed form against given fields and a plain reading, and
// count kept lines. A LogDating carries its progress from line to line, so each pass begins a new
// one and feeds it the lines in file order.
LocalSeconds At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return LocalSecondsOf(CivilTime{y, mo, d, h, mi, s});
}

// "14 Mar 08:05:12" as a binkd line.
std::string Line(const std::string& stamp) { return "+ " + stamp + " [4711] something"; }

// Each line's date as text: its time, "kept" or "none".
std::vector<std::string> Dates(LogDating& dating, const std::vector<std::string>& stamps) {
  std::vector<std::string> out;
  for (const std::string& s : stamps) {
    LocalSeconds at = 0;
    // An empty stamp stands for a wholly empty line, without the leading "+ ". The test writes its
    // file by the same rule, so the file and the lines dated here match.
    const std::string line = s.empty() ? std::string() : Line(s);
    switch (DateLogLine(dating, line, at)) {
      case LineDate::kDated:
        out.push_back(DateTimeText(at));
        break;
      case LineDate::kKept:
        out.push_back("kept");
        break;
      case LineDate::kUnstamped:
        out.push_back("none");
        break;
    }
  }
  return out;
}

// One row of the table. stamps and dates run in parallel, one date per stamp, and at least one
// date must be a real one, because the test takes the front and back of the dated ones.
struct DatingCase {
  const char* name;
  LocalSeconds anchor;
  std::vector<std::string> stamps;  // "" is a line without a stamp
  std::vector<std::string> dates;   // as the walk back from the anchor gives them
  // False also demands that the stream reports DatedPastAnchor, which the test expects to be the
  // opposite of this flag.
  bool streamAgrees = true;         // dating from the first line gives the same
};

// Going backwards, a stamp that would fall later than the line after it belongs to the year
// before: with 01 Jan in 2027, the 31 Dec above it is in 2026. Stepping back less than a day is
// mere disorder and still gets a date, as 19 Mar 11:00 does 23 hours before 20 Mar 10:00, while 05
// Mar after 20 Mar is kept. In the row of more than a year, the first 10 Jan alone would fit 2027
// as well, so a stream cannot know it is 2026.
const DatingCase kCases[] = {
    {"within one year",
     At(2026, 3, 14, 9),
     {"14 Mar 08:05:12", "", "14 Mar 08:06:00"},
     {"2026-03-14 08:05:12", "none", "2026-03-14 08:06:00"}},
    {"across New Year",
     At(2027, 1, 2),
     {"31 Dec 23:59:58", "01 Jan 00:00:01", "01 Jan 12:00:00"},
     {"2026-12-31 23:59:58", "2027-01-01 00:00:01", "2027-01-01 12:00:00"}},
    {"modified in the next year",
     At(2027, 1, 1, 0, 0, 5),
     {"30 Dec 10:00:00", "31 Dec 23:59:59"},
     {"2026-12-30 10:00:00", "2026-12-31 23:59:59"}},
    {"a last line a little after the modification time",
     At(2026, 12, 31, 23, 59, 0),
     {"31 Dec 23:59:30"},
     {"2026-12-31 23:59:30"}},
    {"29 February of a leap year",
     At(2028, 3, 1),
     {"28 Feb 23:00:00", "29 Feb 01:00:00", "01 Mar 00:00:00"},
     {"2028-02-28 23:00:00", "2028-02-29 01:00:00", "2028-03-01 00:00:00"}},
    {"29 February of a common year",
     At(2027, 3, 1),
     {"28 Feb 23:00:00", "29 Feb 01:00:00", "01 Mar 00:00:00"},
     {"2027-02-28 23:00:00", "kept", "2027-03-01 00:00:00"}},
    {"days that do not exist",
     At(2026, 3, 2),
     {"28 Feb 10:00:00", "30 Feb 10:00:00", "00 Mar 10:00:00", "01 Mar 24:00:00",
      "01 Mar 10:00:00"},
     {"2026-02-28 10:00:00", "kept", "kept", "kept", "2026-03-01 10:00:00"}},
    {"out of order by less than a day, across New Year",
     At(2027, 1, 1, 1),
     {"31 Dec 23:59:59", "01 Jan 00:00:01", "31 Dec 23:59:58", "01 Jan 00:00:02"},
     {"2026-12-31 23:59:59", "2027-01-01 00:00:01", "2026-12-31 23:59:58", "2027-01-01 00:00:02"}},
    {"out of order by less than a day, across a month's end",
     At(2026, 3, 2),
     {"01 Mar 00:00:05", "28 Feb 23:59:58", "01 Mar 00:00:06"},
     {"2026-03-01 00:00:05", "2026-02-28 23:59:58", "2026-03-01 00:00:06"}},
    {"back by more than a day",
     At(2026, 3, 30),
     {"20 Mar 10:00:00", "05 Mar 10:00:00", "19 Mar 11:00:00", "21 Mar 10:00:00"},
     {"2026-03-20 10:00:00", "kept", "2026-03-19 11:00:00", "2026-03-21 10:00:00"}},
    {"a month later than the one after it is a year earlier",
     At(2026, 2, 10),
     {"10 Mar 10:00:00", "10 Feb 09:00:00"},
     {"2025-03-10 10:00:00", "2026-02-10 09:00:00"}},
    {"more than a year in one log",
     At(2027, 1, 20),
     {"10 Jan 10:00:00", "10 Jun 10:00:00", "10 Jan 10:00:00", "20 Jan 10:00:00"},
     {"2026-01-10 10:00:00", "2026-06-10 10:00:00", "2027-01-10 10:00:00", "2027-01-20 10:00:00"},
     false},
    {"unstamped lines first",
     At(2026, 5, 5),
     {"", "04 May 10:00:00"},
     {"none", "2026-05-04 10:00:00"}},
};

TEST(LogDating, WalksBackFromTheModificationTime) {
  for (const DatingCase& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    std::string bytes;
    // The file must hold the very lines that are dated later, since the reading beforehand settles
    // their years from it.
    for (const std::string& s : c.stamps) bytes += (s.empty() ? std::string() : Line(s)) + "\n";
    const std::string path = dir.Write("binkd.log", bytes);
    // The anchor is the file's modification time.
    const time_t mtime = static_cast<time_t>(c.anchor - (LocalSecondsOfTime(0)));
    const timeval times[2] = {{mtime, 0}, {mtime, 0}};
    // This has to come after the file is written, as writing sets the modification time to the
    // present.
    ASSERT_EQ(utimes(path.c_str(), times), 0);
    // Confirms the conversion above: the difference between the two time scales, taken at moment
    // 0, must also hold at the anchor, or the walk would start from another moment.
    ASSERT_EQ(AnchorOfLog(path), c.anchor);
    LogDating dating;
    BeginLogDating(dating, AnchorOfLog(path), path);
    EXPECT_EQ(Dates(dating, c.stamps), c.dates);
    // A last line slightly past the anchor does not count: 23:59:30 against an anchor of 23:59:00
    // still gives false.
    EXPECT_FALSE(DatedPastAnchor(dating));
    // The reading beforehand knows the first and the last dated line,
    // also on workers, in chunks cut at every few bytes.
    std::vector<std::string> dated;
    // Collected in line order, not by time. In the row across a month's end the front is 1 March
    // 00:00:05, although the line after it is dated 28 February.
    for (const std::string& d : c.dates)
      if (d != "kept" && d != "none") dated.push_back(d);
    // A stamped line takes 35 bytes with its newline, so even chunks of 30 cannot hold one whole
    // and lines must be joined across the cuts.
    for (const size_t chunkBytes : {kChunkBytes, size_t{1}, size_t{7}, size_t{30}}) {
      SCOPED_TRACE(chunkBytes);
      LogDating threaded;
      BeginLogDating(threaded, AnchorOfLog(path), path, chunkBytes == kChunkBytes ? 1 : 3,
                     chunkBytes);
      // Stops here on failure, because first and last mean something only when the span is known.
      ASSERT_TRUE(threaded.spanKnown);
      EXPECT_EQ(DateTimeText(threaded.first), dated.front());
      EXPECT_EQ(DateTimeText(threaded.last), dated.back());
      EXPECT_EQ(Dates(threaded, c.stamps), c.dates);
    }

    // A stream of the same lines, anchored at the same moment.
    LogDating stream;
    BeginLogDating(stream, c.anchor, "");
    const std::vector<std::string> streamDates = Dates(stream, c.stamps);
    // Comparing the two truth values makes a disagreement required where the row announces one,
    // not merely allowed.
    EXPECT_EQ(streamDates == c.dates, c.streamAgrees);
    EXPECT_EQ(DatedPastAnchor(stream), !c.streamAgrees);
  }
}

TEST(LogDating, ReadsTheStampOfEveryLogFormat) {
  // An impossible stamp has the right form but no such day, like 31 Jun. A line has no stamp if
  // the month's capitals differ, the seconds are missing or the date stands in other columns.
  const struct {
    const char* line;
    StampShape shape;
    int month, day, hour;
  } cases[] = {
      {"+ 14 Mar 18:46:59 BINK begin, BinkleyTerm", StampShape::kReal, 3, 14, 18},
      {"+ 31 Dec 23:59:59 BINK end", StampShape::kReal, 12, 31, 23},
      {"   1 Dec 00:00:00 [12] x", StampShape::kReal, 12, 1, 0},
      {"? 31 Jun 00:00:00 [12] x", StampShape::kImpossible, 6, 31, 0},
      {"+ 14 MAR 18:46:59 BINK", StampShape::kNone, 0, 0, 0},
      {"+ 14 Mar 18:46", StampShape::kNone, 0, 0, 0},
      {"", StampShape::kNone, 0, 0, 0},
      {"----------  Mon 14 Mar 2026, mailer 2.60", StampShape::kNone, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    LineStamp stamp;
    EXPECT_EQ(ReadLineStamp(c.line, stamp), c.shape);
    // The packed form the pass dates from says the same.
    LineStamp unpacked;
    EXPECT_EQ(UnpackStamp(PackLineStamp(c.line), unpacked), c.shape);
    if (c.shape == StampShape::kNone) continue;
    EXPECT_EQ(stamp.month, c.month);
    EXPECT_EQ(stamp.day, c.day);
    EXPECT_EQ(stamp.hour, c.hour);
    // For an impossible stamp the packed form is held only to its shape; its fields are not
    // compared.
    if (c.shape != StampShape::kReal) continue;
    EXPECT_EQ(unpacked.month, c.month);
    EXPECT_EQ(unpacked.day, c.day);
    EXPECT_EQ(unpacked.hour, c.hour);
  }
}

// The plain reading of columns 3-17, which the pass's word-at-a-time one
// must agree with.
StampShape PlainStamp(const std::string& line, LineStamp& st) {
  // Two leading columns and 15 of stamp make 17, so the indexes below stay within s.
  if (line.size() < 17) return StampShape::kNone;
  const std::string s = line.substr(2, 15);
  // A plain range test also works for bytes above 127, which may be negative as char and must not
  // be passed to isdigit.
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (!((digit(s[0]) || s[0] == ' ') && digit(s[1]) && s[2] == ' ' && s[6] == ' ' && digit(s[7]) &&
        digit(s[8]) && s[9] == ':' && digit(s[10]) && digit(s[11]) && s[12] == ':' &&
        digit(s[13]) && digit(s[14])))
    return StampShape::kNone;
  static const std::string kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
  const size_t month = kMonths.find(s.substr(3, 3));
  // A match must start on a month's first letter: "anF" is found at 1 and refused, while "Mar" at
  // 6 gives 6 / 3 + 1 = 3.
  if (month == std::string::npos || month % 3 != 0) return StampShape::kNone;
  const auto two = [](char a, char b) { return (a - '0') * 10 + (b - '0'); };
  // A blank tens place needs its own branch, since two(' ', '1') would give -159 instead of 1.
  st = LineStamp{static_cast<int>(month / 3 + 1), s[0] == ' ' ? s[1] - '0' : two(s[0], s[1]),
                 two(s[7], s[8]), two(s[10], s[11]), two(s[13], s[14])};
  // The stamp has no year, so a leap year is assumed and 29 Feb passes as real; whether the day
  // exists in the line's year is left to the dating.
  const bool real = st.day >= 1 && st.day <= DaysInMonth(2000, st.month) && st.hour <= 23 &&
                    st.minute <= 59 && st.second <= 59;
  return real ? StampShape::kReal : StampShape::kImpossible;
}

TEST(LogDating, StampReadAsPlainlyOverAwkwardBytes) {
  // Each byte of the stamp's columns and the two before them replaced by
  // every value, and every line shorter than a stamp.
  for (const std::string base :
       {"+ 14 Mar 18:46:59 BINK x", "+  1 Feb 00:00:00 [1] x", "+ 31 Dec 23:59:59",
        "+ 29 Feb 12:00:00 x", "+ 31 Apr 10:00:00 x", "+ 00 Jan 24:60:60 x"}) {
    std::vector<std::string> lines;
    for (size_t size = 0; size < 17; ++size) lines.push_back(base.substr(0, size));
    for (size_t at = 0; at < 17; ++at)
      for (int byte = 0; byte < 256; ++byte) {
        std::string line = base;
        // The length stays the same even for byte 0, which a std::string holds like any other.
        line[at] = static_cast<char>(byte);
        lines.push_back(line);
      }
    // Packed in turn, each line after the base line and after the line
    // before it: the same as packed alone.
    StampPacker inTurn;
    for (const std::string& line : lines) {
      // A new packer for each line keeps the base line as its predecessor, while inTurn meets ever
      // changing ones; a result that depended on the line before would differ from the one packed
      // alone.
      StampPacker afterBase;
      PackNextLineStamp(afterBase, base);
      ASSERT_EQ(PackNextLineStamp(afterBase, line), PackLineStamp(line)) << line;
      ASSERT_EQ(PackNextLineStamp(inTurn, line), PackLineStamp(line)) << line;
    }
    for (const std::string& line : lines) {
      LineStamp quick, plain, unpacked;
      const StampShape shape = PlainStamp(line, plain);
      ASSERT_EQ(ReadLineStamp(line, quick), shape) << line;
      ASSERT_EQ(UnpackStamp(PackLineStamp(line), unpacked), shape) << line;
      if (shape == StampShape::kNone) continue;
      const std::vector<int> fields = {plain.month, plain.day, plain.hour, plain.minute,
                                       plain.second};
      EXPECT_EQ(std::vector<int>({quick.month, quick.day, quick.hour, quick.minute, quick.second}),
                fields)
          << line;
      if (shape != StampShape::kReal) continue;
      EXPECT_EQ(std::vector<int>({unpacked.month, unpacked.day, unpacked.hour, unpacked.minute,
                                  unpacked.second}),
                fields)
          << line;
    }
  }
}

TEST(LogDating, KeptLinesAreCounted) {
  StampDater dater;
  StartDating(dater, 2026);
  LocalSeconds at = 0;
  for (const char* s : {"10 Mar 10:00:00", "30 Feb 10:00:00", "01 Mar 10:00:00", "11 Mar 10:00:00"})
    DateLine(dater, Line(s), at);
  // Both reasons count: 30 Feb does not exist, and 01 Mar lies nine days before the 10 Mar already
  // dated.
  EXPECT_EQ(dater.kept, 2);
  // The step back to 01 Mar did not move the year on, so 11 Mar is still in 2026.
  EXPECT_EQ(DateTimeText(at), "2026-03-11 10:00:00");
}

}  // namespace
}  // namespace tlvx
