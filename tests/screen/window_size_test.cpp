// A window too small for the screen, and windows that change size.
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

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

// Window sizes at the edges of what a pseudo-terminal reports (0 to 65535 each way) and
// of what the terminal library holds (32767 lines or columns, 2048x2048 cells). The
// emulated screen stays 104x50; only the program is told the size.
struct EdgeSize {
  const char* name;
  int lines;
  int columns;
  bool fits;  // the main screen is shown, else the size message
};
void PrintTo(const EdgeSize& size, std::ostream* out) { *out << size.name; }

const EdgeSize edge_sizes[] = {
    {"one_by_one", 1, 1, false},
    {"one_line", 1, 104, false},
    {"just_too_narrow", 50, 103, false},
    {"most_lines_the_library_holds", 32767, 104, true},
    {"one_line_more", 32768, 104, true},
    {"one_column_more", 50, 32768, true},
    {"most_lines_a_pty_reports", 65535, 104, true},
    {"most_columns_a_pty_reports", 50, 65535, true},
    {"largest_square_the_library_holds", 2048, 2048, true},
    {"one_cell_more_than_it_holds", 2048, 2049, true},
    {"largest_pty", 65535, 65535, true},
    {"most_lines_but_too_narrow", 65535, 103, false},
    {"most_columns_but_too_short", 49, 65535, false},
};

class EdgeWindowSize : public VerificationScreen, public testing::WithParamInterface<EdgeSize> {
 protected:
  void SetUp() override {}

  // The main screen with `typed` in the first field, or the size message with the
  // window's real size, cut to the window: nothing is drawn outside it.
  testing::AssertionResult shows_what_fits(const EdgeSize& size, std::string_view typed) {
    if (size.fits) {
      if (terminal().wait_until([&] {
            return terminal().text_at(49, 1, "ESCAPE=END/EXIT") && terminal().text_at(6, 60, typed) &&
                   terminal().cursor() == std::pair{6, 60 + static_cast<int>(typed.size())};
          }))
        return testing::AssertionSuccess();
      return testing::AssertionFailure() << "no main screen:\n" << terminal().screen_dump();
    }
    const std::string message[] = {"SCREEN NEEDS 104 X 50",
                                   "WINDOW IS " + std::to_string(size.columns) + " X " + std::to_string(size.lines),
                                   "ENLARGE IT, OR ESCAPE=END/EXIT", ""};
    const auto shown = [&](int line) {
      if (line > size.lines) return std::string();
      return message[line - 1].substr(0, static_cast<std::size_t>(size.columns));
    };
    if (terminal().wait_until([&] {
          for (int line = 1; line <= 4; ++line)
            if (terminal().line_text(line) != shown(line)) return false;
          return true;
        }))
      return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no size message cut to " << size.columns << "x" << size.lines << ":\n"
                                       << terminal().screen_dump();
  }

  // Back at 104x50 the main screen is whole, keeps what was typed, and Escape ends the
  // program with the terminal given back.
  void comes_back_whole(std::string_view typed) {
    terminal().resize(50, 104);
    ASSERT_TRUE(shows_what_fits({"104x50", 50, 104, true}, typed));
    terminal().settle(50ms);
    EXPECT_TRUE(shows(1, 1, "DORVANTISMELOKRA", white, black));
    EXPECT_TRUE(shows(50, 1, "MESSAGE BOARD:", red, white));
    terminal().press(Key::escape);
    EXPECT_EQ(terminal().wait_for_exit(), 0);
    EXPECT_FALSE(terminal().alternate_screen());
  }
};

TEST_P(EdgeWindowSize, AtStartIsShownWithinWhatTheLibraryHolds) {
  const EdgeSize& size = GetParam();
  harness::Options options = program_options();
  options.reported_size = std::pair{size.lines, size.columns};
  start(options);
  ASSERT_TRUE(shows_what_fits(size, ""));
  comes_back_whole("");
}

TEST_P(EdgeWindowSize, AfterAResizeIsShownWithinWhatTheLibraryHolds) {
  const EdgeSize& size = GetParam();
  start(program_options());
  ASSERT_TRUE(main_screen_is_waiting());
  terminal().type("1234");
  ASSERT_TRUE(terminal().wait_for_text(6, 60, "1234"));
  terminal().report_size(size.lines, size.columns);
  ASSERT_TRUE(shows_what_fits(size, "1234"));
  // At a size that fits, keys are still taken; while too small, they are not.
  terminal().type("5");
  terminal().settle(100ms);
  comes_back_whole(size.fits ? "12345" : "1234");
}

INSTANTIATE_TEST_SUITE_P(Pty, EdgeWindowSize, testing::ValuesIn(edge_sizes),
                         [](const testing::TestParamInfo<EdgeSize>& case_info) {
                           return std::string(case_info.param.name);
                         });

// On its way to a new size the terminal library passes through the new lines by the old
// columns. Between the two most extreme shapes that is 32767x32767 cells, gigabytes and
// many seconds of work, unless the program goes there by a size within its own cap.
struct ShapeSwitch {
  const char* name;
  std::pair<int, int> from;  // lines, columns
  std::pair<int, int> to;
};
void PrintTo(const ShapeSwitch& shapes, std::ostream* out) { *out << shapes.name; }

const ShapeSwitch shape_switches[] = {
    {"one_line_to_one_column", {1, 32767}, {32767, 1}},
    {"one_column_to_one_line", {32767, 1}, {1, 32767}},
    {"widest_to_longest_held", {2, 32767}, {32767, 128}},
};

// The most memory the process has held at once, in KiB; 0 where it cannot be read.
long peak_resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string name;
  long kib = 0;
  while (status >> name) {
    if (name == "VmHWM:" && status >> kib) return kib;
    status.ignore(1 << 20, '\n');
  }
  return 0;
}

class ExtremeShapes : public VerificationScreen, public testing::WithParamInterface<ShapeSwitch> {};

TEST_P(ExtremeShapes, AreSwitchedBetweenWithinTheCellCap) {
  const ShapeSwitch& shapes = GetParam();
  ASSERT_TRUE(main_screen_is_waiting());
  terminal().type("1234");
  ASSERT_TRUE(terminal().wait_for_text(6, 60, "1234"));
  terminal().report_size(shapes.from.first, shapes.from.second);
  terminal().settle(200ms);
  terminal().report_size(shapes.to.first, shapes.to.second);
  terminal().settle(200ms);
  terminal().report_size(50, 104);
  // Within the cap every switch is a matter of a fraction of a second (through 32767x32767
  // cells it took 16 s and more).
  EXPECT_TRUE(terminal().wait_until([&] {
    return terminal().text_at(49, 1, "ESCAPE=END/EXIT") && terminal().cursor() == std::pair{6, 64};
  })) << terminal().screen_dump();
  // The cap's 4 M cells are a few hundred megabytes in the library's tables.
  const long peak_kib = peak_resident_kib(terminal().pid());
  EXPECT_LT(peak_kib, 1024L * 1024) << "peak resident memory " << peak_kib / 1024 << " MiB";
  EXPECT_TRUE(terminal().text_at(6, 60, "1234"));
  terminal().press(Key::escape);
  EXPECT_EQ(terminal().wait_for_exit(10s), 0);
}

INSTANTIATE_TEST_SUITE_P(Pty, ExtremeShapes, testing::ValuesIn(shape_switches),
                         [](const testing::TestParamInfo<ShapeSwitch>& case_info) {
                           return std::string(case_info.param.name);
                         });

// A size the terminal library cannot get the memory for: the screen stays as it was and
// the program goes on. The address space is limited to less than 2048x2048 cells take
// (the library then keeps its lines and columns, some of its tables half resized).
TEST_F(VerificationScreen, ASizeRefusedForWantOfMemoryKeepsTheScreenItHad) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
  harness::Options options = program_options();
  options.prefix = {"prlimit", "--as=" + std::to_string(160L * 1024 * 1024)};
  start(options);
  ASSERT_TRUE(main_screen_is_waiting());
  terminal().type("1234");
  ASSERT_TRUE(terminal().wait_for_text(6, 60, "1234"));
  terminal().report_size(2048, 2048);
  terminal().settle(300ms);
  terminal().type("5");
  EXPECT_TRUE(terminal().wait_for_text(6, 60, "12345")) << terminal().screen_dump();
  EXPECT_TRUE(shows(1, 1, "DORVANTISMELOKRA", white, black));
  terminal().report_size(50, 104);
  terminal().settle(100ms);
  EXPECT_TRUE(shows(50, 1, "MESSAGE BOARD:", red, white));
  terminal().press(Key::escape);
  EXPECT_EQ(terminal().wait_for_exit(), 0);
}

// LINES and COLUMNS in the environment are not the window's size: from the start the
// window's own (as its terminal reports it) stands, or, where it reports none, the terminal
// description's (80x24 for this type).
struct SizeInEnvironment {
  const char* name;
  std::vector<std::string> settings;
  std::optional<std::pair<int, int>> reported_size;  // lines, columns; else the window's 50x104
  const char* message;                               // the size message's second line, or nullptr for the main screen
};
void PrintTo(const SizeInEnvironment& size, std::ostream* out) { *out << size.name; }

const SizeInEnvironment sizes_in_environment[] = {
    {"smaller_than_the_window", {"LINES=24", "COLUMNS=80"}, std::nullopt, nullptr},
    {"larger_than_the_window", {"LINES=60", "COLUMNS=120"}, std::nullopt, nullptr},
    {"lines_alone", {"LINES=30"}, std::nullopt, nullptr},
    {"window_too_large_to_hold", {"LINES=24", "COLUMNS=80"}, std::pair{65535, 65535}, nullptr},
    {"window_too_small", {"LINES=50", "COLUMNS=104"}, std::pair{40, 100}, "WINDOW IS 100 X 40"},
    {"window_reports_no_size", {"LINES=50", "COLUMNS=104"}, std::pair{0, 0}, "WINDOW IS 80 X 24"},
};

class SizeSettings : public VerificationScreen, public testing::WithParamInterface<SizeInEnvironment> {
 protected:
  void SetUp() override {}
};

TEST_P(SizeSettings, DoNotOutrankTheWindowsOwnSize) {
  const SizeInEnvironment& size = GetParam();
  harness::Options options = program_options();
  options.extra_environment = size.settings;
  options.reported_size = size.reported_size;
  start(options);
  if (size.message != nullptr) {
    ASSERT_TRUE(terminal().wait_for_text(2, 1, size.message)) << terminal().screen_dump();
    terminal().press(Key::escape);
    EXPECT_EQ(terminal().wait_for_exit(), 0);
    return;
  }
  ASSERT_TRUE(main_screen_is_waiting());
  EXPECT_TRUE(shows(1, 1, "DORVANTISMELOKRA", white, black));
  EXPECT_TRUE(shows(50, 1, "MESSAGE BOARD:", red, white));
  terminal().type("ABC12T");
  terminal().press(Key::down);
  terminal().press(Key::down);
  terminal().press(Key::enter);
  ASSERT_TRUE(result_is_shown());
  EXPECT_TRUE(shows(9, 85, "CHECK DIGIT INVALID", black, red, false, true));
  EXPECT_TRUE(shows(1, 2, "ORVANTISMELOKRA", white, black));
  terminal().press(Key::enter);
  ASSERT_TRUE(main_screen_is_waiting());
  terminal().press(Key::escape);
  EXPECT_EQ(terminal().wait_for_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Environment, SizeSettings, testing::ValuesIn(sizes_in_environment),
                         [](const testing::TestParamInfo<SizeInEnvironment>& case_info) {
                           return std::string(case_info.param.name);
                         });

// A terminal that reports no size: at start the terminal description's size stands
// (80x24 for this type); later, the size the window had stays.
TEST_F(VerificationScreen, AWindowThatReportsNoSizeKeepsTheSizeItHad) {
  ASSERT_TRUE(main_screen_is_waiting());
  terminal().report_size(0, 0);
  terminal().settle(100ms);
  EXPECT_TRUE(main_screen_is_waiting());
  terminal().type("12");
  EXPECT_TRUE(terminal().wait_for_text(6, 60, "12"));
  terminal().press(Key::escape);
  EXPECT_EQ(terminal().wait_for_exit(), 0);

  harness::Options options = program_options();
  options.reported_size = std::pair{0, 0};
  start(options);
  ASSERT_TRUE(terminal().wait_for_text(2, 1, "WINDOW IS 80 X 24")) << terminal().screen_dump();
  terminal().press(Key::escape);
  EXPECT_EQ(terminal().wait_for_exit(), 0);
}

}  // namespace
}  // namespace screen_test
