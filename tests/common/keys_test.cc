/*
 * Checks how curses key codes and Alt combinations become the program's own key numbers.
 * Characters stay positive, extended keys are negated PC scan codes, and 0 means that no key was
 * pressed.
 */
#include "common/keys.h"

#include <curses.h>
#include <gtest/gtest.h>

namespace tlvx {
namespace {

TEST(Keys, CursesCodesBecomeScanCodes) {
  struct Case {
    int curses;
    int key;
  };
  // A resize and ERR give 0, so neither passes for a key. 127 joins Backspace at 8, and F20 falls
  // back to kKeyOtherExtended.
  const Case cases[] = {
      {KEY_HOME, -71},
      {KEY_UP, -72},
      {KEY_PPAGE, -73},
      {KEY_LEFT, -75},
      {KEY_B2, -76},
      {KEY_RIGHT, -77},
      {KEY_END, -79},
      {KEY_DOWN, -80},
      {KEY_NPAGE, -81},
      {KEY_IC, -82},
      {KEY_DC, -83},
      {KEY_A1, -71},
      {KEY_C3, -81},
      {KEY_FIND, -71},
      {KEY_SELECT, -79},
      {kCursesGreyMinus, -74},
      {kCursesGreyPlus, -78},
      {KEY_F(1), -59},
      {KEY_F(10), -68},
      {KEY_F(12), -134},
      {KEY_BTAB, -15},
      {KEY_ENTER, 13},
      {KEY_BACKSPACE, 8},
      {127, 8},
      {'a', 'a'},
      {27, 27},
      {13, 13},
      {0xB3, 0xB3},
      {KEY_RESIZE, 0},
      {ERR, 0},
      {KEY_F(20), kKeyOtherExtended},
  };
  for (const Case& c : cases) EXPECT_EQ(c.key, KeyFromCurses(c.curses)) << c.curses;
}

// Scan codes follow the keyboard, not the alphabet, so the letters need a table or search: q is
// -16 but z -44. The digit 0 comes after 9, hence -129.
TEST(Keys, AltWithALetterOrDigit) {
  EXPECT_EQ(kKeyAltC, AltKey('c'));
  EXPECT_EQ(kKeyAltC, AltKey('C'));
  EXPECT_EQ(kKeyAltR, AltKey('r'));
  EXPECT_EQ(-16, AltKey('q'));
  EXPECT_EQ(-44, AltKey('z'));
  EXPECT_EQ(-120, AltKey('1'));
  EXPECT_EQ(-129, AltKey('0'));
  EXPECT_EQ(kKeyOtherExtended, AltKey('['));
}

}  // namespace
}  // namespace tlvx
