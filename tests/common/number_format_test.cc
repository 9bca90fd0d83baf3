// Default and masked number forms.  In the expected texts "." inside a
// number is the decimal point; blanks are written out as blanks.
#include "common/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace tlvx {
namespace {

struct IntCase {
  int64_t value;
  const char* expected;
};

TEST(DefaultForm, Integers) {
  const IntCase cases[] = {
      {0, " 0 "},
      {7, " 7 "},
      {-7, "-7 "},
      {32767, " 32767 "},
      {-32768, "-32768 "},
      {12345, " 12345 "},
      {2147483647, " 2147483647 "},
      {4294967296LL, " 4294967296 "},
      {std::numeric_limits<int64_t>::max(), " 9223372036854775807 "},
      {std::numeric_limits<int64_t>::min(), "-9223372036854775808 "},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, FormatNumber(c.value)) << c.value;
}

struct FloatCase {
  float value;
  const char* expected;
};

TEST(DefaultForm, SingleReals) {
  const FloatCase cases[] = {
      {0.0f, " 0 "},
      {1.0f / 3.0f, " .3333333 "},
      {2.0f / 3.0f, " .6666667 "},
      {7.0f / 6.0f, " 1.166667 "},
      {12.5f, " 12.5 "},
      {-12.5f, "-12.5 "},
      {100.0f, " 100 "},
      {1000000.0f, " 1000000 "},
      {10000000.0f, " 1E+07 "},
      {12345678.0f, " 1.234568E+07 "},
      // 0.01 is stored as .009999999776...: the carry gives a new leading digit.
      {0.01f, " .01 "},
      {0.5f, " .5 "},
      {0.0001234f, " .0001234 "},
      {0.00000001f, " 1E-08 "},
      {0.00000123f, " 1.23E-06 "},
      {-0.25f, "-.25 "},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, FormatNumber(c.value)) << c.value;
}

struct MaskIntCase {
  const char* mask;
  int64_t value;
  const char* expected;
};

TEST(MaskedForm, Integers) {
  const MaskIntCase cases[] = {
      {"###", 5, "  5"},
      {"###", 0, "  0"},
      {"###", -5, " -5"},
      {"###", 999, "999"},
      {"###", 1000, "%1000"},
      {"###", -123, "%-123"},
      {"###", -99, "-99"},
      {"####", 1234, "1234"},
      {"####", 12345, "%12345"},
      {"#####", 42, "   42"},
      {"###,###,###", 0, "          0"},
      {"###,###,###", 1234, "      1,234"},
      {"###,###,###", 1234567, "  1,234,567"},
      {"###,###,###", 123456789, "123,456,789"},
      {"###,###,###", -12345678, "-12,345,678"},
      {"###,###,###", 2147483647, "%2,147,483,647"},
      {"###,###,###", 4294967296LL, "%4,294,967,296"},
      // Four positions too wide is still the plain overflow form ...
      {"###", 1234567, "%1234567"},
      // ... five or more switch to the exponential rendering.
      {"###", 10000000, "% 10E+06"},
      {"####", 123456789, "% 123E+06"},
      {"####", -987654321, "%-988E+06"},
      {"###,###,###", std::numeric_limits<int64_t>::max(), "% 9223372037E+09"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, FormatMasked(c.mask, c.value)) << c.mask << " " << c.value;
  }
}

struct MaskFloatCase {
  const char* mask;
  float value;
  const char* expected;
};

TEST(MaskedForm, SingleReals) {
  const MaskFloatCase cases[] = {
      {"###.#", 0.0f, "  0.0"},
      {"###.#", 0.25f, "  0.3"},
      {"###.#", 0.04f, "  0.0"},
      {"###.#", 12.25f, " 12.3"},
      {"###.#", 999.94f, "999.9"},
      {"###.#", 999.96f, "%1000.0"},
      {"###.#", -0.25f, " -0.3"},
      {"###.#", -12.25f, "-12.3"},
      {"###.#", -999.9f, "%-999.9"},
      {"###.#", 0.96f, "  1.0"},
      {"####.#", 1234.5f, "1234.5"},
      {"####.#", 12.25f, "  12.3"},
      {"$####.##", 0.0f, "$   0.00"},
      {"$####.##", 3.14159f, "$   3.14"},
      {"$####.##", 12345.6f, "$%12345.60"},
      {"###.#", 12345678.0f, "% 12.3E+06"},
      {"$####.##", 1.0e9f, "$% 100.00E+07"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, FormatMasked(c.mask, c.value)) << c.mask << " " << c.value;
  }
}

struct MaskDoubleCase {
  const char* mask;
  double value;
  const char* expected;
};

TEST(MaskedForm, DoubleReals) {
  const MaskDoubleCase cases[] = {
      {"$###.##", 12.5, "$ 12.50"},
      {"$###.##", 0.5, "$  0.50"},
      {"$###.##", 1234.5, "$%1234.50"},
      // The double nearest 1.005 lies below it; its 16-digit expansion does
      // not, so it rounds up.
      {"$###.##", 1.005, "$  1.01"},
      {"$###.##", 0.0, "$  0.00"},
      {"$###.##", 0.004, "$  0.00"},
      {"$###.##", 0.005, "$  0.01"},
      {"$###.##", -1.5, "$ -1.50"},
      {"$###.##", 99999999.0, "$% 10.00D+07"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, FormatMasked(c.mask, c.value)) << c.mask << " " << c.value;
  }
}

TEST(MaskedForm, AppendsToCallersText) {
  std::string line = "Calls:";
  AppendMasked(line, "###", 42);
  AppendNumber(line, int64_t{-3});
  AppendNumber(line, 2.5f);
  EXPECT_EQ("Calls: 42-3  2.5 ", line);
}

TEST(NumberMask, ParsedParameters) {
  struct Case {
    const char* mask;
    const char* prefix;
    int integerPositions;
    bool grouping;
    bool hasPoint;
    int decimals;
  };
  const Case cases[] = {
      {"###", "", 3, false, false, 0},
      {"#####", "", 5, false, false, 0},
      {"###,###,###", "", 11, true, false, 0},
      {"###.#", "", 3, false, true, 1},
      {"####.#", "", 4, false, true, 1},
      {"$###.##", "$", 3, false, true, 2},
      {"$####.##", "$", 4, false, true, 2},
      {".##", "", 0, false, true, 2},
      {"", "", 0, false, false, 0},
  };
  for (const Case& c : cases) {
    const NumberMask m = ParseNumberMask(c.mask);
    EXPECT_EQ(c.prefix, m.prefix) << c.mask;
    EXPECT_EQ(c.integerPositions, m.integerPositions) << c.mask;
    EXPECT_EQ(c.grouping, m.grouping) << c.mask;
    EXPECT_EQ(c.hasPoint, m.hasPoint) << c.mask;
    EXPECT_EQ(c.decimals, m.decimals) << c.mask;
  }
}

// Integers take a short way of their own through a mask; the general digit
// way (which doubles take) must give the same text for every value that a
// double holds exactly, at every width, including the "%" overflow forms
// and the exponential one, whose letter is the only difference.
TEST(NumberMask, IntegersAgreeWithTheGeneralWay) {
  const char* const masks[] = {
      "###", "####", "#####", "###,###,###",       "###.#",         "$####.##", "#",
      ",",   ".#",   "$",     "#,###,###,###,###", "##########.###"};
  std::mt19937_64 random(18);
  std::vector<int64_t> values = {0,
                                 1,
                                 -1,
                                 9,
                                 10,
                                 99,
                                 100,
                                 999,
                                 1000,
                                 -999,
                                 -1000,
                                 9999,
                                 10000,
                                 99999,
                                 100000,
                                 123456789,
                                 -123456789,
                                 2147483647,
                                 -2147483648LL,
                                 999999999999999LL,
                                 -999999999999999LL};
  for (int64_t p = 1; p < 1000000000000000LL; p *= 10) {
    for (int64_t d : {-1LL, 0LL, 1LL}) values.push_back(p + d), values.push_back(-(p + d));
  }
  std::uniform_int_distribution<int64_t> wide(-999999999999999LL, 999999999999999LL);
  for (int i = 0; i < 20000; ++i) values.push_back(wide(random) >> (i % 48));
  for (const char* text : masks) {
    const NumberMask mask = ParseNumberMask(text);
    for (const int64_t v : values) {
      std::string viaReal;
      AppendMasked(viaReal, mask, static_cast<double>(v));
      for (char& c : viaReal) {
        if (c == 'D') c = 'E';
      }
      std::string viaInteger;
      AppendMasked(viaInteger, mask, v);
      ASSERT_EQ(viaReal, viaInteger) << text << " " << v;
      ASSERT_EQ(FormatMasked(text, v), viaInteger) << text << " " << v;
    }
  }
}

// Single reals below 10^6 through masks of up to two decimals are rounded
// in double arithmetic instead of through their digit string; the two must
// give the same text.  A sweep over single reals of every size up to past
// 10^6 (the reals on either side of each rounding half and of each power
// of ten among them), through the report's masks and a few narrower and
// grouped ones whose "%" forms the values reach.
TEST(MaskedForm, SmallSingleRealsAgreeWithTheDigitWay) {
  const char* const masks[] = {"###.#", "####.#", "$####.##", "###", "#.##", "##,###.#", "#."};
  std::vector<float> values = {0.0f,    -0.0f, 0.05f,      0.25f,  12.25f, 999.94f, 999.95f,
                               999.96f, 1e6f,  999999.94f, -0.25f, 1.005f, 1e-30f};
  for (int tenth = 0; tenth <= 200000; ++tenth) {
    for (const double unit : {0.1, 0.01}) {
      const float half = static_cast<float>((tenth + 0.5) * unit);
      values.push_back(half);
      values.push_back(std::nextafter(half, 0.0f));
      values.push_back(std::nextafter(half, HUGE_VALF));
    }
  }
  for (float power = 1e-6f; power < 2e6f; power *= 10) {
    values.push_back(power);
    values.push_back(std::nextafter(power, 0.0f));
  }
  std::mt19937 random(26);
  std::uniform_real_distribution<float> spread(0.0f, 1.2e6f);
  for (int i = 0; i < 100000; ++i)
    values.push_back(spread(random) / static_cast<float>(1 << (i % 24)));
  for (const char* text : masks) {
    const NumberMask mask = ParseNumberMask(text);
    for (const float v : values) {
      std::string quick;
      AppendMasked(quick, mask, v);
      std::string digits;
      number_format_detail::AppendMaskedRealDigits(digits, mask, v);
      ASSERT_EQ(digits, quick) << text << " " << std::hexfloat << v;
    }
  }
}

// The positions a figure needs, worked out without writing it, must be the
// fewest at which it is written without the "%" form.
TEST(NumberMask, FittingMaskIsTheNarrowestWithoutOverflow) {
  const char* const masks[] = {"###", "####", "###,###,###", "###.#", "####.#", "$###.##", "#"};
  const auto narrowest = [](NumberMask mask, auto value) {
    while (FormatMasked(std::string(mask.prefix) + std::string(mask.integerPositions, '#') +
                            (mask.hasPoint ? "." + std::string(mask.decimals, '#') : ""),
                        value)[mask.prefix.size()] == '%')
      ++mask.integerPositions;
    return mask.integerPositions;
  };
  const int64_t integers[] = {0,    5,        -5,        999,       1000,     -99,
                              -100, 12345678, -12345678, 999999999, 1LL << 40};
  const float reals[] = {0.0f,     0.04f,  99.94f,   999.94f, 999.96f,
                         9999.96f, -99.9f, -999.96f, 1e7f,    123456.7f};
  for (const char* text : masks) {
    const NumberMask mask = ParseNumberMask(text);
    if (!mask.grouping) {
      for (const int64_t v : integers)
        EXPECT_EQ(narrowest(mask, v), FittingMask(mask, v).integerPositions) << text << " " << v;
      for (const float v : reals)
        EXPECT_EQ(narrowest(mask, v), FittingMask(mask, v).integerPositions) << text << " " << v;
    }
    // Grouped masks grow by positions the text form above cannot say: the
    // fitted mask writes the figure plainly, one position less does not.
    for (const int64_t v : integers) {
      const NumberMask fitted = FittingMask(mask, v);
      std::string out;
      AppendMasked(out, fitted, v);
      EXPECT_NE('%', out[mask.prefix.size()]) << text << " " << v;
      if (fitted.integerPositions > mask.integerPositions) {
        out.clear();
        AppendMasked(out, Widened(fitted, -1), v);
        EXPECT_EQ('%', out[mask.prefix.size()]) << text << " " << v;
      }
    }
  }
}

// Every real goes through the 16-digit scientific text; it must be exactly
// what printf's "%.15e" writes, for any finite value.  A fixed-seed sweep
// over random bit patterns (every exponent, subnormals included), over
// amounts and rates as logs carry them, over single reals widened, and
// over the values next to powers of ten and halves.
TEST(ScientificText, MatchesPrintfOverASweep) {
  std::mt19937_64 random(20261220);
  int checked = 0;
  const auto check = [&](double value) {
    value = std::fabs(value);
    if (!std::isfinite(value)) return;
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.15e", value);
    char got[32];
    const size_t length = number_format_detail::ScientificText(value, got);
    ASSERT_EQ(std::string(expected), std::string(got, length)) << std::hexfloat << value;
    ++checked;
  };
  for (int i = 0; i < 200000; ++i) {
    const uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    check(value);
  }
  std::uniform_int_distribution<int64_t> cents(0, 100000000);
  for (int i = 0; i < 100000; ++i) {
    const int64_t c = cents(random);
    check(static_cast<double>(c) / 100.0);
    check(static_cast<double>(c) / 1000.0 * 3.0);
    check(static_cast<double>(static_cast<float>(static_cast<double>(c) / 7.0)));
  }
  for (int e = -320; e <= 308; ++e) {
    const double power = std::pow(10.0, e);
    for (double v : {power, std::nextafter(power, 0.0), std::nextafter(power, HUGE_VAL),
                     power * 0.5, power * 1.5, power * 9.999999999999999})
      check(v);
  }
  for (double v : {std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                   std::numeric_limits<double>::denorm_min(), 1.005, 0.125, 32767.5})
    check(v);
  EXPECT_GT(checked, 400000);
}

}  // namespace
}  // namespace tlvx
