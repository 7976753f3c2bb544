// An idle program sleeps until a key, a signal or a window change arrives.
#include <fstream>
#include <string>
#include <thread>

#include "tests/screen/screen_fixture.h"

namespace screen_test {
namespace {

// How often the program has given up the processor of its own accord: each wake-up from
// a wait, once it has gone back to waiting, adds one.
long voluntary_switches(pid_t program) {
  std::ifstream status("/proc/" + std::to_string(program) + "/status");
  std::string name;
  long count = -1;
  while (status >> name) {
    if (name == "voluntary_ctxt_switches:") status >> count;
  }
  return count;
}

TEST_F(VerificationScreen, WaitsForAKeyWithoutWakingUp) {
  ASSERT_TRUE(main_screen_is_waiting());
  terminal().settle(200ms);
  const long before = voluntary_switches(terminal().pid());
  ASSERT_GE(before, 0);
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(voluntary_switches(terminal().pid()), before) << "the program woke while nothing arrived";
  // It still wakes for a key.
  terminal().type("7");
  EXPECT_TRUE(terminal().wait_for_text(6, 60, "7"));
  terminal().press(harness::Key::escape);
  EXPECT_EQ(terminal().wait_for_exit(), 0);
}

}  // namespace
}  // namespace screen_test
