// Bursts of random bytes on the real terminal: printable and control characters, stray
// and partial escape sequences, UTF-8 of several bytes, a long paste with newlines. After
// each burst the program still runs, nothing is written outside the places the screen
// writes to, the keyline fields hold only printable characters and never spill past
// column 75, and once brought back to the empty main screen every cell is as it was at
// the start. Each burst comes from a fixed seed, so a failure can be replayed.
#include <array>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/screen/screen_fixture.h"

namespace screen_test {
namespace {

using harness::Key;

constexpr int lines = 50;
constexpr int columns = 104;
constexpr std::array<int, 3> keyline_field_lines = {6, 12, 18};

// Bytes the pseudo-terminal acts on before the program can read them: the signal
// characters Ctrl-C, Ctrl-\ and Ctrl-Z. Ctrl-S and Ctrl-Q are keys like any other, since
// the program turns flow control off.
constexpr std::string_view line_discipline_bytes = "\x03\x1c\x1a";
constexpr char escape = '\x1b';

// Sequences of other terminals and of none: keys, keys with modifiers, Alt with a key,
// reports, strings without their end, and sequences cut short.
const std::vector<std::string> escape_sequences = {
    "\x1b[A",      "\x1bOB",     "\x1b[3~",          "\x1b[15~",   "\x1b[1;5C", "\x1b[200~",
    "\x1bx",       "\x1b\x1b[D", "\x1b]0;title\x07", "\x1b]52;c;", "\x1bP1$r",  "\x1b_apc",
    "\x1b[12;40R", "\x1b[?1;2c", "\x1b[<0;10;5M",    "\x1b[M !!",  "\x1b[",     "\x1bO",
    "\x1b[99999",  "\x1b[1;",    "\x1b\\",           "\x1bN",      "\x1b[\x7f", "\x1b\r",
};

// Characters of other alphabets, and bytes that are no UTF-8 at all.
const std::vector<std::string> other_alphabets = {
    "\xc3\xa9", "\xe2\x82\xac", "\xe6\x97\xa5", "\xf0\x9d\x84\x9e", "\xf0\x9f\x98\x80",
    "\xc3",     "\x80",         "\xff\xfe",     "\xe2\x82",         "\xed\xa0\x80",
};

class RandomInput {
 public:
  explicit RandomInput(unsigned seed) : random_(seed) {}

  // A burst of mixed pieces. Its escapes are always followed by more bytes: a lone
  // Escape at the end would end the program, as it should.
  std::string burst() {
    std::string bytes;
    const int pieces = between(15, 60);
    for (int i = 0; i < pieces; ++i) bytes += piece();
    if (bytes.back() == escape) bytes += printable();
    return bytes;
  }

  // What a paste from another window brings: hundreds of characters in lines of
  // keyline characters, lower case, punctuation, tabs and other alphabets.
  std::string paste() {
    std::string bytes;
    while (bytes.size() < 600) {
      const int length = between(0, 40);
      for (int i = 0; i < length; ++i) {
        const int kind = between(0, 9);
        if (kind < 6) {
          bytes += "/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[between(0, 36)];
        } else if (kind < 8) {
          bytes += printable();
        } else if (kind < 9) {
          bytes += '\t';
        } else {
          bytes += pick(other_alphabets);
        }
      }
      bytes += between(0, 2) == 0 ? "\r\n" : "\n";
    }
    return bytes;
  }

 private:
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  const std::string& pick(const std::vector<std::string>& choices) {
    return choices[static_cast<std::size_t>(between(0, static_cast<int>(choices.size()) - 1))];
  }

  char printable() { return static_cast<char>(between(0x20, 0x7e)); }

  char control() {
    for (;;) {
      const int byte = between(0, 0x20);
      const char c = byte == 0x20 ? '\x7f' : static_cast<char>(byte);
      if (c != escape && line_discipline_bytes.find(c) == std::string_view::npos) return c;
    }
  }

  // Escape and up to six bytes of anything but the terminal's own characters.
  std::string random_sequence() {
    std::string bytes(1, escape);
    const int length = between(1, 6);
    while (static_cast<int>(bytes.size()) <= length) {
      const char c = static_cast<char>(between(0, 0xff));
      if (line_discipline_bytes.find(c) == std::string_view::npos) bytes += c;
    }
    return bytes;
  }

  std::string piece() {
    const int kind = between(0, 19);
    if (kind < 7) return run();
    if (kind < 11) return std::string(1, control());
    if (kind < 14) return pick(escape_sequences);
    if (kind < 16) return random_sequence();
    if (kind < 19) return pick(other_alphabets);
    return between(0, 1) == 0 ? "\r" : "\n";  // Enter: the entry is checked, then the pause
  }

  std::string run() {
    std::string text;
    const int length = between(1, 8);
    for (int i = 0; i < length; ++i) text += printable();
    return text;
  }

  std::mt19937 random_;
};

// The bytes as C escapes, so that a failing burst can be read and replayed.
std::string escaped(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f && c != '\\' && c != '"') {
      text += c;
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02x", byte);
      text += code;
    }
  }
  return text;
}

// The places the screen writes to while it runs: everything else must never change.
bool may_change(int line, int column) {
  if (line <= 3 && column >= 81) return true;                   // day, date and time
  if (line == 1 && column == 1) return true;                    // the pause field
  if (line == 50 && column >= 15 && column <= 79) return true;  // the message board
  for (const int first : keyline_field_lines) {
    if (line == first && column >= 60 && column <= 75) return true;                           // keyline field
    if (line == first + 2 && column >= 65 && column <= 80) return true;                       // without check digit
    if (line == first + 3 && (column == 65 || (column >= 85 && column <= 103))) return true;  // digit, status
    if (line == first + 4 && column >= 65 && column <= 66) return true;                       // keyline length
  }
  return false;
}

using Picture = std::vector<harness::Cell>;

class RandomInputScreen : public VerificationScreen {
 protected:
  Picture picture() const {
    Picture cells;
    for (int line = 1; line <= lines; ++line)
      for (int column = 1; column <= columns; ++column) cells.push_back(terminal_->cell(line, column));
    return cells;
  }

  // Compares the screen with the picture taken at the start, cell by cell, leaving out
  // the clock and, unless `everywhere`, the places the screen writes to.
  testing::AssertionResult unchanged_from_start(bool everywhere) const {
    const Picture now = picture();
    for (int line = 1; line <= lines; ++line)
      for (int column = 1; column <= columns; ++column) {
        if (line <= 3 && column >= 81) continue;
        if (!everywhere && may_change(line, column)) continue;
        const auto at = static_cast<std::size_t>((line - 1) * columns + (column - 1));
        if (now[at] != start_[at])
          return testing::AssertionFailure() << "line " << line << ", column " << column << ": " << now[at]
                                             << ", at the start " << start_[at] << "\n"
                                             << terminal_->screen_dump();
      }
    return testing::AssertionSuccess();
  }

  testing::AssertionResult fields_hold_printable_characters() const {
    for (const int line : keyline_field_lines)
      for (int column = 60; column <= 75; ++column) {
        const std::string c = terminal_->cell(line, column).character;
        if (c.size() != 1 || c[0] < 0x20 || c[0] > 0x7e)
          return testing::AssertionFailure()
                 << "line " << line << ", column " << column << " shows \"" << escaped(c) << "\"\n"
                 << terminal_->screen_dump();
      }
    return testing::AssertionSuccess();
  }

  // On a keyline field from its first place to just past its last, or in the pause field.
  testing::AssertionResult cursor_in_a_field() const {
    const auto [line, column] = terminal_->cursor();
    const bool on_keyline_field = (line == 6 || line == 12 || line == 18) && column >= 60 && column <= 76;
    const bool on_pause_field = line == 1 && column >= 1 && column <= 2;
    if (on_keyline_field || on_pause_field) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "cursor at line " << line << ", column " << column << "\n"
                                       << terminal_->screen_dump();
  }

  bool empty_main_screen() const {
    if (terminal_->cursor() != std::pair{6, 60}) return false;
    for (const int line : keyline_field_lines)
      if (!terminal_->text_at(line, 60, std::string(16, ' '))) return false;
    return terminal_->text_at(49, 1, "ESCAPE=END/EXIT");
  }

  // Enter checks what the burst left in the fields and Enter in the pause goes on to an
  // empty screen, so at most two presses bring the program back.
  testing::AssertionResult back_to_the_empty_main_screen() {
    for (int press = 0; press < 4 && !empty_main_screen(); ++press) {
      terminal().press(Key::enter);
      terminal().settle(100ms);
    }
    return main_screen_is_waiting();
  }

  // After a burst, in whatever state it left the program.
  void check_after(std::string_view bytes) {
    SCOPED_TRACE("burst \"" + escaped(bytes) + "\"");
    terminal().settle(150ms);
    ASSERT_TRUE(terminal().running()) << terminal().screen_dump();
    EXPECT_TRUE(unchanged_from_start(false));
    EXPECT_TRUE(fields_hold_printable_characters());
    EXPECT_TRUE(cursor_in_a_field());
    ASSERT_TRUE(back_to_the_empty_main_screen());
    EXPECT_TRUE(unchanged_from_start(true));
  }

  // The screen still answers: a keyline is checked, and Escape ends the program.
  void still_answers_then_ends() {
    terminal().type("79927398714");
    ASSERT_TRUE(terminal().wait_for_text(6, 60, "79927398714     "));
    terminal().press(Key::enter);
    ASSERT_TRUE(result_is_shown());
    EXPECT_TRUE(shows(9, 85, "CHECK DIGIT PASSED ", black, green, false, true));
    terminal().press(Key::enter);
    ASSERT_TRUE(main_screen_is_waiting());
    terminal().press(Key::escape);
    const std::optional<int> status = terminal().wait_for_exit();
    ASSERT_TRUE(status.has_value()) << terminal().screen_dump();
    EXPECT_EQ(*status, 0);
  }

  void take_start_picture() {
    ASSERT_TRUE(main_screen_is_waiting());
    // The layout the picture holds, in its colours.
    EXPECT_TRUE(shows(6, 20, "ENTER COMPLETE MOD 10 STANDARD KEYLINE: ", white, black));
    EXPECT_TRUE(shows(12, 20, "ENTER COMPLETE MOD 10 REVERSE KEYLINE : ", white, black));
    EXPECT_TRUE(shows(18, 20, "ENTER COMPLETE MOD 21 KEYLINE         : ", white, black));
    EXPECT_TRUE(shows(22, 20, "      MOD 21 KEYLINE LENGTH                : ", white, black));
    EXPECT_TRUE(shows(49, 1, "ESCAPE=END/EXIT", white, blue, true));
    EXPECT_TRUE(shows(50, 1, "MESSAGE BOARD:", red, white));
    for (const int line : keyline_field_lines) EXPECT_TRUE(shows(line, 60, std::string(16, ' '), white, blue, true));
    start_ = picture();
  }

  Picture start_;
};

TEST_F(RandomInputScreen, BurstsOfRandomBytesLeaveTheScreenWhole) {
  ASSERT_NO_FATAL_FAILURE(take_start_picture());
  for (unsigned seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomInput input(seed);
    const std::string bytes = input.burst();
    terminal().send_bytes(bytes);
    ASSERT_NO_FATAL_FAILURE(check_after(bytes));
  }
  still_answers_then_ends();
}

TEST_F(RandomInputScreen, APasteWithNewlinesIsTakenLineByLine) {
  ASSERT_NO_FATAL_FAILURE(take_start_picture());
  RandomInput input(2024);
  const std::string bytes = input.paste();
  terminal().send_bytes(bytes);
  ASSERT_NO_FATAL_FAILURE(check_after(bytes));
  still_answers_then_ends();
}

}  // namespace
}  // namespace screen_test
