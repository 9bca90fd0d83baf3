// The text index: every text keeps the number it was first given, through
// the table's growth and whatever was looked up last; texts that differ in
// one byte, in length only, or not at all past a shared prefix stay apart.
#include "analyser/run/text_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tlvx {
namespace {

TEST(TextIndex, EachTextKeepsItsNumberThroughGrowth) {
  std::vector<std::string> texts = {"",
                                    "a",
                                    "1:2/3          ",
                                    "1:2/3",
                                    "1:2/3           ",
                                    "1:2/4          ",
                                    std::string(40, 'x'),
                                    std::string(41, 'x')};
  for (int i = 0; i < 3000; ++i) texts.push_back("2:" + std::to_string(i) + "/1          ");
  TextIndex index;
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(FindText(index, texts[i]), -1) << texts[i];
    EXPECT_EQ(AddText(index, texts[i]), i) << texts[i];
  }
  // Found again in another order (the last one found tried first each time),
  // and adding them again adds nothing.
  for (size_t i = texts.size(); i-- > 0;) {
    EXPECT_EQ(FindText(index, texts[i]), static_cast<int32_t>(i)) << texts[i];
    EXPECT_EQ(AddText(index, texts[i]), i) << texts[i];
    EXPECT_EQ(FindText(index, texts[i / 2]), static_cast<int32_t>(i / 2)) << texts[i / 2];
  }
  EXPECT_EQ(index.texts, texts);
  EXPECT_EQ(FindText(index, "2:3000/1          "), -1);
}

}  // namespace
}  // namespace tlvx
