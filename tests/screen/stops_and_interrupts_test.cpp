// Stops (Ctrl-Z, SIGTSTP) and interrupts (Ctrl-C) that arrive among other keys, as fast as
// a pseudo-terminal carries them. Each of these races was lost now and then, so each test
// runs its case enough times to lose it reliably. The program runs here in a process
// group of its own with no shell to continue it: the system lets such a group not stop,
// so a stop is taken and given up at once.
#include <termios.h>

#include <random>
#include <string>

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
    EXPECT_EQ(program.wait_for_exit(3s), 130) << "trial " << trial;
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

}  // namespace
}  // namespace screen_test
