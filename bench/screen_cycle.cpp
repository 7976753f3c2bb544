// Measures the interactive program on a 104x50 pseudo-terminal: the time from start to the
// first full screen, and the bytes one submission cycle writes per screen cell it changes.
// It reports figures; it never fails on them.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/harness/terminal_harness.h"

namespace {

using Clock = std::chrono::steady_clock;
using harness::Key;

std::vector<harness::Cell> snapshot(const harness::Terminal& terminal) {
  std::vector<harness::Cell> cells;
  cells.reserve(50 * 104);
  for (int line = 1; line <= 50; ++line)
    for (int column = 1; column <= 104; ++column) cells.push_back(terminal.cell(line, column));
  return cells;
}

// Compares cell by cell at equal indexes, so `after` must be at least as long as `before`.
std::size_t changed(const std::vector<harness::Cell>& before, const std::vector<harness::Cell>& after) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < before.size(); ++i)
    if (before[i] != after[i]) ++count;
  return count;
}

// The blank 16-character field is part of the test, so a screen still showing the typed keyline
// does not count as waiting.
bool main_screen_waiting(const harness::Terminal& terminal) {
  return terminal.text_at(50, 1, "MESSAGE BOARD:") && terminal.text_at(49, 1, "ESCAPE=END/EXIT") &&
         terminal.cursor() == std::pair{6, 60} && terminal.text_at(6, 60, "                ");
}

// Takes a copy, since sorting reorders it. At least one value is needed; with 21 the result is
// index 10, the eleventh smallest.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = argc > 1 ? argv[1] : "build-default/keyline-verify";
  constexpr int runs = 21;

  std::vector<double> start_ms;
  for (int run = 0; run < runs; ++run) {
    // The clock starts before the terminal is made, so launching the program is part of the time.
    const auto started = Clock::now();
    harness::Terminal terminal({program});
    if (!terminal.wait_until([&] { return main_screen_waiting(terminal); })) {
      std::fprintf(stderr, "no main screen from %s\n", program.c_str());
      return 1;
    }
    start_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
    terminal.press(Key::escape);
    terminal.wait_for_exit();
  }

  harness::Terminal terminal({program});
  terminal.wait_until([&] { return main_screen_waiting(terminal); });
  terminal.settle();
  const std::size_t first_screen_bytes = terminal.bytes_received();
  std::vector<harness::Cell> before = snapshot(terminal);
  // From here the count covers the cycle alone; the first screen's bytes were read just above.
  terminal.reset_byte_count();

  // One cycle: type a keyline, Enter, see the verdict, a key to go on.
  std::size_t cells = 0;
  terminal.type("12345674");
  terminal.wait_for_text(6, 60, "12345674");
  terminal.settle();
  std::vector<harness::Cell> after = snapshot(terminal);
  // Changes are added up step by step, because the cycle ends on the waiting screen it began with:
  // a typed digit counts once when it appears and again when it is blanked.
  cells += changed(before, after);
  before = after;
  terminal.press(Key::enter);
  terminal.wait_until([&] { return terminal.cursor() == std::pair{1, 1}; });
  terminal.settle();
  after = snapshot(terminal);
  cells += changed(before, after);
  before = after;
  terminal.press(Key::enter);
  terminal.wait_until([&] { return main_screen_waiting(terminal); });
  terminal.settle();
  after = snapshot(terminal);
  cells += changed(before, after);
  // Read before Escape, so what the program writes on leaving is not counted.
  const std::size_t cycle_bytes = terminal.bytes_received();
  terminal.press(Key::escape);
  terminal.wait_for_exit();

  std::printf("start to first full screen: median %.1f ms over %d runs (first screen %zu bytes)\n", median(start_ms),
              runs, first_screen_bytes);
  std::printf("submission cycle: %zu bytes for %zu changed cells, %.2f bytes per changed cell\n", cycle_bytes, cells,
              cells == 0 ? 0.0 : static_cast<double>(cycle_bytes) / static_cast<double>(cells));
  return 0;
}
