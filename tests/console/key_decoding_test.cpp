/*
 * Checks how console::terminal::decode_key turns curses key codes and plain bytes into a KeyPress.
 * A table covers the named keys, and two sweeps cover printable ASCII and the whole curses key
 * range.
 */
#include "console/key_decoding.h"

#include <curses.h>

#include <gtest/gtest.h>

namespace {

using console::KeyName;

// Several codes may share a name, as 8, 127 and KEY_BACKSPACE do. Bytes above 127 are ignored one
// by one, so a UTF-8 é (C3 A9) types nothing.
TEST(KeyDecoding, NamesTheKeysTheScreenUses) {
  struct Case {
    int code;
    KeyName name;
  } cases[] = {
      {'\r', KeyName::enter},
      {'\n', KeyName::enter},
      {KEY_ENTER, KeyName::enter},
      {27, KeyName::escape},
      {KEY_UP, KeyName::up},
      {KEY_DOWN, KeyName::down},
      {KEY_LEFT, KeyName::left},
      {KEY_RIGHT, KeyName::right},
      {KEY_HOME, KeyName::home},
      {KEY_END, KeyName::end},
      {KEY_BACKSPACE, KeyName::backspace},
      {127, KeyName::backspace},
      {8, KeyName::backspace},
      {KEY_DC, KeyName::delete_character},
      {KEY_RESIZE, KeyName::resize},
      {KEY_F(1), KeyName::function_key},
      {KEY_F(12), KeyName::function_key},
      {KEY_IC, KeyName::function_key},
      {KEY_PPAGE, KeyName::function_key},
      {KEY_BTAB, KeyName::function_key},
      {'\t', KeyName::ignored},
      {1, KeyName::ignored},
      {0, KeyName::ignored},
      {0xC3, KeyName::ignored},
      {0xA9, KeyName::ignored},
      {0xFF, KeyName::ignored},
  };
  for (const Case& c : cases) EXPECT_EQ(console::terminal::decode_key(c.code).name, c.name) << c.code;
}

TEST(KeyDecoding, PrintableAsciiIsTypedAsItIs) {
  for (int code = ' '; code <= '~'; ++code) {
    const console::KeyPress key = console::terminal::decode_key(code);
    // ASSERT ends the test at the first wrong name, since the character is only compared for a
    // typed key.
    ASSERT_EQ(key.name, KeyName::character) << code;
    EXPECT_EQ(key.character, static_cast<char>(code));
  }
}

TEST(KeyDecoding, FunctionKeysAreNumberedAndNoneIsEscape) {
  EXPECT_EQ(console::terminal::decode_key(27).function_key, console::escape_key_number);
  EXPECT_EQ(console::terminal::decode_key(KEY_F(1)).function_key, 1);
  EXPECT_EQ(console::terminal::decode_key(KEY_F(12)).function_key, 12);
  // Keys such as KEY_IC also decode as function_key, so the sweep goes beyond the F keys to show
  // that none carries Escape's number.
  for (int code = KEY_MIN; code <= KEY_MAX; ++code) {
    const console::KeyPress key = console::terminal::decode_key(code);
    if (key.name == KeyName::function_key) {
      EXPECT_NE(key.function_key, console::escape_key_number) << code;
    }
  }
}

}  // namespace
