// The transfer lines of binkd ("sending", "sent:", "rcvd:") must give the
// parts the plain reading gives: the line cut at its last " (", the figures
// between ", ", the announced path before its last " as ".  Held against that
// reading, written out here, over lines of awkward shapes.
#include "analyser/logpass/binkd_parse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "analyser/logpass/numeric_value.h"

namespace tlvx {
namespace {

using std::string_view;
constexpr size_t kNpos = string_view::npos;

// An empty text is refused here, so a figure missing between two separators fails like one with a
// sign, a blank or a letter in it.
bool Digits(string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == kNpos;
}

// What the plain reading finds in one line. The readers return it with the kind still kNone at the
// first part that does not fit, so the other fields mean something only once the kind is set. The
// name and address are views into the text that was read, so that text must outlive them.
struct Plain {
  BinkdKind kind = BinkdKind::kNone;
  string_view name, address;
  int64_t size = 0, cps = 0;
  uint64_t pathHash = 0;
  bool mail = false;
};

// The node text: up to the first "@" or blank, a point ".0" dropped.
string_view PlainNode(string_view address) {
  // Without "@" or blank the search gives npos and the whole text stays. An address that begins
  // with a blank, as after a doubled blank behind the comma, gives an empty node.
  address = address.substr(0, address.find_first_of("@ "));
  // This has to follow the cut at "@": "2:5530/989.0@fidonet" ends in ".0" only once the domain is
  // gone, and then becomes "2:5530/989".
  if (address.ends_with(".0")) address.remove_suffix(2);
  return address;
}

// A mail name: the extension after the last "." starts with a day's two
// letters or one of the packets' and bundles' (either case).
bool PlainMail(string_view name) {
  const size_t dot = name.rfind('.');
  // Two characters must follow the dot. In "x.O" the dot is at 1 and 1 + 3 exceeds the length 3,
  // so it is no mail.
  if (dot == kNpos || dot + 3 > name.size()) return false;
  std::string two(name.substr(dot + 1, 2));
  // The cast to unsigned char matters because toupper is undefined for negative values, and the
  // tests below put bytes above 127 into names.
  for (char& c : two) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* mail :
       {"MO", "TU", "WE", "TH", "FR", "SA", "SU", "OU", "PK", "CU", "HU", "DU", "IU"})
    if (two == mail) return true;
  return false;
}

// Reads the text after "sent: " or "rcvd: ". From "a.pkt (7, 3 CPS, 1:2/3)" it takes the field
// "a.pkt", the size "7", the rate "3 CPS" and the address "1:2/3".
Plain PlainTransfer(string_view rest, bool sent) {
  Plain p;
  if (rest.empty() || rest.back() != ')') return p;
  // The last " (" is taken because a name may hold one too: "a (b) c.pkt (1, 1 CPS, 1:1/1)" keeps
  // "a (b) c.pkt" whole.
  const size_t open = rest.rfind(" (");
  if (open == kNpos || open == 0) return p;
  const string_view field = rest.substr(0, open);
  // The 3 stands for the blank, the "(" and the closing ")". It cannot run below zero, since the
  // text is known to end in ")" and not in the "(" just found.
  const string_view inner = rest.substr(open + 2, rest.size() - open - 3);
  const size_t first = inner.find(", ");
  if (first == kNpos) return p;
  const size_t second = inner.find(", ", first + 2);
  // Exactly two separators are allowed, so "x (1, 2 CPS, 3, 4)" is refused rather than read with a
  // longer address.
  if (second == kNpos || inner.find(", ", second + 2) != kNpos) return p;
  const string_view size = inner.substr(0, first);
  string_view rate = inner.substr(first + 2, second - first - 2);
  const string_view address = inner.substr(second + 2);
  if (!Digits(size) || address.empty() || !rate.ends_with(" CPS")) return p;
  rate.remove_suffix(4);
  const size_t point = rate.find('.');
  // With a point, both sides need figures: ".5" and "5." are refused, and so is a second point,
  // which is left in the right part.
  if (point == kNpos ? !Digits(rate)
                     : !Digits(rate.substr(0, point)) || !Digits(rate.substr(point + 1)))
    return p;
  p.kind = sent ? BinkdKind::kSent : BinkdKind::kReceived;
  p.address = PlainNode(address);
  // Seventeen figures fit into 64 bits, so stoll cannot throw however long the size is. A number
  // of 17 or more figures without a leading zero is at least 10^16, above 2^53, so cutting it does
  // not change the capped result.
  p.size = std::min<int64_t>(std::stoll(std::string(size.substr(0, 17))), int64_t{1} << 53);
  p.cps = RoundToInteger(NumericValue(rate));
  if (sent) {
    // The hash covers the whole path, while the name is only the part behind the last slash of
    // either kind: "/a/b\c/d" gives "d".
    p.pathHash = SendPathHash(field);
    const size_t slash = field.find_last_of("/\\");
    p.name = slash == kNpos ? field : field.substr(slash + 1);
  } else {
    p.name = field;
  }
  p.mail = PlainMail(p.name);
  return p;
}

// Reads the text after "sending ". "/files/a as b as c.zip (12)" is cut at the last " as ", which
// leaves "/files/a as b" as the path to hash.
Plain PlainAnnounce(string_view rest) {
  Plain p;
  if (rest.empty() || rest.back() != ')') return p;
  const size_t open = rest.rfind(" (");
  if (open == kNpos || !Digits(rest.substr(open + 2, rest.size() - open - 3))) return p;
  const string_view head = rest.substr(0, open);
  const size_t as = head.rfind(" as ");
  // Both the path and the name after " as " must be non-empty. "/files/a as  (12)" has nothing
  // left behind " as " and is refused.
  if (as == kNpos || as == 0 || as + 4 >= head.size()) return p;
  p.kind = BinkdKind::kAnnounce;
  p.pathHash = SendPathHash(head.substr(0, as));
  return p;
}

void ExpectPlainTransfer(const std::string& rest, bool sent) {
  const std::string line =
      std::string("+ 01 Jan 07:00:13 [3012] ") + (sent ? "sent: " : "rcvd: ") + rest;
  LineEvent event;
  event.SetLine(line);
  ParseBinkdEvent(line, event);
  // Even a line whose parts cannot be read must count as an event; only its kind stays kNone.
  ASSERT_TRUE(event.event) << line;
  // The stamp and pid take 25 characters and "sent: " or "rcvd: " 6 more, so the rest begins at
  // 31.
  const Plain plain = PlainTransfer(string_view(line).substr(31), sent);
  const BinkdParts& b = event.binkd;
  ASSERT_EQ(b.kind, plain.kind) << line;
  if (plain.kind == BinkdKind::kNone) return;
  EXPECT_EQ(TextOf(line, b.name), plain.name) << line;
  EXPECT_EQ(TextOf(line, b.address), plain.address) << line;
  EXPECT_EQ(b.size, plain.size) << line;
  EXPECT_EQ(b.cps, plain.cps) << line;
  if (sent) {
    EXPECT_EQ(b.pathHash, plain.pathHash) << line;
    EXPECT_EQ(b.mail, plain.mail) << line;
  } else if (!b.escaped) {
    EXPECT_EQ(b.mail, plain.mail) << line;
  }
}

TEST(BinkdParse, TransferLinesGiveThePlainReading) {
  const std::vector<std::string> rests = {
      "/var/spool/ftn/outb/f0f3a9a5.out (230533, 1234.56 CPS, 3:2698/962@fidonet)",
      "8ab07dec.pkt (190184, 190184.00 CPS, 3:2698/962@fidonet)",
      "a (b) c.pkt (1, 1 CPS, 1:1/1)",
      "a (b), c.pkt (1, 1.5 CPS, 1:1/1.0)",
      "x (1, 2 CPS, 3, 4)",
      "x (1, 2 CPS,  1:1/1)",
      "x (1,  2 CPS, 1:1/1)",
      "x (1, 2.CPS, 1:1/1)",
      "x (1, .5 CPS, 1:1/1)",
      "x (1, 5. CPS, 1:1/1)",
      "x (1, 2 CPS, )",
      "x (, 2 CPS, 1:1/1)",
      "x(1, 2 CPS, 1:1/1)",
      " (1, 2 CPS, 1:1/1)",
      "x  (1, 2 CPS, 1:1/1)",
      "x (1, 2 CPS, 1:1/1",
      "x (1, 2 CPS, 1:1/1) ",
      "C:\\OUT\\a.pkt (12, 3.25 CPS, 2:1/2@net)",
      "/a/b\\c/d (12, 3 CPS, 2:1/2)",
      "(",
      ")",
      " ()",
      "x (1, 2 CPS, 1:1/1)(",
      "x (1, 2 CPS, 1:(1/1)",
      "x (1,2 CPS, 1:1/1)",
      "x (1, 2 CPS,, 1:1/1)",
  };
  for (const std::string& rest : rests)
    for (bool sent : {true, false}) ExpectPlainTransfer(rest, sent);
}

// The usual lines are read on a shorter way than the cuts: with every byte
// at every place of their figures and name, and cut at every length, that
// way must give the plain reading too.
TEST(BinkdParse, UsualTransfersWithEveryByteAtEveryPlace) {
  const std::vector<std::string> usual = {
      "/var/spool/ftn/outb/c3eb9f6a.tu0 (462366, 462366.00 CPS, 2:5530/989.0@fidonet)",
      "a.pkt (7, 3 CPS, 1:2/3)",
      "C:\\OUT\\a.Mo1 (123456789012345, 12345678901234.5 CPS, 2:1/2 x)",
      "b.su0 (1234567890123456, 123456789012345678 CPS, 2:1/2)",
      "b.su0 (12345678, 1.234567890123456789 CPS, 2:1/2)",
  };
  for (const std::string& rest : usual) {
    for (bool sent : {true, false}) {
      for (size_t cut = 0; cut <= rest.size(); ++cut)
        ExpectPlainTransfer(rest.substr(0, cut), sent);
      // Separators, brackets and the address are replaced as well as figures, so a changed byte
      // may turn the line into another valid reading or into none; the plain reading decides
      // which.
      for (size_t at = 0; at < rest.size(); ++at) {
        for (int byte = 0; byte < 256; ++byte) {
          std::string changed = rest;
          changed[at] = static_cast<char>(byte);
          ExpectPlainTransfer(changed, sent);
        }
      }
    }
  }
}

TEST(BinkdParse, AnnouncementsGiveThePlainReading) {
  const std::vector<std::string> rests = {
      "/var/spool/ftn/outb/f0f3a9a5.out as d598642b.pkt (230533)",
      "/files/a as b as c.zip (12)",
      "/files/a as  (12)",
      "/files/a as b (12) (13)",
      "/files/a as b (1x)",
      "/files/a as b ()",
      " as b (12)",
      "as b (12)",
      "a as b(12)",
      "/a (b) as c (12)",
      "/a as b (1x(2)",
      "/a as b (12) ",
      "/a  as  b (12)",
      "x",
  };
  for (const std::string& rest : rests) {
    const std::string line = "+ 01 Jan 07:02:14 [3012] sending " + rest;
    LineEvent event;
    event.SetLine(line);
    ParseBinkdEvent(line, event);
    ASSERT_TRUE(event.event) << line;
    // "sending " is 8 characters after the 25 of stamp and pid, hence 33.
    const Plain plain = PlainAnnounce(string_view(line).substr(33));
    ASSERT_EQ(event.binkd.kind, plain.kind) << line;
    if (plain.kind == BinkdKind::kAnnounce) {
      EXPECT_EQ(event.binkd.pathHash, plain.pathHash) << line;
    }
  }
}

TEST(BinkdParse, EqualPathsHashEqualAndNearPathsApart) {
  // The two paths with a NUL inside are built with their length; otherwise both would end at the
  // NUL and equal the "a" already in the list.
  const std::vector<std::string> paths = {"",
                                          "a",
                                          "a/",
                                          "/outb/13eb000a.out",
                                          "/outb/13eb000b.out",
                                          "/outb/13eb000a.ou",
                                          "/outb/13eb000a.out ",
                                          std::string("a\0b", 3),
                                          std::string("a\0c", 3),
                                          "12345678",
                                          "123456789",
                                          "1234567"};
  for (size_t i = 0; i < paths.size(); ++i) {
    // The second argument is a copy at another address, so the hash must depend on the bytes
    // alone.
    EXPECT_EQ(SendPathHash(paths[i]), SendPathHash(std::string(paths[i])));
    for (size_t j = i + 1; j < paths.size(); ++j)
      EXPECT_NE(SendPathHash(paths[i]), SendPathHash(paths[j])) << i << " " << j;
  }
}

}  // namespace
}  // namespace tlvx
