#include "console/terminal_restore.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <iterator>

namespace console::terminal::restore {

namespace {

// What gives the terminal back, on every way out and in the crash handler: made ready when
// the terminal is taken over, so that the handler calls only async-signal-safe functions.
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
struct Prepared {
  termios found_modes{};
  bool modes_known = false;
  char bytes[256]{};
  std::size_t length = 0;
  // Sent after the library has given the terminal back, on a terminal without an
  // alternate screen.
  char leaving_bytes[64]{};
  std::size_t leaving_length = 0;
  bool keeps_last_picture = false;
  struct sigaction previous[std::size(crash_signals)]{};
  stack_t previous_stack{};
  bool installed = false;
};
Prepared prepared;
// A stack for the handler of its own, so that it still runs after the program's stack
// overflowed.
alignas(16) char crash_stack[64 * 1024];

// Async-signal-safe: the crash handler writes through it too.
void write_to_terminal(const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = write(STDOUT_FILENO, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

extern "C" void give_terminal_back_and_die(int signal_number) {
  give_back_found_modes();
  write_to_terminal(prepared.bytes, prepared.length);
  clear_where_no_alternate_screen();
  // Dying by the same signal with its default action: the parent sees the signal (the
  // shell's 128 + n), and a core dump is written where the system keeps them.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);
}

// The sequences are collected through tputs, which hands each byte to a function.
struct Collected {
  char* buffer = nullptr;
  std::size_t capacity = 0;
  std::size_t length = 0;
};
Collected collected;

int collect(int byte) {
  if (collected.length < collected.capacity) collected.buffer[collected.length] = static_cast<char>(byte);
  ++collected.length;
  return byte;
}

bool has(const char* sequence) { return sequence != nullptr && sequence != reinterpret_cast<const char*>(-1); }

std::size_t collect_sequences(std::initializer_list<const char*> capabilities, char* buffer, std::size_t capacity) {
  collected = {buffer, capacity, 0};
  for (const char* capability : capabilities) {
    const char* sequence = tigetstr(capability);
    if (!has(sequence)) continue;
    const std::size_t before = collected.length;
    tputs(sequence, 1, collect);
    if (collected.length > capacity) collected.length = before;
  }
  const std::size_t length = collected.length;
  collected = {};
  return length;
}

// The current terminal's sequences that give it back: plain attributes, keypad off, cursor
// shown, the alternate screen left. Written, with any padding, into `buffer`; a sequence
// that would not fit whole is left out. Needs the terminal taken over.
std::size_t terminal_restoring_sequences(char* buffer, std::size_t capacity) {
  return collect_sequences({"sgr0", "rmkx", "cnorm", "rmcup"}, buffer, capacity);
}

// The current terminal's sequence that clears its screen, where it has no alternate
// screen (no rmcup): there the program's last picture, keylines typed included, would
// otherwise stay for anyone to read after it ends. Nothing where it has one.
std::size_t screen_clearing_sequence(char* buffer, std::size_t capacity) {
  if (has(tigetstr("rmcup"))) return 0;
  return collect_sequences({"clear"}, buffer, capacity);
}

}  // namespace

void prepare(const termios* found_modes) {
  if (found_modes != nullptr) prepared.found_modes = *found_modes;
  prepared.modes_known = found_modes != nullptr;
  prepared.length = terminal_restoring_sequences(prepared.bytes, sizeof prepared.bytes);
  prepared.leaving_length = screen_clearing_sequence(prepared.leaving_bytes, sizeof prepared.leaving_bytes);
  prepared.keeps_last_picture = !has(tigetstr("rmcup"));
  stack_t stack{};
  stack.ss_sp = crash_stack;
  stack.ss_size = sizeof crash_stack;
  sigaltstack(&stack, &prepared.previous_stack);
  struct sigaction action {};
  action.sa_handler = give_terminal_back_and_die;
  sigemptyset(&action.sa_mask);
  for (int signal_number : crash_signals) sigaddset(&action.sa_mask, signal_number);
  action.sa_flags = SA_ONSTACK;
  for (std::size_t i = 0; i < std::size(crash_signals); ++i)
    sigaction(crash_signals[i], &action, &prepared.previous[i]);
  prepared.installed = true;
}

void clear_where_no_alternate_screen() { write_to_terminal(prepared.leaving_bytes, prepared.leaving_length); }

bool keeps_last_picture() { return prepared.keeps_last_picture; }

void give_back_found_modes() {
  if (prepared.modes_known) tcsetattr(STDIN_FILENO, TCSANOW, &prepared.found_modes);
}

void forget() {
  if (!prepared.installed) return;
  for (std::size_t i = 0; i < std::size(crash_signals); ++i)
    sigaction(crash_signals[i], &prepared.previous[i], nullptr);
  sigaltstack(&prepared.previous_stack, nullptr);
  prepared.installed = false;
}

}  // namespace console::terminal::restore
