/*
 * Replays key presses against a fixed-width field and compares the text and cursor that
 * console::edit_field leaves. Each case goes through one parameterised test, which feeds its keys
 * in one at a time: the field is changed in place, and the cursor returned by one call is the
 * input of the next. Cursors count from 0 and may equal the width, the place just after the last
 * character. A separate test covers end_of_text.
 */
#include "console/field_editing.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using console::KeyName;
using console::KeyPress;

KeyPress key(KeyName name) { return {name, ' ', 0}; }
KeyPress typed(char c) { return {KeyName::character, c, 0}; }

struct EditCase {
  const char* name;
  std::string field;  // before
  std::size_t cursor;
  std::vector<KeyPress> keys;
  std::string expected_field;
  std::size_t expected_cursor;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

class FieldEditing : public testing::TestWithParam<EditCase> {};

TEST_P(FieldEditing, LeavesTheFieldAndCursorAsAnOperatorExpects) {
  const EditCase& c = GetParam();
  std::string field = c.field;
  std::size_t cursor = c.cursor;
  for (const KeyPress& k : c.keys) cursor = console::edit_field(field, cursor, k);
  EXPECT_EQ(field, c.expected_field);
  EXPECT_EQ(cursor, c.expected_cursor);
  EXPECT_EQ(field.size(), c.field.size()) << "the field never changes width";
}

std::vector<KeyPress> typed_text(const std::string& text) {
  std::vector<KeyPress> keys;
  for (char c : text) keys.push_back(typed(c));
  return keys;
}

// Trailing spaces are the field's empty places, so they must be written out in both texts of a
// case. Backspace at cursor 3 of "12345 " removes the 3, moves the 45 left and fills the end with
// a space: "1245  ", cursor 2. In the last case cursor 9 is first brought back to 2, where no
// place is left, so the x is refused. The lambda makes each case's name part of a test name, so
// names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, FieldEditing,
    testing::Values(
        EditCase{"typing_fills_from_the_left", "      ", 0, typed_text("123"), "123   ", 3},
        EditCase{"typing_past_the_width_is_refused", "    ", 0, typed_text("123456"), "1234", 4},
        EditCase{"typing_overwrites_at_the_cursor", "12345 ", 1, typed_text("ab"), "1ab45 ", 3},
        EditCase{"backspace_closes_the_gap", "12345 ", 3, {key(KeyName::backspace)}, "1245  ", 2},
        EditCase{"backspace_at_the_left_edge_does_nothing", "123 ", 0, {key(KeyName::backspace)}, "123 ", 0},
        EditCase{"backspace_at_the_end_of_a_full_field", "1234", 4, {key(KeyName::backspace)}, "123 ", 3},
        EditCase{"delete_closes_the_gap_under_the_cursor", "12345 ", 1, {key(KeyName::delete_character)}, "1345  ", 1},
        EditCase{"delete_past_the_end_does_nothing", "1234", 4, {key(KeyName::delete_character)}, "1234", 4},
        EditCase{"left_stops_at_the_edge", "12  ", 1, {key(KeyName::left), key(KeyName::left)}, "12  ", 0},
        EditCase{"right_stops_past_the_last_place",
                 "12",
                 1,
                 {key(KeyName::right), key(KeyName::right), key(KeyName::right)},
                 "12",
                 2},
        EditCase{"home_then_type_replaces_the_first", "123 ", 3, {key(KeyName::home), typed('9')}, "923 ", 1},
        EditCase{"end_goes_past_the_last_character", "12 4  ", 0, {key(KeyName::end)}, "12 4  ", 4},
        EditCase{"keys_that_do_not_edit_change_nothing",
                 "12  ",
                 2,
                 {key(KeyName::enter), key(KeyName::up), key(KeyName::function_key), key(KeyName::ignored)},
                 "12  ",
                 2},
        EditCase{"a_cursor_beyond_the_field_is_brought_back", "12", 9, {typed('x')}, "12", 2}),
    [](const testing::TestParamInfo<EditCase>& case_info) { return std::string(case_info.param.name); });

// Leading spaces count: in "  7 " the 7 is at index 2, so the end is 3. A blank text ends at 0.
TEST(EndOfText, IsAfterTheLastNonSpace) {
  EXPECT_EQ(console::end_of_text(std::string("    ")), 0u);
  EXPECT_EQ(console::end_of_text(std::string("  7 ")), 3u);
  EXPECT_EQ(console::end_of_text(std::string("1234")), 4u);
}

}  // namespace
