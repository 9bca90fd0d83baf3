// The blank trimming: only the blank is trimmed (a tab or a NUL stays), and
// an all-blank text becomes empty.
#include "common/ascii.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tlvx {
namespace {

TEST(Ascii, TrimsBlanksOnlyAtTheEndsAsked) {
  struct Case {
    std::string_view text, leading, trailing, outer;
  };
  const Case cases[] = {
      {"", "", "", ""},
      {"   ", "", "", ""},
      {"1:2/3          ", "1:2/3          ", "1:2/3", "1:2/3"},
      {"  a b  ", "a b  ", "  a b", "a b"},
      {"\ta\t", "\ta\t", "\ta\t", "\ta\t"},
      {std::string_view(" \0 ", 3), std::string_view("\0 ", 2), std::string_view(" \0", 2),
       std::string_view("\0", 1)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimLeadingBlanks(c.text), c.leading) << '"' << c.text << '"';
    EXPECT_EQ(TrimTrailingBlanks(c.text), c.trailing) << '"' << c.text << '"';
    EXPECT_EQ(TrimOuterBlanks(c.text), c.outer) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace tlvx
