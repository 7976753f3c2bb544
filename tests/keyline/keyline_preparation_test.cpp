/*
 * Checks how a keyline field padded with spaces is taken apart: prepare_keyline leaves out the
 * trailing spaces, counts what remains, and splits it into its last character, the typed check
 * character, and the data part before it. Preparing does not judge the characters;
 * is_valid_data_part does that afterwards, on the data part alone.
 */
#include "keyline/keyline_preparation.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "keyline/character_tables.h"

namespace {
using namespace std::literals;

TEST(PrepareKeyline, MeasuresAndSplitsTheTypedKeyline) {
  struct Case {
    std::string_view field;  // padded with spaces to 16
    unsigned length;
    std::string_view data_part;
    char typed_check_character;
    bool valid;
  };
  // Some literals are split because an escape would otherwise swallow the digits after it: "\x803"
  // reads as one hex escape and "\023" as one octal escape. The sv suffix keeps the full length
  // where a NUL stands inside.
  const Case cases[] = {
      {"12345674", 8, "1234567", '4', true},
      {"  123", 5, "  12", '3', false},  // leading spaces count and are invalid
      {"12 34", 5, "12 3", '4', false},  // embedded space
      {"abc1", 4, "abc", '1', false},    // no folding to upper case
      {"12$4", 4, "12$", '4', false},
      {"1.34", 4, "1.3", '4', false},
      {"1-34", 4, "1-3", '4', false},
      {"7", 1, "", '7', true},  // no data part: nothing to test
      {"N9N9N9N9N9N9N9N7", 16, "N9N9N9N9N9N9N9N", '7', true},
      {"AB/Z09a", 7, "AB/Z09", 'a', true},  // the check character is never tested
      {"123.", 4, "123", '.', true},
      {"123\xFF"sv, 4, "123", '\xFF', true},
      {"12\x80"
       "3"sv,
       4, "12\x80"sv, '3', false},  // bytes above 127 are no keyline characters
      {"1\0"
       "23"sv,
       4,
       "1\0"
       "2"sv,
       '3', false},
      {"               X", 16, "               ", 'X', false},
  };
  for (const Case& c : cases) {
    // The subtraction is unsigned, so a case's field must not exceed 16 characters; a longer one
    // would ask for an enormous padding.
    const std::string field = std::string(c.field) + std::string(16 - c.field.size(), ' ');
    const keyline::PreparedKeyline prepared = keyline::prepare_keyline(field);
    EXPECT_EQ(prepared.length, c.length) << c.field;
    EXPECT_EQ(prepared.data_part, c.data_part) << c.field;
    EXPECT_EQ(prepared.typed_check_character, c.typed_check_character) << c.field;
    EXPECT_EQ(keyline::is_valid_data_part(prepared.data_part), c.valid) << c.field;
  }
}

TEST(PrepareKeyline, GivesLengthZeroForABlankField) {
  for (std::string_view blank : {""sv, " "sv, "                "sv}) {
    const keyline::PreparedKeyline prepared = keyline::prepare_keyline(blank);
    EXPECT_EQ(prepared.length, 0u);
    EXPECT_EQ(prepared.data_part, "");
    EXPECT_EQ(prepared.typed_check_character, ' ');
  }
}

TEST(IsValidDataPart, RefusesMoreThanADataPartHolds) {
  // Both long strings are all digits, so only the count, 15 against 16, can decide between them.
  EXPECT_TRUE(keyline::is_valid_data_part("123456789012345"));
  EXPECT_FALSE(keyline::is_valid_data_part("1234567890123456"));
  EXPECT_TRUE(keyline::is_valid_data_part(""));
}

}  // namespace
