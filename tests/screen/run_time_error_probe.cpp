// Takes over the terminal as the program does, then indexes past a table: the way a
// failed bounds check ends the program, which no input of the real program can cause.
#include <array>

#include "console/console_screen.h"
#include "standard_functions/fields.h"

int main(int argc, char**) {
  if (!console::open_console().empty()) return 2;
  constexpr auto screen = console::describe(std::array{console::Item{2, 2, 5, console::ItemKind::literal}});
  std::array<char, 5> record{'T', 'A', 'B', 'L', 'E'};
  console::display_screen(screen.items, record);
  const standard::Text<3> table("abc");
  return table.at(static_cast<std::size_t>(argc) + 3);
}
