#include "common/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace tlvx {
namespace {

std::string Utf8Of(uint8_t byte) {
  std::string out;
  AppendCp437AsUtf8(out, byte);
  return out;
}

TEST(Cp437, GlyphsAsUtf8) {
  struct Case {
    uint8_t byte;
    const char* utf8;
  };
  const Case cases[] = {
      {0x00, " "},      {0x01, "\u263A"}, {0x18, "\u2191"}, {0x19, "\u2193"}, {0x1A, "\u2192"},
      {0x1B, "\u2190"}, {0x41, "A"},      {0x7F, "\u2302"}, {0x80, "\u00C7"}, {0xB0, "\u2591"},
      {0xB3, "\u2502"}, {0xBA, "\u2551"}, {0xC4, "\u2500"}, {0xC9, "\u2554"}, {0xCD, "\u2550"},
      {0xDC, "\u2584"}, {0xE1, "\u00DF"}, {0xF0, "\u2261"}, {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.utf8, Utf8Of(c.byte)) << int(c.byte);
}

TEST(Cp437, EveryByteComesBackFromItsGlyph) {
  // Byte 0 is left out because it shows as a blank, and a blank comes back as 32, not 0. Byte 255
  // can take part since its glyph is the no-break space, a different code point.
  for (int b = 1; b < 256; ++b)
    EXPECT_EQ(b, Cp437FromUnicode(Cp437Glyph(static_cast<uint8_t>(b)))) << b;
  EXPECT_EQ(' ', Cp437FromUnicode(U' '));
  EXPECT_EQ(-1, Cp437FromUnicode(U'\u20AC'));  // the euro sign is not in the page
}

TEST(Cp437, AsciiStandIns) {
  struct Case {
    uint8_t byte;
    char ascii;
  };
  // Control codes and 127 become a dot, except 0, which becomes a blank. Vertical lines and shades
  // share the bar, while a corner such as 201 and an accented letter such as 130 both become a
  // plus.
  const Case cases[] = {{0, ' '},   {1, '.'},   {13, '.'},  {127, '.'}, {'a', 'a'},
                        {179, '|'}, {186, '|'}, {176, '|'}, {219, '|'}, {196, '-'},
                        {205, '='}, {240, '='}, {201, '+'}, {130, '+'}};
  for (const Case& c : cases) EXPECT_EQ(c.ascii, Cp437AsAscii(c.byte)) << int(c.byte);
}

}  // namespace
}  // namespace tlvx
