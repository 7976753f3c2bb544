#pragma once
// The program started on a 104x50 pseudo-terminal, waiting on its main screen.

#include <termios.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "tests/harness/terminal_harness.h"

namespace screen_test {

using namespace std::chrono_literals;

// Colours as the terminal numbers them (the index in its SGR sequences).
inline constexpr int black = 0;
inline constexpr int red = 1;
inline constexpr int green = 2;
inline constexpr int blue = 4;
inline constexpr int white = 7;

harness::Options program_options();

// The modes of a new pseudo-terminal: what the program found when it started.
termios modes_of_a_new_terminal();
// The modes an operator notices (canonical input, echo, the line and output settings) are
// those found.
testing::AssertionResult same_modes(const termios& found, const termios& left);

class VerificationScreen : public testing::Test {
 protected:
  void SetUp() override;
  void start(harness::Options options);

  // Waits for the empty main screen with the cursor in the MOD 10 standard field.
  testing::AssertionResult main_screen_is_waiting();
  // Waits for the pause after a result: the cursor in the pause field at line 1, column 1.
  testing::AssertionResult result_is_shown();

  // Each of the cells from (line, column) shows `text` in these colours and attributes.
  testing::AssertionResult shows(int line, int column, std::string_view text, int foreground, int background,
                                 bool bold = false, bool blink = false) const;

  harness::Terminal& terminal() { return *terminal_; }

  std::unique_ptr<harness::Terminal> terminal_;
};

}  // namespace screen_test
