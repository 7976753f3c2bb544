// Entry on the main screen: moving between the fields, keys that do nothing, the
// outcome without a keyline, the pause, and the way out.
#include <chrono>

#include "tests/screen/screen_fixture.h"

namespace screen_test {
namespace {

using harness::Key;
using namespace std::chrono_literals;

const std::string empty_field(16, ' ');

TEST_F(VerificationScreen, UpAndDownMoveBetweenTheThreeKeylineFields) {
  ASSERT_TRUE(main_screen_is_waiting());
  terminal().type("A1");
  terminal().press(Key::down);
  ASSERT_TRUE(terminal().wait_until([&] { return terminal().cursor() == std::pair{12, 60}; }));
  terminal().type("B");
  terminal().press(Key::down);
  ASSERT_TRUE(terminal().wait_until([&] { return terminal().cursor() == std::pair{18, 60}; }));
  terminal().type("C");
  terminal().press(Key::down);  // the last field: stays
  terminal().press(Key::up);
  // Back in a field, the cursor stands after what it holds, ready to go on typing.
  ASSERT_TRUE(terminal().wait_until([&] {
    return terminal().cursor() == std::pair{12, 61};
  })) << terminal().screen_dump();
  terminal().press(Key::up);
  terminal().press(Key::up);  // the first field: stays
  ASSERT_TRUE(terminal().wait_until([&] { return terminal().cursor() == std::pair{6, 62}; }));
  EXPECT_TRUE(shows(6, 60, "A1              ", white, blue, true));
  EXPECT_TRUE(shows(12, 60, "B               ", white, blue, true));
  EXPECT_TRUE(shows(18, 60, "C               ", white, blue, true));
}

TEST_F(VerificationScreen, OtherFunctionKeysAndControlKeysDoNothing) {
  ASSERT_TRUE(main_screen_is_waiting());
  terminal().type("12");
  for (Key key : {Key::f1, Key::f5, Key::f12, Key::page_up, Key::page_down, Key::insert, Key::tab})
    terminal().press(key);
  terminal().send_bytes("\x01\x02\x07\x0b\x18");  // Ctrl-A, Ctrl-B, BEL, VT, Ctrl-X
  terminal().type("3");
  ASSERT_TRUE(terminal().wait_for_text(6, 60, "123 "));
  EXPECT_EQ(terminal().cursor(), (std::pair{6, 63}));
  EXPECT_TRUE(terminal().running());
  EXPECT_TRUE(shows(9, 65, "0", white, blue, true));
}

TEST_F(VerificationScreen, CtrlSNeverFreezesTheScreen) {
  ASSERT_TRUE(main_screen_is_waiting());
  terminal().send_bytes("\x13");  // would stop the terminal's output until Ctrl-Q
  terminal().type("42");
  ASSERT_TRUE(terminal().wait_for_text(6, 60, "42 ", 2s));
  terminal().press(Key::escape);
  EXPECT_EQ(terminal().wait_for_exit(2s), 0);
}

TEST_F(VerificationScreen, EditingInsideAField) {
  ASSERT_TRUE(main_screen_is_waiting());
  terminal().type("12345");
  terminal().press(Key::left);
  terminal().press(Key::left);
  terminal().press(Key::backspace);  // removes the 3
  terminal().press(Key::home);
  terminal().press(Key::del);  // removes the 1
  terminal().press(Key::end);
  terminal().type("X");
  ASSERT_TRUE(terminal().wait_for_text(6, 60, "245X            ")) << terminal().screen_dump();
  EXPECT_EQ(terminal().cursor(), (std::pair{6, 64}));
}

TEST_F(VerificationScreen, TypingNeverWritesOutsideTheField) {
  ASSERT_TRUE(main_screen_is_waiting());
  terminal().type("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  ASSERT_TRUE(terminal().wait_for_text(6, 60, "ABCDEFGHIJKLMNOP"));
  terminal().settle(50ms);
  EXPECT_TRUE(shows(6, 76, "     ", white, blue));
  EXPECT_TRUE(shows(12, 60, empty_field, white, blue, true));
}

TEST_F(VerificationScreen, CharactersOfOtherAlphabetsAreNotTaken) {
  ASSERT_TRUE(main_screen_is_waiting());
  terminal().type("1é2€3");
  ASSERT_TRUE(terminal().wait_for_text(6, 60, "123"));
  terminal().settle(50ms);
  EXPECT_TRUE(shows(6, 60, "123             ", white, blue, true));
  EXPECT_EQ(terminal().cursor(), (std::pair{6, 63}));
  EXPECT_TRUE(shows(6, 20, "ENTER COMPLETE MOD 10 STANDARD KEYLINE: ", white, black));
}

TEST_F(VerificationScreen, KeySequencesOfEitherCursorModeAreNeverEscape) {
  ASSERT_TRUE(main_screen_is_waiting());
  terminal().send_bytes("\033[B");  // Down as a terminal that ignores the keypad mode sends it
  ASSERT_TRUE(terminal().wait_until([&] { return terminal().cursor() == std::pair{12, 60}; }));
  terminal().send_bytes("\033OB");  // Down in application mode
  ASSERT_TRUE(terminal().wait_until([&] { return terminal().cursor() == std::pair{18, 60}; }));
  terminal().send_bytes("\033[1;5A\033[15~\033x");  // Ctrl-Up, F5 of another terminal, Alt-x
  terminal().type("Z");
  ASSERT_TRUE(terminal().wait_for_text(18, 60, "Z "));
  EXPECT_TRUE(terminal().running());
  // Keys followed by a sequence that never ends are still shown at once.
  terminal().send_bytes("XY\033]52;c;");
  EXPECT_TRUE(terminal().wait_for_text(18, 60, "ZXY ")) << terminal().screen_dump();
}

TEST_F(VerificationScreen, EnterWithNoKeylineSaysSoInRedOnEveryStatusLine) {
  ASSERT_TRUE(main_screen_is_waiting());
  terminal().press(Key::enter);
  ASSERT_TRUE(result_is_shown());
  for (int line : {9, 15, 21}) EXPECT_TRUE(shows(line, 85, "NO KEYLINE ENTERED ", black, red, false, true));
  EXPECT_TRUE(shows(50, 15, "NO KEYLINE ENTERED" + std::string(47, ' '), red, white, true, true));
  for (int line : {9, 15, 21}) EXPECT_TRUE(shows(line, 65, "0", white, blue, true));
  for (int line : {10, 16, 22}) EXPECT_TRUE(shows(line, 65, "00", white, blue, true));
  // The pause field stands over the first character of the program name.
  EXPECT_TRUE(shows(1, 1, " ", white, blue));
  EXPECT_TRUE(shows(1, 2, "ORVANTISMELOKRA", white, black));
}

TEST_F(VerificationScreen, EscapeOrEnterInThePauseGoesOnToAnEmptyScreen) {
  for (Key leave : {Key::escape, Key::enter}) {
    ASSERT_TRUE(main_screen_is_waiting());
    terminal().press(Key::enter);
    ASSERT_TRUE(result_is_shown());
    // Blank at every result: the "x" typed in the last pause is not shown over the name.
    EXPECT_TRUE(shows(1, 1, " ", white, blue));
    terminal().type("x");  // what is typed in the pause field is not looked at
    terminal().press(leave);
    ASSERT_TRUE(main_screen_is_waiting());
    EXPECT_TRUE(terminal().running());
    for (int line : {9, 15, 21}) EXPECT_TRUE(shows(line, 85, std::string(19, ' '), white, blue));
    EXPECT_TRUE(shows(50, 15, std::string(65, ' '), red, white, true, true));
    EXPECT_TRUE(shows(1, 1, "D", white, black));
  }
}

TEST_F(VerificationScreen, AfterAResultTheNextScreenIsEmpty) {
  ASSERT_TRUE(main_screen_is_waiting());
  terminal().type("12345674");
  terminal().press(Key::down);
  terminal().type("99");
  terminal().press(Key::enter);
  ASSERT_TRUE(result_is_shown());
  terminal().press(Key::enter);
  ASSERT_TRUE(main_screen_is_waiting());
  for (int line : {6, 12, 18}) EXPECT_TRUE(shows(line, 60, empty_field, white, blue, true));
  for (int line : {8, 14, 20}) EXPECT_TRUE(shows(line, 65, empty_field, white, blue, true));
  for (int line : {10, 16, 22}) EXPECT_TRUE(shows(line, 65, "00", white, blue, true));
  EXPECT_TRUE(shows(9, 85, std::string(19, ' '), white, blue));
}

TEST_F(VerificationScreen, EscapeEndsTheProgramPromptlyEvenWithKeylinesTyped) {
  ASSERT_TRUE(main_screen_is_waiting());
  terminal().type("12345674");
  terminal().press(Key::down);
  terminal().type("ABC12S");
  ASSERT_TRUE(terminal().wait_for_text(12, 60, "ABC12S"));
  const auto pressed = std::chrono::steady_clock::now();
  terminal().press(Key::escape);
  const std::optional<int> status = terminal().wait_for_exit();
  const auto waited = std::chrono::steady_clock::now() - pressed;
  ASSERT_TRUE(status.has_value()) << terminal().screen_dump();
  EXPECT_EQ(*status, 0);
  // A lone Escape is told from a key's sequence within a short delay, not the library's second.
  EXPECT_LT(waited, 700ms);
  EXPECT_FALSE(terminal().alternate_screen()) << "the terminal is given back as it was";
}

}  // namespace
}  // namespace screen_test
