// The short ways through NumericValue (plain counts, short decimals) and
// RoundedValue must give the very double and integer the general reading
// gives: from_chars over the number's text, then the rounding.  Checked on
// numbers of every length around the short ways' limits, with the point
// at every place, signs, blanks and what may follow a number.
#include "analyser/logpass/numeric_value.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tlvx {
namespace {

// The general reading of a text that is a number and what follows it.
double FromChars(const std::string& number) {
  size_t from = 0;
  while (from < number.size() && number[from] == ' ') ++from;
  const bool negative = from < number.size() && number[from] == '-';
  if (from < number.size() && (number[from] == '-' || number[from] == '+')) ++from;
  double value = 0;
  std::from_chars(number.data() + from, number.data() + number.size(), value);
  return negative ? -value : value;
}

std::vector<std::string> Numbers() {
  std::mt19937_64 random(26);
  std::vector<std::string> numbers;
  for (int length = 1; length <= 18; ++length) {
    for (int round = 0; round < 40; ++round) {
      std::string digits;
      for (int i = 0; i < length; ++i) digits.push_back(static_cast<char>('0' + random() % 10));
      if (round % 5 == 0) digits.back() = '5';  // halves after the point
      for (int point = 0; point <= length; ++point) {
        std::string number = digits;
        if (point < length) number.insert(static_cast<size_t>(point), ".");
        numbers.push_back(number);
      }
    }
  }
  for (const char* odd : {"0", "0.0", ".5", "5.", "0.5", "1.5", "2.5", "190184.00", "0.09", "0.1",
                          "999999999999999", "9999999999999999", "0.000000000000001",
                          "123456789012.345", "9007199254740993", "4503599627370495.5"})
    numbers.push_back(odd);
  return numbers;
}

TEST(NumericValue, ShortWaysReadAsFromCharsDoes) {
  for (const std::string& number : Numbers()) {
    for (const char* head : {"", " ", "  -", "+"}) {
      // The longer tails leave a word's room after the number, so that
      // its digits are read a word at a time, not byte by byte.
      for (const char* tail : {"", " ", ")", ",", "x", ".", "%", "e", " CPS, 2:5/6",
                               " (1234567 bytes)", "x1234567890", "e+ 12345678"}) {
        const std::string text = head + number + tail;
        const double value = FromChars(head + number);
        const double read = NumericValue(text);
        EXPECT_EQ(read, value) << "[" << text << "]";
        EXPECT_EQ(std::signbit(read), std::signbit(value)) << "[" << text << "]";
        EXPECT_EQ(RoundedValue(text), RoundToInteger(value)) << "[" << text << "]";
      }
    }
  }
}

TEST(NumericValue, AnExponentOrNoNumberTakesTheLongWay) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"1.5E2", 150}, {"1.5e-1", 0.15}, {"25D1", 250}, {"1.5E", 1.5}, {"12e+", 12},
      {".", 0},       {"-", 0},         {"", 0},       {"x12", 0},    {"1e999", HUGE_VAL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumericValue(c.text), c.value) << c.text;
    EXPECT_EQ(RoundedValue(c.text), RoundToInteger(c.value)) << c.text;
  }
}

}  // namespace
}  // namespace tlvx
