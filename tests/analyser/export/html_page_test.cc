// The page's texts and figures: code page 437 to UTF-8 with HTML's special
// characters escaped, and numbers as the report writes them but never cut
// to the overflow mark of a narrow mask.
#include "analyser/export/html_page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tlvx {
namespace {

TEST(HtmlPage, TextsAreEscapedUtf8WithoutTheirPadding) {
  struct TextCase {
    std::string cp437;
    std::string html;
  };
  const TextCase cases[] = {
      {"1:3624/1       ", "1:3624/1"},
      {"<b>&\"'", "&lt;b&gt;&amp;&quot;&#39;"},
      {"Caf\x82 \xB3", "Caf\xC3\xA9 \xE2\x94\x82"},
      {"a\x01", "a\xE2\x98\xBA"},  // a control byte from a damaged log shows as its glyph
      {"   ", ""},
  };
  for (const TextCase& c : cases) {
    std::string out;
    AppendHtmlText(out, c.cp437);
    EXPECT_EQ(out, c.html) << c.cp437;
  }
}

TEST(HtmlPage, NumbersAsTheReportWritesThemButNeverCut) {
  EXPECT_EQ(GroupedNumber(0), "0");
  EXPECT_EQ(GroupedNumber(999), "999");
  EXPECT_EQ(GroupedNumber(1000), "1,000");
  EXPECT_EQ(GroupedNumber(433623), "433,623");
  // Wider than any mask of the report: grouped in full, no "%".
  EXPECT_EQ(GroupedNumber(INT64_MAX), "9,223,372,036,854,775,807");
  EXPECT_EQ(FixedNumber(0.0f, 1), "0.0");
  EXPECT_EQ(FixedNumber(1.35f, 1), "1.4");
  EXPECT_EQ(FixedNumber(5.34f, 2), "5.34");
  EXPECT_EQ(FixedNumber(0.38, 2), "0.38");
  EXPECT_EQ(FixedNumber(123456789.0, 1), "123456789.0");
}

}  // namespace
}  // namespace tlvx
