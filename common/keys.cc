// Key decoding.  The curses library knows every terminal's key sequences
// from terminfo, so it does the decoding; it is given /dev/null as its
// output so that it never draws, clears or switches screens behind the back
// of the terminal layer, which owns the display and the terminal modes.  The
// input is read through a one-cell pad, because reading through a window
// would make curses refresh it.  Alt with a letter arrives as Esc followed
// at once by the letter; Esc alone is told apart by the short delay curses
// waits after it.
#include "common/keys.h"

#include <curses.h>
#include <poll.h>
#include <term.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "common/cp437.h"

namespace tlvx {

namespace {

SCREEN* screen = nullptr;
WINDOW* pad = nullptr;
FILE* nowhere = nullptr;
FILE* input = nullptr;
int rawFd = -1;
bool decodeUtf8 = false;
int pushedBack = -1;  // a byte curses delivered after a lone Esc

// PC scan codes of the letters, for Alt with a letter.
constexpr int kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Keypad sequences of common terminals that terminfo names only as
// extended capabilities, if at all.
struct ExtraKey {
  const char* capability;
  const char* fallback;
  int code;
};
constexpr ExtraKey kExtraKeys[] = {
    {"kpSUB", "\033Om", kCursesGreyMinus},
    {"kpADD", "\033Ok", kCursesGreyPlus},
    {"kb2", "\033Ou", KEY_B2},
    {nullptr, "\033OE", KEY_B2},
    {nullptr, "\033[E", KEY_B2},
};

void DefineExtraKeys() {
  for (const ExtraKey& k : kExtraKeys) {
    if (k.capability != nullptr) {
      char* own = tigetstr(k.capability);
      if (own != nullptr && own != reinterpret_cast<char*>(-1) && key_defined(own) == 0) {
        define_key(own, k.code);
      }
    }
    if (key_defined(k.fallback) == 0) define_key(k.fallback, k.code);
  }
}

// Waits up to `timeoutMs` for a byte of curses input; ERR when none.
int NextCode(int timeoutMs) {
  if (pushedBack >= 0) {
    const int c = pushedBack;
    pushedBack = -1;
    return c;
  }
  if (screen != nullptr) {
    wtimeout(pad, timeoutMs);
    return wgetch(pad);
  }
  pollfd p{rawFd, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return ERR;
  unsigned char b;
  return read(rawFd, &b, 1) == 1 ? b : ERR;
}

// The rest of a UTF-8 character whose first byte is `lead`.
int Utf8Key(int lead) {
  int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  char32_t cp = static_cast<char32_t>(lead & (0x3F >> more));
  while (more-- > 0) {
    const int c = NextCode(20);
    if (c == ERR || (c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | static_cast<char32_t>(c & 0x3F);
  }
  const int b = Cp437FromUnicode(cp);
  return b < 0 ? 0 : b;
}

}  // namespace

int KeyFromCurses(int code) {
  switch (code) {
    case KEY_HOME:
    case KEY_A1:
    case KEY_FIND:
      return kKeyHome;
    case KEY_UP:
      return kKeyUp;
    case KEY_PPAGE:
    case KEY_A3:
      return kKeyPgUp;
    case KEY_LEFT:
      return kKeyLeft;
    case KEY_B2:
      return kKeyPad5;
    case KEY_RIGHT:
      return kKeyRight;
    case KEY_END:
    case KEY_C1:
    case KEY_SELECT:
      return kKeyEnd;
    case KEY_DOWN:
      return kKeyDown;
    case KEY_NPAGE:
    case KEY_C3:
      return kKeyPgDn;
    case KEY_IC:
      return kKeyIns;
    case KEY_DC:
      return kKeyDel;
    case KEY_BTAB:
      return kKeyShiftTab;
    case KEY_ENTER:
      return kKeyEnter;
    case KEY_BACKSPACE:
    case 127:
      return kKeyBackspace;
    case kCursesGreyMinus:
      return kKeyGreyMinus;
    case kCursesGreyPlus:
      return kKeyGreyPlus;
    case KEY_F(11):
      return kKeyF11;
    case KEY_F(12):
      return kKeyF12;
    case KEY_RESIZE:
    case ERR:
      return 0;
    default:
      break;
  }
  if (code >= KEY_F(1) && code <= KEY_F(10)) return kKeyF1 - (code - KEY_F(1));
  if (code >= 0 && code <= 255) return code;
  return kKeyOtherExtended;
}

int AltKey(int ch) {
  if (ch >= 'a' && ch <= 'z') return -kLetterScan[ch - 'a'];
  if (ch >= 'A' && ch <= 'Z') return -kLetterScan[ch - 'A'];
  if (ch >= '1' && ch <= '9') return -(120 + ch - '1');
  if (ch == '0') return -129;
  return kKeyOtherExtended;
}

bool OpenKeyboard(int fd, bool utf8) {
  CloseKeyboard();
  rawFd = fd;
  decodeUtf8 = utf8;
  nowhere = std::fopen("/dev/null", "w");
  input = fdopen(dup(fd), "r");
  if (nowhere != nullptr && input != nullptr) {
    screen = newterm(nullptr, nowhere, input);
  }
  if (screen == nullptr) return false;
  set_term(screen);
  set_escdelay(80);
  pad = newpad(1, 1);
  keypad(pad, TRUE);
  meta(pad, TRUE);  // all eight bits of typed characters
  nonl();
  DefineExtraKeys();
  return true;
}

int ReadKeyboard(int timeoutMs) {
  if (rawFd < 0) return 0;
  const int code = NextCode(timeoutMs);
  if (code == ERR) return 0;
  if (code == 27) {
    // Esc followed at once by a character is how terminals send Alt.
    const int next = NextCode(0);
    if (next == ERR) return kKeyEscape;
    if (next >= 32 && next < 127) return AltKey(next);
    pushedBack = next;
    return kKeyEscape;
  }
  if (decodeUtf8 && code >= 0xC0 && code <= 0xF7) return Utf8Key(code);
  return KeyFromCurses(code);
}

void CloseKeyboard() {
  if (screen != nullptr) {
    delwin(pad);
    endwin();
    delscreen(screen);
    screen = nullptr;
    pad = nullptr;
  }
  if (input != nullptr) std::fclose(input);
  if (nowhere != nullptr) std::fclose(nowhere);
  input = nowhere = nullptr;
  rawFd = -1;
  pushedBack = -1;
}

}  // namespace tlvx
