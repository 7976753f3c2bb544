#include "console/terminal_type.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <initializer_list>

namespace console::terminal {

TerminalType describe_terminal_type(const char* type) {
  int error = 0;
  if (setupterm(type, STDOUT_FILENO, &error) != OK) return TerminalType::unknown;
  const char* addressing_sequence = tigetstr("cup");
  const bool addressable = addressing_sequence != nullptr && addressing_sequence != reinterpret_cast<const char*>(-1);
  del_curterm(cur_term);
  cur_term = nullptr;
  return addressable ? TerminalType::usable : TerminalType::cannot_address_cursor;
}

namespace {
char* collected = nullptr;
std::size_t collected_capacity = 0;
std::size_t collected_length = 0;

int collect(int byte) {
  if (collected_length < collected_capacity) collected[collected_length] = static_cast<char>(byte);
  ++collected_length;
  return byte;
}

bool has(const char* sequence) { return sequence != nullptr && sequence != reinterpret_cast<const char*>(-1); }

std::size_t collect_sequences(std::initializer_list<const char*> capabilities, char* buffer, std::size_t capacity) {
  collected = buffer;
  collected_capacity = capacity;
  collected_length = 0;
  for (const char* capability : capabilities) {
    const char* sequence = tigetstr(capability);
    if (!has(sequence)) continue;
    const std::size_t before = collected_length;
    tputs(sequence, 1, collect);
    if (collected_length > capacity) collected_length = before;
  }
  collected = nullptr;
  return collected_length;
}
}  // namespace

std::size_t terminal_restoring_sequences(char* buffer, std::size_t capacity) {
  return collect_sequences({"sgr0", "rmkx", "cnorm", "rmcup"}, buffer, capacity);
}

std::size_t screen_clearing_sequence(char* buffer, std::size_t capacity) {
  if (has(tigetstr("rmcup"))) return 0;
  return collect_sequences({"clear"}, buffer, capacity);
}

}  // namespace console::terminal
