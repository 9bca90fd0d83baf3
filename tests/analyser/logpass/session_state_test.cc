// A field is its text whole, blank-filled to at least its width, whatever
// the text's length and whatever the field held before (the short texts
// take a way of their own, so every length is tried against the plain one).
#include "analyser/logpass/session_state.h"

#include <gtest/gtest.h>

#include <string>

namespace tlvx {
namespace {

std::string Plain(const std::string& text, size_t width) {
  std::string field = text;
  if (field.size() < width) field.append(width - field.size(), ' ');
  return field;
}

struct FieldCase {
  size_t width;
  const char* before;  // what the field held
};

class SetFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(SetFieldTest, EveryLengthAsTheTextBlankFilled) {
  const FieldCase& c = GetParam();
  for (size_t length = 0; length <= 24; ++length) {
    std::string text;
    for (size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i);
    std::string field = c.before;
    SetField(field, text, c.width);
    EXPECT_EQ(field, Plain(text, c.width)) << "length " << length;
    EXPECT_EQ(field.c_str()[field.size()], '\0');
  }
}

TEST(SetFieldAlias, ItsOwnTextSetAgain) {
  std::string field = "1:2/3";
  SetField(field, field, 15);
  EXPECT_EQ(field, "1:2/3          ");
}

const FieldCase kFieldCases[] = {
    {15, ""},
    {15, "Unknown        "},
    {15, "a node text longer than the field and than the words"},
    {12, "X"},
    {12, "Unknown     "},
    {8, "earlier"},
    {16, "sixteen bytes.."},
    {3, "abc"},
    {20, ""},
};

INSTANTIATE_TEST_SUITE_P(Widths, SetFieldTest, ::testing::ValuesIn(kFieldCases));

}  // namespace
}  // namespace tlvx
