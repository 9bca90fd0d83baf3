// Code page 437 for display: every byte's glyph as a Unicode code point, its
// UTF-8 form, a plain-ASCII stand-in for terminals that cannot show UTF-8,
// and the way back from a typed code point to its byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tlvx {

/// The code point of the glyph a PC screen shows for `byte`, control codes
/// included (1 is a smiling face, 24 an up arrow); 0 shows as a blank.
char32_t Cp437Glyph(uint8_t byte);
/// Appends the UTF-8 form of the glyph of `byte`.
void AppendCp437AsUtf8(std::string& out, uint8_t byte);
/// A printable ASCII stand-in: lines become "|", "-" or "=", other
/// graphics "+", control codes ".".
char Cp437AsAscii(uint8_t byte);
/// Text of code page 437 as a file of the locale's character set holds it,
/// as iconv -f CP437 turns it: bytes below 128 (CR, LF and the other control
/// codes too) unchanged, the others as their character in UTF-8 (`utf8`)
/// or as the plain-ASCII stand-in of Cp437AsAscii.
std::string Cp437TextForLocale(std::string_view bytes, bool utf8);
/// The byte whose glyph is `codePoint`, or -1 when code page 437 has none.
int Cp437FromUnicode(char32_t codePoint);
/// The code points of `text`; false when it is not well-formed UTF-8.
bool DecodeUtf8(std::string_view text, std::u32string& codePoints);

}  // namespace tlvx
