// A window too small for the screen, and windows that change size.
#include "tests/screen/screen_fixture.h"

namespace screen_test {
namespace {

using harness::Key;

class SmallWindow : public VerificationScreen {
 protected:
  void SetUp() override {
    harness::Options options = program_options();
    options.lines = 24;
    options.columns = 80;
    start(options);
  }
  testing::AssertionResult says_it_is_too_small(int columns, int lines) {
    const std::string has = "WINDOW IS " + std::to_string(columns) + " X " + std::to_string(lines);
    if (terminal().wait_until([&] {
          return terminal().text_at(1, 1, "SCREEN NEEDS 104 X 50") && terminal().text_at(2, 1, has) &&
                 terminal().text_at(3, 1, "ENLARGE IT, OR ESCAPE=END/EXIT");
        }))
      return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no size message:\n" << terminal().screen_dump();
  }
};

TEST_F(SmallWindow, SaysWhatSizeItNeedsAndEscapeStillEnds) {
  ASSERT_TRUE(says_it_is_too_small(80, 24));
  EXPECT_EQ(terminal().line_text(6), "") << "no piece of the screen is shown";
  terminal().press(Key::escape);
  EXPECT_EQ(terminal().wait_for_exit(), 0);
}

TEST_F(SmallWindow, GrowingLargeEnoughShowsTheWholeScreen) {
  ASSERT_TRUE(says_it_is_too_small(80, 24));
  terminal().resize(50, 104);
  ASSERT_TRUE(main_screen_is_waiting());
  EXPECT_TRUE(shows(1, 1, "DORVANTISMELOKRA", white, black));
  EXPECT_TRUE(shows(6, 60, std::string(16, ' '), white, blue, true));
  EXPECT_TRUE(shows(50, 1, "MESSAGE BOARD:", red, white));
}

TEST_F(SmallWindow, KeysTypedWhileTooSmallAreNotTaken) {
  ASSERT_TRUE(says_it_is_too_small(80, 24));
  terminal().type("99");  // the operator cannot see the fields
  terminal().press(Key::enter);
  // A second small size: the message follows it, and the keys before it were read by then.
  terminal().resize(30, 90);
  ASSERT_TRUE(says_it_is_too_small(90, 30));
  terminal().settle(100ms);
  terminal().resize(50, 104);
  ASSERT_TRUE(main_screen_is_waiting());
  EXPECT_TRUE(shows(9, 85, std::string(19, ' '), white, blue)) << "Enter was not taken either";
}

TEST_F(VerificationScreen, ShrinkingDuringEntryKeepsWhatWasTyped) {
  ASSERT_TRUE(main_screen_is_waiting());
  terminal().type("12345674");
  terminal().press(Key::down);
  terminal().type("ABC");
  ASSERT_TRUE(terminal().wait_for_text(12, 60, "ABC"));
  terminal().resize(40, 100);
  ASSERT_TRUE(terminal().wait_for_text(2, 1, "WINDOW IS 100 X 40")) << terminal().screen_dump();
  terminal().resize(50, 104);
  ASSERT_TRUE(terminal().wait_for_text(49, 1, "ESCAPE=END/EXIT")) << terminal().screen_dump();
  terminal().settle(50ms);
  EXPECT_TRUE(shows(6, 60, "12345674        ", white, blue, true));
  EXPECT_TRUE(shows(12, 60, "ABC             ", white, blue, true));
  EXPECT_TRUE(shows(1, 1, "DORVANTISMELOKRA", white, black));
  EXPECT_EQ(terminal().cursor(), (std::pair{12, 63}));
  terminal().press(Key::up);
  terminal().press(Key::enter);
  ASSERT_TRUE(result_is_shown());
  EXPECT_TRUE(shows(9, 85, "CHECK DIGIT PASSED ", black, green, false, true));
}

TEST_F(VerificationScreen, ResizingDuringThePauseRepaintsTheResultWhole) {
  ASSERT_TRUE(main_screen_is_waiting());
  terminal().type("ABC12T");
  terminal().press(Key::down);
  terminal().press(Key::down);
  terminal().press(Key::enter);
  ASSERT_TRUE(result_is_shown());
  const std::string board = terminal().text(50, 15, 65);
  terminal().resize(60, 120);
  terminal().settle(100ms);
  terminal().resize(50, 104);
  ASSERT_TRUE(terminal().wait_until([&] { return terminal().text(50, 15, 65) == board; }));
  terminal().settle(50ms);
  EXPECT_TRUE(shows(1, 2, "ORVANTISMELOKRA", white, black));
  EXPECT_TRUE(shows(9, 85, "CHECK DIGIT INVALID", black, red, false, true));
  EXPECT_TRUE(shows(10, 65, "06", white, blue, true));
  EXPECT_EQ(terminal().cursor(), (std::pair{1, 1}));
  terminal().press(Key::enter);
  ASSERT_TRUE(main_screen_is_waiting());
}

}  // namespace
}  // namespace screen_test
