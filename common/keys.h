// Keyboard input as the screens expect it: an ordinary key gives its
// character code, an extended key minus its PC scan code (Up -72, PgDn -81,
// Alt-C -46 ...), 0 means no key.  The terminal's own sequences are decoded
// by the curses library, whose output is sent nowhere: the screens draw
// themselves, so curses never touches the display.
#pragma once

namespace tlvx {

inline constexpr int kKeyEscape = 27;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyTab = 9;
inline constexpr int kKeyShiftTab = -15;
inline constexpr int kKeyAltR = -19;
inline constexpr int kKeyAltC = -46;
inline constexpr int kKeyF1 = -59;  // F1..F10 are -59..-68
inline constexpr int kKeyHome = -71;
inline constexpr int kKeyUp = -72;
inline constexpr int kKeyPgUp = -73;
inline constexpr int kKeyGreyMinus = -74;
inline constexpr int kKeyLeft = -75;
inline constexpr int kKeyPad5 = -76;
inline constexpr int kKeyRight = -77;
inline constexpr int kKeyGreyPlus = -78;
inline constexpr int kKeyEnd = -79;
inline constexpr int kKeyDown = -80;
inline constexpr int kKeyPgDn = -81;
inline constexpr int kKeyIns = -82;
inline constexpr int kKeyDel = -83;
inline constexpr int kKeyF11 = -133;
inline constexpr int kKeyF12 = -134;
/// An extended key the PC keyboard has no scan code for.
inline constexpr int kKeyOtherExtended = -128;

/// Codes given to the keypad sequences that terminfo has no standard name for.
inline constexpr int kCursesGreyMinus = 0x7001;
inline constexpr int kCursesGreyPlus = 0x7002;

/// Maps a code returned by the curses library (a byte or a KEY_ constant)
/// onto the key code of the screens; 0 for codes that are no key press.
int KeyFromCurses(int code);
/// The key code of Alt together with the character `ch`.
int AltKey(int ch);

/// Starts decoding the terminal input on `fd` (a terminal, already set to
/// non-canonical mode by the caller); `utf8` turns typed UTF-8 characters
/// into their code page 437 bytes.  False when the terminal type is unknown;
/// the plain bytes are delivered then.
bool OpenKeyboard(int fd, bool utf8);
/// The next key within `timeoutMs` milliseconds (-1: wait), or 0.
int ReadKeyboard(int timeoutMs);
/// Ends the decoding; the terminal modes are the caller's.
void CloseKeyboard();

}  // namespace tlvx
