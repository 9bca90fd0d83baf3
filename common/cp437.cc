// One table of the 256 glyphs serves both directions; the reverse look-up
// is a linear search, which is fine for the few keys a user types.
#include "common/cp437.h"

namespace tlvx {

namespace {

// Converts code page 437 bytes to Unicode, UTF-8 or plain ASCII, and typed text back to code page
// bytes. Output goes through Cp437TextForLocale, which hands each high byte to the UTF-8 or the
// ASCII converter. Input takes two steps: DecodeUtf8 yields code points, and Cp437FromUnicode
// finds the byte for one of them. The index in this table is the byte itself, so the order of the
// entries must not change. No function keeps state between calls.
constexpr char32_t kGlyphs[256] = {
    // 0x00: the control codes show their PC glyphs.
    0x0020,
    0x263A,
    0x263B,
    0x2665,
    0x2666,
    0x2663,
    0x2660,
    0x2022,
    0x25D8,
    0x25CB,
    0x25D9,
    0x2642,
    0x2640,
    0x266A,
    0x266B,
    0x263C,
    0x25BA,
    0x25C4,
    0x2195,
    0x203C,
    0x00B6,
    0x00A7,
    0x25AC,
    0x21A8,
    0x2191,
    0x2193,
    0x2192,
    0x2190,
    0x221F,
    0x2194,
    0x25B2,
    0x25BC,
    // 0x20..0x7E are ASCII; 0x7F is the house.
    0x20,
    0x21,
    0x22,
    0x23,
    0x24,
    0x25,
    0x26,
    0x27,
    0x28,
    0x29,
    0x2A,
    0x2B,
    0x2C,
    0x2D,
    0x2E,
    0x2F,
    0x30,
    0x31,
    0x32,
    0x33,
    0x34,
    0x35,
    0x36,
    0x37,
    0x38,
    0x39,
    0x3A,
    0x3B,
    0x3C,
    0x3D,
    0x3E,
    0x3F,
    0x40,
    0x41,
    0x42,
    0x43,
    0x44,
    0x45,
    0x46,
    0x47,
    0x48,
    0x49,
    0x4A,
    0x4B,
    0x4C,
    0x4D,
    0x4E,
    0x4F,
    0x50,
    0x51,
    0x52,
    0x53,
    0x54,
    0x55,
    0x56,
    0x57,
    0x58,
    0x59,
    0x5A,
    0x5B,
    0x5C,
    0x5D,
    0x5E,
    0x5F,
    0x60,
    0x61,
    0x62,
    0x63,
    0x64,
    0x65,
    0x66,
    0x67,
    0x68,
    0x69,
    0x6A,
    0x6B,
    0x6C,
    0x6D,
    0x6E,
    0x6F,
    0x70,
    0x71,
    0x72,
    0x73,
    0x74,
    0x75,
    0x76,
    0x77,
    0x78,
    0x79,
    0x7A,
    0x7B,
    0x7C,
    0x7D,
    0x7E,
    0x2302,
    // 0x80: accented letters and currency.
    0x00C7,
    0x00FC,
    0x00E9,
    0x00E2,
    0x00E4,
    0x00E0,
    0x00E5,
    0x00E7,
    0x00EA,
    0x00EB,
    0x00E8,
    0x00EF,
    0x00EE,
    0x00EC,
    0x00C4,
    0x00C5,
    0x00C9,
    0x00E6,
    0x00C6,
    0x00F4,
    0x00F6,
    0x00F2,
    0x00FB,
    0x00F9,
    0x00FF,
    0x00D6,
    0x00DC,
    0x00A2,
    0x00A3,
    0x00A5,
    0x20A7,
    0x0192,
    0x00E1,
    0x00ED,
    0x00F3,
    0x00FA,
    0x00F1,
    0x00D1,
    0x00AA,
    0x00BA,
    0x00BF,
    0x2310,
    0x00AC,
    0x00BD,
    0x00BC,
    0x00A1,
    0x00AB,
    0x00BB,
    // 0xB0: shades, single and double box lines.
    0x2591,
    0x2592,
    0x2593,
    0x2502,
    0x2524,
    0x2561,
    0x2562,
    0x2556,
    0x2555,
    0x2563,
    0x2551,
    0x2557,
    0x255D,
    0x255C,
    0x255B,
    0x2510,
    0x2514,
    0x2534,
    0x252C,
    0x251C,
    0x2500,
    0x253C,
    0x255E,
    0x255F,
    0x255A,
    0x2554,
    0x2569,
    0x2566,
    0x2560,
    0x2550,
    0x256C,
    0x2567,
    0x2568,
    0x2564,
    0x2565,
    0x2559,
    0x2558,
    0x2552,
    0x2553,
    0x256B,
    0x256A,
    0x2518,
    0x250C,
    0x2588,
    0x2584,
    0x258C,
    0x2590,
    0x2580,
    // 0xE0: Greek letters and mathematics.
    0x03B1,
    0x00DF,
    0x0393,
    0x03C0,
    0x03A3,
    0x03C3,
    0x00B5,
    0x03C4,
    0x03A6,
    0x0398,
    0x03A9,
    0x03B4,
    0x221E,
    0x03C6,
    0x03B5,
    0x2229,
    0x2261,
    0x00B1,
    0x2265,
    0x2264,
    0x2320,
    0x2321,
    0x00F7,
    0x2248,
    0x00B0,
    0x2219,
    0x00B7,
    0x221A,
    0x207F,
    0x00B2,
    0x25A0,
    0x00A0,
};

}  // namespace

// A uint8_t index cannot leave the 256 entries. Byte 0 gives a blank, and the other control codes
// give their picture glyphs.
char32_t Cp437Glyph(uint8_t byte) { return kGlyphs[byte]; }

std::string Cp437TextForLocale(std::string_view bytes, bool utf8) {
  std::string out;
  // The extra quarter is only an estimate: a high byte can take three bytes in UTF-8, and the
  // string then grows by itself.
  out.reserve(bytes.size() + bytes.size() / 4);
  for (char c : bytes) {
    // Where char is signed, a high byte is negative; unconverted it would pass the test below as
    // ASCII.
    const auto byte = static_cast<uint8_t>(c);
    // Bytes below 0x80 are copied as they are, so line ends and other control codes keep their
    // effect instead of turning into glyphs.
    if (byte < 0x80) {
      out += c;
    } else if (utf8) {
      AppendCp437AsUtf8(out, byte);
    } else {
      out += Cp437AsAscii(byte);
    }
  }
  return out;
}

// Appends one to three bytes; no glyph in the table lies above U+FFFF, so there is no four-byte
// case. Control codes come out as glyphs here: byte 10 appends U+25D9, not a line end.
void AppendCp437AsUtf8(std::string& out, uint8_t byte) {
  const char32_t c = kGlyphs[byte];
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // Byte 0x82 is U+00E9 and becomes C3 A9.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // Byte 0xC4 is U+2500 and becomes E2 94 80.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Gives exactly one character for any byte, so column widths hold. Vertical lines, shades and
// blocks become '|'; corners, junctions, and also accented letters fall to '+'.
char Cp437AsAscii(uint8_t byte) {
  if (byte == 0) return ' ';
  if (byte < 32 || byte == 127) return '.';
  if (byte < 128) return static_cast<char>(byte);
  switch (byte) {
    case 176:
    case 177:
    case 178:
    case 179:
    case 186:
    case 219:
    case 220:
    case 221:
    case 222:
      return '|';
    case 196:
      return '-';
    case 205:
    case 240:
      return '=';
    default:
      return '+';
  }
}

// Returns the byte, or -1 when the code page has no such glyph. Control code points, U+007F
// included, give -1, while U+2302 gives 127.
int Cp437FromUnicode(char32_t codePoint) {
  if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<int>(codePoint);
  for (int b = 0; b < 256; ++b) {
    if (kGlyphs[b] == codePoint && !(b == 0 && codePoint == 0x20)) return b;
  }
  return -1;
}

// Strict decoder: the first malformed sequence returns false and leaves the code points before it
// in `codePoints`. Empty text succeeds with an empty result.
bool DecodeUtf8(std::string_view text, std::u32string& codePoints) {
  codePoints.clear();
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    int more;
    char32_t c;
    if (lead < 0x80) {
      more = 0, c = lead;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      more = 1, c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      more = 2, c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead < 0xF5) {
      more = 3, c = lead & 0x07;
    } else {
      return false;
    }
    // The lead and its `more` followers must all be present, which keeps text[i + k] in range: E2
    // with two bytes left, itself included, fails as 2 <= 2.
    if (text.size() - i <= static_cast<size_t>(more)) return false;
    for (int k = 1; k <= more; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    // Over-long forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    // `more` selects the smallest value that needs this length: E0 80 AF decodes to 0x2F, below
    // 0x800, and is refused.
    if (c < kSmallest[more] || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) return false;
    codePoints += c;
    i += static_cast<size_t>(more) + 1;
  }
  return true;
}

}  // namespace tlvx
