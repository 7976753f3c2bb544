// Takes over the terminal as the program does, waits in a field for Enter, then crashes
// in the way its argument names, by a real fault where there is one:
//   segv      a write to a read-only page
//   stack     a stack overflow (the handler must run on a stack of its own)
//   bus       a read past the end of a mapped file
//   fpe       a floating-point division by zero with the trap enabled
//   ill       an illegal instruction
//   abort     abort()
// No input of the real program can cause any of these.
#include <fenv.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/console_screen.h"
#include "standard_functions/fields.h"

namespace {

volatile char sink = 0;
volatile bool go_deeper = true;  // always true; the compiler cannot know it

void write_to_read_only_page() {
  void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) return;
  *static_cast<volatile char*>(page) = 1;
}

// Each call keeps a frame that the compiler cannot fold into a loop.
int overflow_stack(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  const int deeper = go_deeper ? overflow_stack(depth + 1) : 0;
  return frame[0] + deeper;
}

void read_past_the_end_of_a_file() {
  const int file = memfd_create("empty", 0);
  if (file < 0) return;
  void* page = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, file, 0);
  if (page == MAP_FAILED) return;
  sink = *static_cast<volatile char*>(page);
}

void divide_by_zero() {
  feenableexcept(FE_DIVBYZERO);
  volatile double zero = 0.0;
  volatile double quotient = 1.0 / zero;
  sink = static_cast<char>(quotient > 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view way = argc > 1 ? argv[1] : "";
  if (!console::open_console().empty()) return 2;
  constexpr auto screen = console::describe(std::array{
      console::Item{2, 2, 5, console::ItemKind::literal},
      console::Item{3, 2, 4, console::ItemKind::input},
  });
  std::array<char, 9> record{'C', 'R', 'A', 'S', 'H', ' ', ' ', ' ', ' '};
  console::display_screen(screen.items, record);
  console::input_screen(screen.items, record);
  if (way == "segv") write_to_read_only_page();
  if (way == "stack") sink = static_cast<char>(overflow_stack(0));
  if (way == "bus") read_past_the_end_of_a_file();
  if (way == "fpe") divide_by_zero();
  if (way == "ill") __builtin_trap();
  if (way == "abort") std::abort();
  console::close_console();
  return 1;  // the fault did not happen
}
