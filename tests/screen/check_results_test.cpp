// The verdict of each scheme as the operator sees it, and which field is checked.
#include <ostream>

#include "tests/screen/screen_fixture.h"

namespace screen_test {
namespace {

using harness::Key;

// One row of the verdict table: field and keyline say what is typed and where, the later members
// what the screen must then show. The keyline may hold at most 16 characters, because the test
// subtracts its size from 16 in unsigned arithmetic.
struct Verdict {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  int field;  // 0 MOD 10 standard, 1 MOD 10 reverse, 2 MOD 21
  std::string keyline;
  std::string length;
  std::string without_check_digit;
  std::string check_digit;
  std::string status;
  std::string board;
  int status_background;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Verdict& c, std::ostream* out) { *out << c.name; }

int first_line(int field) { return 6 + 6 * field; }

class SchemeVerdict : public VerificationScreen, public testing::WithParamInterface<Verdict> {};

TEST_P(SchemeVerdict, ShowsTheOutputsAndTheVerdictInColour) {
  const Verdict& v = GetParam();
  ASSERT_TRUE(main_screen_is_waiting());
  for (int i = 0; i < v.field; ++i) terminal().press(Key::down);
  terminal().type(v.keyline);
  // Waiting for the echo proves that the keyline landed in the intended field before Enter submits
  // it.
  ASSERT_TRUE(terminal().wait_for_text(first_line(v.field), 60, v.keyline));
  terminal().press(Key::enter);
  ASSERT_TRUE(result_is_shown());
  const int line = first_line(v.field);
  std::string without = v.without_check_digit;
  // An empty expectation becomes 16 spaces, so leftover characters in the output fail the test.
  without.resize(16, ' ');
  EXPECT_TRUE(shows(line, 60, v.keyline + std::string(16 - v.keyline.size(), ' '), white, blue, true));
  EXPECT_TRUE(shows(line + 2, 65, without, white, blue, true));
  EXPECT_TRUE(shows(line + 3, 65, v.check_digit, white, blue, true));
  EXPECT_TRUE(shows(line + 4, 65, v.length, white, blue, true));
  EXPECT_TRUE(shows(line + 3, 85, v.status, black, v.status_background, false, true));
  std::string board = v.board;
  board.resize(65, ' ');
  EXPECT_TRUE(shows(50, 15, board, red, white, true, true));
  // No other group shows anything but its reset values, and no other status line is lit.
  for (int other = 0; other < 3; ++other) {
    if (other == v.field) continue;
    const int other_line = first_line(other);
    EXPECT_TRUE(shows(other_line + 3, 65, "0", white, blue, true));
    EXPECT_TRUE(shows(other_line + 4, 65, "00", white, blue, true));
    EXPECT_TRUE(shows(other_line + 3, 85, std::string(19, ' '), white, blue));
  }
}

// The trailing space fills the 19 columns of the status line, which the other text fills by
// itself.
const std::string passed = "CHECK DIGIT PASSED ";
const std::string invalid = "CHECK DIGIT INVALID";

// The data part 7992739871 tells the two MOD 10 schemes apart: it has an even number of
// characters, so weighting from the left and from the right gives different digits, 4 and 3. With
// invalid characters the length is still counted, "05" for "12 34", but the data part stays blank
// and the check digit is "0".
INSTANTIATE_TEST_SUITE_P(
    AllSchemes, SchemeVerdict,
    testing::Values(
        Verdict{"mod10_standard_passed", 0, "79927398714", "11", "7992739871", "4", passed, "CHECK DIGIT PASSED",
                green},
        Verdict{"mod10_standard_check_digit_invalid", 0, "79927398713", "11", "7992739871", "4", invalid,
                "CHECK DIGIT INVALID", red},
        Verdict{"mod10_standard_invalid_characters", 0, "12 34", "05", "", "0", "MOD 10 INVALID CHAR",
                "MOD 10 INVALID KEYLINE CHARACTERS", red},
        Verdict{"mod10_reverse_passed", 1, "79927398713", "11", "7992739871", "3", passed, "CHECK DIGIT PASSED", green},
        Verdict{"mod10_reverse_check_digit_invalid", 1, "1234569", "07", "123456", "6", invalid, "CHECK DIGIT INVALID",
                red},
        Verdict{"mod10_reverse_invalid_characters", 1, "abc1", "04", "", "0", "MOD 10R INVALID CHA",
                "MOD 10 REVERSE INVALID KEYLINE CHARACTERS", red},
        Verdict{"mod21_passed", 2, "A1B2C3D4E5F6G7HE", "16", "A1B2C3D4E5F6G7H", "E", passed, "CHECK DIGIT PASSED",
                green},
        Verdict{"mod21_check_digit_invalid", 2, "ABC12*", "06", "ABC12", "S", invalid, "CHECK DIGIT INVALID", red},
        Verdict{"mod21_invalid_characters", 2, "XY Z1", "05", "", "0", "MOD 21 INVALID CHAR",
                "MOD 21 INVALID KEYLINE CHARACTERS", red}),
    [](const testing::TestParamInfo<Verdict>& case_info) { return std::string(case_info.param.name); });

// Types keylines into the given fields (empty strings leave a field blank) and submits.
void submit(harness::Terminal& terminal, const std::array<std::string, 3>& keylines) {
  for (int field = 0; field < 3; ++field) {
    terminal.type(keylines[static_cast<std::size_t>(field)]);
    // Down is pressed only between fields, and the cursor must be in the first one on entry.
    if (field < 2) terminal.press(Key::down);
  }
  terminal.press(Key::enter);
}

// In the first three cases the filled fields have different correct check digits, 9, 6 and S, so
// checking the wrong field shows the wrong digit.
TEST_F(VerificationScreen, OnlyTheFirstFilledFieldIsChecked) {
  struct Case {
    std::array<std::string, 3> keylines;
    int checked;
    std::string check_digit;
  } cases[] = {
      {{"1234569", "1234566", "ABC12S"}, 0, "9"},
      {{"", "1234566", "ABC12S"}, 1, "6"},
      {{"", "", "ABC12S"}, 2, "S"},
      {{"", "   7", "ABC12S"}, 1, "0"},  // one character behind spaces is not blank
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(main_screen_is_waiting());
    submit(terminal(), c.keylines);
    ASSERT_TRUE(result_is_shown());
    for (int field = 0; field < 3; ++field) {
      const int line = first_line(field);
      if (field == c.checked) {
        EXPECT_TRUE(shows(line + 3, 65, c.check_digit, white, blue, true)) << "field " << field;
        // In the last case the expected digit "0" equals the reset value, so only the blinking
        // status proves that this field was checked.
        EXPECT_EQ(terminal().cell(line + 3, 85).blink, true);
      } else {
        EXPECT_TRUE(shows(line + 3, 65, "0", white, blue, true)) << "field " << field;
        EXPECT_TRUE(shows(line + 4, 65, "00", white, blue, true));
        EXPECT_TRUE(shows(line + 2, 65, std::string(16, ' '), white, blue, true));
        EXPECT_TRUE(shows(line + 3, 85, std::string(19, ' '), white, blue));
      }
    }
    // Ends the pause, so that the next case finds an empty main screen in the same running
    // program.
    terminal().press(Key::enter);
  }
}

}  // namespace
}  // namespace screen_test
