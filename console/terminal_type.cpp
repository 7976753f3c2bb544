/*
 * Loads a type's terminfo entry only long enough to learn whether it can place the cursor.
 */
#include "console/terminal_type.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace console::terminal {

TerminalType describe_terminal_type(const char* type) {
  // Given a null pointer instead, setupterm would print a message and exit on failure.
  int error = 0;
  if (setupterm(type, STDOUT_FILENO, &error) != OK) return TerminalType::unknown;
  const char* addressing_sequence = tigetstr("cup");
  const bool addressable = addressing_sequence != nullptr && addressing_sequence != reinterpret_cast<const char*>(-1);
  // The sequence belongs to the description freed here, so it is tested before.
  del_curterm(cur_term);
  cur_term = nullptr;
  return addressable ? TerminalType::usable : TerminalType::cannot_address_cursor;
}

}  // namespace console::terminal
