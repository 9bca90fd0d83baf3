/*
 * Pins the checksum by known values, then checks that AddressKey equals that checksum of the node
 * field, cut at the comma and stripped of trailing blanks.
 */
#include "analyser/sort/crc16.h"

#include <gtest/gtest.h>

namespace tlvx {
namespace {

TEST(Crc16, CheckValues) {
  EXPECT_EQ(0xFEE8, Crc16("123456789"));
  // No bytes leave the checksum at 0, so an all-blank node field also gets key 0.
  EXPECT_EQ(0, Crc16(""));
}

TEST(AddressKey, TakesTheNodeFieldWithoutTrailingBlanks) {
  const uint16_t plain = Crc16("2:250/101");
  struct Case {
    const char* line;
    uint16_t key;
  };
  const Case cases[] = {
      {"2:250/101      , 1 , 1 , 0 , 100 , 0 , 3 , 0 ", plain},
      {"2:250/101, 1 , 1 , 0 , 100 , 0 , 3 , 0 ", plain},
      {"2:250/101", plain},
      {" 2:250/101     , 0 ", Crc16(" 2:250/101")},  // leading blanks count
      {"               , 0 ", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.key, AddressKey(c.line)) << c.line;
}

}  // namespace
}  // namespace tlvx
