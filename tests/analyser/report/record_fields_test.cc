#include "analyser/report/record_fields.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace tlvx {
namespace {

// The fixed-size split must cut the first fields exactly where the full
// split does, and leave the slots past the line's fields empty.
TEST(SplitFields, FirstFieldsAsTheFullSplitCutsThem) {
  const std::string lines[] = {"", "a", "a,b", "1:1/1          , 3 , 0 ,", ",,", "a,b,c,d,e"};
  for (const std::string& line : lines) {
    std::vector<std::string_view> all;
    SplitFields(line, all);
    std::array<std::string_view, 3> first;
    first.fill("stale");
    const size_t found = SplitFields(line, first);
    EXPECT_EQ(std::min<size_t>(all.size(), first.size()), found) << line;
    for (size_t i = 0; i < first.size(); ++i)
      EXPECT_EQ(FieldAt(all, i), first[i]) << line << " field " << i;
  }
}

TEST(IntegerValue, PlainIntegersAndTheFullWay) {
  const struct {
    const char* text;
    int64_t value;
  } cases[] = {
      {"", 0},
      {" 12 ", 12},
      {"-7", -7},
      {"+5", 5},
      {" 42x", 42},
      {"12.6", 13},
      {"2.5", 3},
      {"1E3", 1000},
      {"1D2", 100},
      {"-", 0},
      {"abc", 0},
      {" - 5", 0},
      {"123456789012345678", 123456789012345678},
      {"1234567890123456789", 1234567890123456789},
      {"99999999999999999999", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value, IntegerValue(c.text)) << c.text;
}

}  // namespace
}  // namespace tlvx
