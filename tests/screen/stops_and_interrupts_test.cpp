// Stops (Ctrl-Z, SIGTSTP) and interrupts (Ctrl-C) that arrive among other keys, as fast as
// a pseudo-terminal carries them. Each of these races was lost now and then, so each test
// runs its case enough times to lose it reliably. The program runs here in a process
// group of its own with no shell to continue it: the system lets such a group not stop,
// so a stop is taken and given up at once.
#include <termios.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/screen/screen_fixture.h"

namespace screen_test {
namespace {

using harness::Key;

// A burst of keys typed at once, with stops and interrupts among them: the terminal's
// driver throws away the keys before each of them that the program has not yet read.
std::string storm(std::mt19937& random, std::size_t length) {
  std::string bytes;
  std::uniform_int_distribution<int> pick(0, 99);
  std::uniform_int_distribution<int> letter('A', 'Z');
  while (bytes.size() < length) {
    const int p = pick(random);
    bytes += p < 3 ? '\x1a' : p < 4 ? '\x03' : static_cast<char>(letter(random));
  }
  bytes += '\x03';  // at least one interrupt, so that the program ends
  return bytes;
}

// However many stops come before the interrupt, the program ends with the terminal in
// the modes it found, not in the program's own. Only the modes are looked at: an
// interrupt or a stop later in the storm, taken by the driver after the program wrote its
// last bytes, makes the driver throw away the output not yet read, those bytes included.
TEST(StopsAndInterruptsInAStorm, LeaveTheTerminalInTheModesFound) {
  const termios found = modes_of_a_new_terminal();
  std::mt19937 random(20261219);
  for (int trial = 1; trial <= 40; ++trial) {
    harness::Terminal program({KEYLINE_VERIFY}, program_options());
    ASSERT_TRUE(program.wait_until([&] { return program.cursor() == std::pair{6, 60}; })) << program.screen_dump();
    program.send_bytes(storm(random, 4096));
    const std::optional<int> status = program.wait_for_exit();
    ASSERT_TRUE(status.has_value()) << "trial " << trial << ": still running";
    EXPECT_EQ(*status, 130) << "trial " << trial;
    ASSERT_TRUE(same_modes(found, program.modes())) << "trial " << trial;
  }
}

// A recorded interrupt ends the program at once, without waiting for another key.
TEST(InterruptInAStorm, EndsTheProgramAtOnce) {
  const std::string keys = std::string(5000, 'A') + '\x03' + std::string(3000, 'A') + std::string(10, '\x1a');
  for (int trial = 1; trial <= 20; ++trial) {
    harness::Terminal program({KEYLINE_VERIFY}, program_options());
    ASSERT_TRUE(program.wait_until([&] { return program.cursor() == std::pair{6, 60}; })) << program.screen_dump();
    program.send_bytes(keys);
    EXPECT_EQ(program.wait_for_exit(), 130) << "trial " << trial;
  }
}

// A key typed just before a stop is thrown away by the terminal's driver; what is left
// readable for a moment but empty is not the terminal gone, and the program goes on.
TEST(KeyWaitingAtAStop, IsNotTakenForAHangUp) {
  for (int trial = 1; trial <= 10; ++trial) {
    harness::Terminal program({KEYLINE_VERIFY}, program_options());
    ASSERT_TRUE(program.wait_until([&] { return program.cursor() == std::pair{6, 60}; })) << program.screen_dump();
    program.send_bytes("A\x1a");
    program.settle(100ms);
    ASSERT_TRUE(program.running()) << "trial " << trial << ": ended with " << program.wait_for_exit().value_or(-1);
    program.type("1");
    EXPECT_TRUE(program.wait_until([&] { return program.cursor() == std::pair{6, 61}; })) << program.screen_dump();
    program.press(Key::escape);
    EXPECT_EQ(program.wait_for_exit(), 0) << "trial " << trial;
  }
}

// The shell's child: the program started from it.
pid_t child_of(pid_t shell) {
  std::ifstream children("/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) + "/children");
  pid_t child = -1;
  children >> child;
  return child;
}

// The process's state letter ('R', 'S', 'T', ...), 0 when it cannot be read.
char state_of(pid_t process) {
  std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t name_end = line.rfind(')');
  return name_end != std::string::npos && name_end + 2 < line.size() ? line[name_end + 2] : '\0';
}

// An interactive shell with job control, on the program's terminal.
const std::vector<std::string> interactive_shell{"bash", "--norc", "--noprofile", "-i"};
harness::Options shell_options() {
  harness::Options options = program_options();
  options.extra_environment = {"PS1=$ ", "HISTFILE=/dev/null"};
  return options;
}

int lines_holding(const harness::Terminal& terminal, std::string_view text) {
  int count = 0;
  for (int line = 1; line <= 50; ++line) count += terminal.line_text(line).find(text) != std::string::npos ? 1 : 0;
  return count;
}

bool main_screen_is_back(const harness::Terminal& shell) {
  return shell.alternate_screen() && shell.text_at(49, 1, "ESCAPE=END/EXIT") && shell.text_at(1, 1, "DORVANTISMELOKRA");
}

// Bytes as C escapes, for a failure message.
std::string visible(std::string_view bytes) {
  std::string shown;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= ' ' && byte < 0x7F && byte != '\\') {
      shown += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      shown += escaped;
    }
  }
  return shown;
}

// Under a shell with job control: two stops in quick succession, then `fg` until the
// screen is back, then Escape. The shell compares the modes before and after the program.
TEST(TwoQuickStops, UnderAShellLeaveTheModesFound) {
  harness::Terminal shell(interactive_shell, shell_options());
  ASSERT_TRUE(shell.wait_for_text(1, 1, "$"));
  shell.type("exec 2>/dev/null; before=$(stty -g)\r");
  for (int trial = 1; trial <= 12; ++trial) {
    shell.type(std::string("clear; ") + KEYLINE_VERIFY +
               "; echo STATUS=$?; [ \"$(stty -g)\" = \"$before\" ] && echo MODES-AS-FOUND || echo MODES-CHANGED\r");
    ASSERT_TRUE(shell.wait_until([&] {
      return shell.alternate_screen() && shell.cursor() == std::pair{6, 60};
    })) << shell.screen_dump();
    const pid_t program = child_of(shell.pid());
    ASSERT_GT(program, 0);
    kill(program, SIGTSTP);
    kill(program, SIGTSTP);
    // Back to the foreground as often as it stopped: the screen is back, and stays.
    const auto screen_back = [&] { return shell.alternate_screen() && shell.text_at(49, 1, "ESCAPE=END/EXIT"); };
    bool back = false;
    for (int stops = 0; stops < 3 && !back; ++stops) {
      ASSERT_TRUE(shell.wait_until([&] { return !shell.alternate_screen(); }))
          << "trial " << trial << ", stop " << stops + 1;
      shell.settle(50ms);
      shell.type("fg\r");
      // A program stopped again at once never paints: the wait then ends on its deadline.
      back = shell.wait_until(screen_back);
      shell.settle(300ms);
      back = back && screen_back();
    }
    ASSERT_TRUE(back) << shell.screen_dump();
    shell.press(harness::Key::escape);
    ASSERT_TRUE(shell.wait_until([&] {
      for (int line = 1; line <= 50; ++line)
        if (shell.line_text(line).find("MODES-") != std::string::npos) return true;
      return false;
    })) << shell.screen_dump();
    bool as_found = false;
    for (int line = 1; line <= 50; ++line) as_found = as_found || shell.line_text(line) == "MODES-AS-FOUND";
    ASSERT_TRUE(as_found) << "trial " << trial << "\n" << shell.screen_dump();
  }
  shell.type("exit\r");
  EXPECT_TRUE(shell.wait_for_exit().has_value());
}

// Keys typed after Ctrl-Z, in the same burst, are the shell's, as they are after any
// program the terminal's driver stops: the program stops without reading them. The
// driver sends the stop before it hands over the keys behind it, so the program sees the
// stop once its wait for keys returns, and reads nothing more.
TEST(KeysTypedAfterAStop, AreLeftForTheShell) {
  harness::Terminal shell(interactive_shell, shell_options());
  ASSERT_TRUE(shell.wait_for_text(1, 1, "$"));
  for (int trial = 1; trial <= 10; ++trial) {
    shell.type(std::string("clear; ") + KEYLINE_VERIFY + "\r");
    ASSERT_TRUE(shell.wait_until([&] {
      return shell.alternate_screen() && shell.cursor() == std::pair{6, 60};
    })) << shell.screen_dump();
    // The burst comes while the program waits for keys, as an operator's keys do. (One that
    // came between the program's look at the signals and its read could still be taken:
    // the system has no read that stops at a signal sent before the bytes it finds.)
    const pid_t program = child_of(shell.pid());
    ASSERT_TRUE(shell.wait_until([&] { return state_of(program) == 'S'; }));
    shell.send_bytes("\x1aQ");
    // The shell reads the key when it prompts again, and shows it after its prompt.
    ASSERT_TRUE(shell.wait_until([&] { return !shell.alternate_screen() && lines_holding(shell, "$ Q") == 1; }))
        << "trial " << trial << ": the shell did not get the key\n"
        << shell.screen_dump();
    shell.send_bytes("\x15");  // Ctrl-U: the shell forgets it again
    shell.type("fg\r");
    ASSERT_TRUE(shell.wait_until([&] {
      return main_screen_is_back(shell) && shell.cursor() == std::pair{6, 60};
    })) << shell.screen_dump();
    shell.settle(50ms);
    EXPECT_TRUE(shell.text_at(6, 60, "                ")) << "trial " << trial << "\n" << shell.screen_dump();
    shell.press(harness::Key::escape);
    ASSERT_TRUE(shell.wait_until([&] { return !shell.alternate_screen(); })) << shell.screen_dump();
  }
  shell.type("exit\r");
  EXPECT_TRUE(shell.wait_for_exit().has_value());
}

// None of what takes the terminal over (keypad, alternate screen, cursor, colours) and
// none of the screen is in `output`.
testing::AssertionResult nothing_of_the_program_in(const std::string& output) {
  for (const std::string_view program_sequence :
       {"\x1b[?1h", "\x1b=", "\x1b[?1049h", "\x1b[?25l", "\x1b[3", "\x1b[4", "DORVANTISMELOKRA"}) {
    if (output.find(program_sequence) != std::string::npos)
      return testing::AssertionFailure() << "the program wrote " << visible(program_sequence)
                                         << " from the background:\n"
                                         << visible(output);
  }
  return testing::AssertionSuccess();
}

// Continued in the background (`bg`) after a stop, the program leaves the terminal to the
// shell: it writes not one byte to it and stops again, as a background job that wants the
// terminal does, until it is brought back to the foreground or asked to end.
class StopThenBackground : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(shell.wait_for_text(1, 1, "$"));
    // The shell tells of a job's change of state at once, not at its next prompt.
    shell.type(std::string("set -b; clear; ") + KEYLINE_VERIFY + "\r");
    ASSERT_TRUE(shell.wait_until([&] {
      return main_screen_is_back(shell) && shell.cursor() == std::pair{6, 60};
    })) << shell.screen_dump();
    program = child_of(shell.pid());
    ASSERT_GT(program, 0);
    shell.type("1234");
    ASSERT_TRUE(shell.wait_for_text(6, 60, "1234"));
    shell.send_bytes("\x1a");
    ASSERT_TRUE(shell.wait_until([&] { return !shell.alternate_screen() && lines_holding(shell, "Stopped") == 1; }))
        << shell.screen_dump();
    shell.settle(100ms);

    shell.record_output();
    shell.type("bg\r");
    // Continued, and stopped again: the shell says so a second time.
    ASSERT_TRUE(shell.wait_until([&] { return lines_holding(shell, "Stopped") == 2; })) << shell.screen_dump();
    shell.settle(200ms);
    ASSERT_EQ(state_of(program), 'T');
  }

  harness::Terminal shell{interactive_shell, shell_options()};
  pid_t program = -1;
};

TEST_F(StopThenBackground, WritesNothingUntilBroughtBack) {
  EXPECT_FALSE(shell.alternate_screen());
  EXPECT_TRUE(nothing_of_the_program_in(shell.recorded_output()));

  shell.type("fg\r");
  ASSERT_TRUE(shell.wait_until([&] { return main_screen_is_back(shell) && shell.text_at(6, 60, "1234"); }))
      << shell.screen_dump();
  shell.settle(100ms);
  EXPECT_EQ(shell.cursor(), (std::pair{6, 64}));
  shell.type("5");
  EXPECT_TRUE(shell.wait_for_text(6, 60, "12345")) << shell.screen_dump();
  shell.press(harness::Key::escape);
  ASSERT_TRUE(shell.wait_until([&] { return !shell.alternate_screen(); })) << shell.screen_dump();
  shell.type("exit\r");
  EXPECT_TRUE(shell.wait_for_exit().has_value());
}

// Asked to end there (the shell continues a stopped job it sends a signal to), it ends
// by that signal, still without a byte to the terminal: the terminal was given back at the
// stop.
TEST_F(StopThenBackground, EndsWithoutWritingWhenAskedTo) {
  shell.type("kill %1\r");
  ASSERT_TRUE(shell.wait_until([&] { return lines_holding(shell, "Terminated") == 1; })) << shell.screen_dump();
  shell.settle(100ms);
  EXPECT_EQ(state_of(program), '\0') << "still there";
  EXPECT_FALSE(shell.alternate_screen());
  EXPECT_TRUE(nothing_of_the_program_in(shell.recorded_output()));
  shell.type("exit\r");
  EXPECT_TRUE(shell.wait_for_exit().has_value());
}

}  // namespace
}  // namespace screen_test
