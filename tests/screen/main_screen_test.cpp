// The main screen as the operator sees it right after the start.
#include <set>
#include <utility>

#include "tests/screen/screen_fixture.h"

namespace screen_test {
namespace {

// A run of text in one style, with line and column counted from 1. Its spaces count too: they are
// compared and marked as covered.
struct Shown {
  int line;
  int column;
  std::string text;
  int foreground;
  int background;
  bool bold;
  bool blink;
};

// Fills up with spaces, but would also cut a text longer than the width.
std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

const std::string key_line = padded("ESCAPE=END/EXIT   UP/DOWN ARROW=MOVE BETWEEN FIELDS   ENTER=SUBMIT/CONTINUE", 79);

// Everything the empty main screen shows outside the blue background, item by item.
std::vector<Shown> empty_main_screen() {
  // Positions follow from the label widths: a 40-character prompt at column 20 puts its field at
  // 60, and a 45-character output label puts its value at 65. The weekday, date and time are left
  // out because they change with the clock.
  std::vector<Shown> items = {
      {1, 1, "DORVANTISMELOKRA", white, black, false, false},
      {1, 30, padded("ORVANEL", 40), white, black, false, false},
      {2, 28, padded("TELMARIC", 40), white, black, false, false},
      {3, 26, padded("TRADITIONAL ZEB KEYLINE VERIFICATION", 40), white, black, false, false},
      {6, 20, "ENTER COMPLETE MOD 10 STANDARD KEYLINE: ", white, black, false, false},
      {8, 20, "      MOD 10 KEYLINE NO CHECK DIGIT        : ", white, black, false, false},
      {9, 20, "      MOD 10 STANDARD CHECK DIGIT          : ", white, black, false, false},
      {10, 20, "      MOD 10 STANDARD KEYLINE LENGTH       : ", white, black, false, false},
      {12, 20, "ENTER COMPLETE MOD 10 REVERSE KEYLINE : ", white, black, false, false},
      {14, 20, "      MOD 10 REVERSE KEYLINE NO CHECK DIGIT: ", white, black, false, false},
      {15, 20, "      MOD 10 REVERSE CHECK DIGIT           : ", white, black, false, false},
      {16, 20, "      MOD 10 REVERSE KEYLINE LENGTH        : ", white, black, false, false},
      {18, 20, "ENTER COMPLETE MOD 21 KEYLINE         : ", white, black, false, false},
      {20, 20, "      MOD 21 KEYLINE NO CHECK DIGIT        : ", white, black, false, false},
      {21, 20, "      MOD 21 CHECK DIGIT                   : ", white, black, false, false},
      {22, 20, "      MOD 21 KEYLINE LENGTH                : ", white, black, false, false},
      {49, 1, key_line, white, blue, true, false},
      {50, 1, "MESSAGE BOARD:", red, white, false, false},
      {50, 15, std::string(65, ' '), red, white, true, true},
  };
  // Each keyline group: the empty field, then the reset outputs "0" and "00".
  for (int line : {6, 12, 18}) {
    items.push_back({line, 60, std::string(16, ' '), white, blue, true, false});
    items.push_back({line + 2, 65, std::string(16, ' '), white, blue, true, false});
    items.push_back({line + 3, 65, "0", white, blue, true, false});
    items.push_back({line + 4, 65, "00", white, blue, true, false});
  }
  return items;
}

// The same picture on a terminal of 256 colours and on one of 8 colours and 64 pairs.
class MainScreenOn : public VerificationScreen, public testing::WithParamInterface<const char*> {
 protected:
  // The terminal type has to be set in the options before start() launches the program with them.
  void SetUp() override {
    harness::Options options = program_options();
    options.term = GetParam();
    start(options);
  }
};

// Works in three passes: the listed items, the header band, then the remaining cells. The first
// two record each cell they account for, so that the last can demand plain blue everywhere else on
// the 50 by 104 screen.
TEST_P(MainScreenOn, StartsOnTheMainScreenLaidOutCellByCell) {
  ASSERT_TRUE(main_screen_is_waiting());
  std::set<std::pair<int, int>> covered;
  for (const Shown& item : empty_main_screen()) {
    EXPECT_TRUE(shows(item.line, item.column, item.text, item.foreground, item.background, item.bold, item.blink));
    // Counts one column per byte, so the listed texts must stay plain ASCII.
    for (std::size_t i = 0; i < item.text.size(); ++i) covered.insert({item.line, item.column + static_cast<int>(i)});
  }
  // The header band: lines 1 to 3 are black; the day, date and time show on it.
  for (int line = 1; line <= 3; ++line)
    for (int column = 1; column <= 104; ++column) {
      EXPECT_EQ(terminal().cell(line, column).background, black) << line << "," << column;
      // The whole band is marked, gaps between its texts included, or the last pass would report
      // its black cells as not blue.
      covered.insert({line, column});
    }
  EXPECT_EQ(terminal().cell(1, 83).foreground, white);
  // Separators stand still whatever the clock says: the date starts at column 93, so its first
  // slash is at 95, and the time starts at 95, so its first colon is at 97.
  EXPECT_EQ(terminal().cell(1, 95).character, "/");
  EXPECT_EQ(terminal().cell(2, 97).character, ":");
  // Every other cell keeps the blue of the blank screen.
  int not_blue = 0;
  for (int line = 1; line <= 50; ++line)
    for (int column = 1; column <= 104; ++column) {
      if (covered.count({line, column}) != 0) continue;
      const harness::Cell cell = terminal().cell(line, column);
      if (cell.background != blue || cell.character != " ") {
        // Only the first five stray cells are reported one by one, but the count goes on, so a
        // wrong background does not flood the log with thousands of failures.
        if (++not_blue <= 5) ADD_FAILURE() << "line " << line << ", column " << column << ": " << cell;
      }
    }
  EXPECT_EQ(not_blue, 0) << terminal().screen_dump();
  // Entry begins at the first column of the first keyline field.
  EXPECT_EQ(terminal().cursor(), (std::pair{6, 60}));
}

INSTANTIATE_TEST_SUITE_P(Terminal, MainScreenOn, testing::Values("xterm-256color", "xterm"),
                         [](const testing::TestParamInfo<const char*>& case_info) {
                           // Test names may not contain a hyphen, so "xterm-256color" cannot be
                           // used as it is.
                           return std::string(case_info.param) == "xterm" ? "xterm" : "xterm_256color";
                         });

}  // namespace
}  // namespace screen_test
