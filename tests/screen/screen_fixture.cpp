/*
 * Starts the program under test on a pseudo-terminal and gives the screen tests their checks on
 * what that terminal shows. SetUp launches it through start, which leaves the running terminal in
 * terminal_, and the waits and cell comparisons then read from there. A test first waits for a
 * known state, then compares cells. Failed checks on the screen carry a dump of it, and the mode
 * helpers work on termios values alone, without the fixture.
 */
#include "tests/screen/screen_fixture.h"

#include <pty.h>
#include <unistd.h>

#include <sstream>

namespace screen_test {

harness::Options program_options() {
  harness::Options options;
  options.lines = 50;
  options.columns = 104;
  options.term = "xterm-256color";
  return options;
}

// Opens a terminal pair only to read its settings and closes both ends again. If no pair can be
// opened, the modes returned are all zero.
termios modes_of_a_new_terminal() {
  int master = -1;
  int slave = -1;
  termios modes{};
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
    tcgetattr(slave, &modes);
    close(slave);
    close(master);
  }
  return modes;
}

// Control characters, speeds and c_cflag are left out of the comparison. The message prints the
// flags in hexadecimal.
testing::AssertionResult same_modes(const termios& found, const termios& left) {
  const bool canonical = (left.c_lflag & ICANON) == (found.c_lflag & ICANON);
  const bool echo = (left.c_lflag & ECHO) == (found.c_lflag & ECHO);
  if (canonical && echo && left.c_lflag == found.c_lflag && left.c_iflag == found.c_iflag &&
      left.c_oflag == found.c_oflag)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << std::hex << "lflag " << found.c_lflag << " became " << left.c_lflag
                                     << ", iflag " << found.c_iflag << " became " << left.c_iflag << ", oflag "
                                     << found.c_oflag << " became " << left.c_oflag;
}

void VerificationScreen::SetUp() { start(program_options()); }

// Assigning to terminal_ destroys a terminal started earlier, so a test may call this again with
// other options.
void VerificationScreen::start(harness::Options options) {
  terminal_ = std::make_unique<harness::Terminal>(std::vector<std::string>{KEYLINE_VERIFY}, std::move(options));
}

testing::AssertionResult VerificationScreen::main_screen_is_waiting() {
  const bool ready = terminal().wait_until([&] {
    // The sixteen blanks cover columns 60 to 75, so a field that still holds a keyline does not
    // count as ready.
    return terminal().text_at(49, 1, "ESCAPE=END/EXIT") && terminal().cursor() == std::pair{6, 60} &&
           terminal().text_at(6, 60, "                ");
  });
  // Output still on its way arrives before the caller looks at cells; the verdict was already
  // taken above.
  terminal().settle(50ms);
  if (ready) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "no empty main screen:\n" << terminal().screen_dump();
}

testing::AssertionResult VerificationScreen::result_is_shown() {
  const bool ready = terminal().wait_until([&] {
    return terminal().cursor() == std::pair{1, 1} && terminal().cell(1, 1).background == blue;
  });
  terminal().settle(50ms);
  if (ready) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "no result shown:\n" << terminal().screen_dump();
}

testing::AssertionResult VerificationScreen::shows(int line, int column, std::string_view text, int foreground,
                                                   int background, bool bold, bool blink) const {
  // Goes byte by byte, one column each, so the text must be ASCII: five characters from column 60
  // check columns 60 to 64. An empty text succeeds.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int at = column + static_cast<int>(i);
    const harness::Cell cell = terminal_->cell(line, at);
    const std::string expected(1, text[i]);
    if (cell.character != expected || cell.foreground != foreground || cell.background != background ||
        cell.bold != bold || cell.blink != blink) {
      harness::Cell wanted;
      wanted.character = expected;
      wanted.foreground = foreground;
      wanted.background = background;
      wanted.bold = bold;
      wanted.blink = blink;
      std::ostringstream message;
      message << "line " << line << ", column " << at << ": " << cell << ", expected " << wanted << "\n"
              << terminal_->screen_dump();
      return testing::AssertionFailure() << message.str();
    }
  }
  return testing::AssertionSuccess();
}

}  // namespace screen_test
