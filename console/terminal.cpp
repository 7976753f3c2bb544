#include "console/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "console/escape_sequence.h"
#include "console/terminal_type.h"

namespace console::terminal {

namespace {

// A lone Escape is told from a key's escape sequence by the pause after it. A key's
// sequence leaves the terminal in one write and arrives whole even over a remote link,
// so 50 ms is ample for the sequence and quick for an operator who presses Escape.
constexpr int escape_delay_ms = 50;

SCREEN* session = nullptr;
// Keys are read through a pad: reading from a window would send that window's changes
// before every key, one update per typed character, where a burst needs only one.
WINDOW* keyboard = nullptr;
bool colours = false;
std::uint8_t default_background = number(Colour::black);

volatile std::sig_atomic_t pending_signal = 0;
volatile std::sig_atomic_t window_changed = 0;

// A wait for a key sleeps until the keyboard or this pipe has something to read. Each
// signal handler writes a byte to it, so a signal that arrives just before the wait
// begins still ends it at once, and an idle program never wakes on a timer.
int wake_pipe[2] = {-1, -1};
volatile std::sig_atomic_t wake_write_end = -1;

extern "C" void record_signal(int signal_number) {
  const int saved_errno = errno;
  if (signal_number == SIGWINCH) {
    window_changed = 1;
  } else {
    pending_signal = signal_number;
  }
  const int wake = wake_write_end;
  if (wake >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(wake, &byte, 1);  // a full pipe already wakes
  }
  errno = saved_errno;
}

void catch_signal(int signal_number) {
  struct sigaction action {};
  action.sa_handler = record_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a blocked wait returns and sees the signal
  sigaction(signal_number, &action, nullptr);
}

void open_wake_pipe() {
  if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  wake_write_end = wake_pipe[1];
}

void close_wake_pipe() {
  wake_write_end = -1;
  for (int& end : wake_pipe) {
    if (end >= 0) ::close(end);
    end = -1;
  }
}

void empty_wake_pipe() {
  char bytes[64];
  while (read(wake_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

// The window's size as the operator has it: as the terminal last reported it, or as the
// terminal library found it where the terminal reports no size.
Size window{0, 0};

// The window's size as the terminal reports it; 0 for a dimension it does not report.
Size reported_size() {
  winsize reported{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &reported) != 0) return {0, 0};
  return {reported.ws_row, reported.ws_col};
}

// Gives the terminal library the window's size, within what it can hold. A dimension
// the terminal does not report (0) stays as it was.
void follow_window_size() {
  const Size reported = reported_size();
  if (reported.lines > 0) window.lines = reported.lines;
  if (reported.columns > 0) window.columns = reported.columns;
  const Size held = size_the_library_can_hold(window);
  if (held.lines != LINES || held.columns != COLS) resize_term(held.lines, held.columns);
}

// Sent after the library has given the terminal back, on a terminal without an
// alternate screen: the clearing that leaves no keyline on the screen the shell takes up.
char leaving_bytes[64]{};
std::size_t leaving_length = 0;

// What a crash does to give the terminal back. A fault that no input should cause would
// otherwise leave the operator's terminal without echo, on the alternate screen, with
// the cursor hidden. Everything the handler uses is made ready when the terminal is
// taken over, and it calls only async-signal-safe functions.
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct CrashRestore {
  termios found_modes{};
  bool modes_known = false;
  char bytes[256]{};
  std::size_t length = 0;
  struct sigaction previous[std::size(crash_signals)]{};
  stack_t previous_stack{};
  bool installed = false;
};
CrashRestore crash;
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
  if (crash.modes_known) tcsetattr(STDIN_FILENO, TCSANOW, &crash.found_modes);
  write_to_terminal(crash.bytes, crash.length);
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

void catch_crashes(const termios* found_modes) {
  if (found_modes != nullptr) crash.found_modes = *found_modes;
  crash.modes_known = found_modes != nullptr;
  crash.length = terminal_restoring_sequences(crash.bytes, sizeof crash.bytes);
  stack_t stack{};
  stack.ss_sp = crash_stack;
  stack.ss_size = sizeof crash_stack;
  sigaltstack(&stack, &crash.previous_stack);
  struct sigaction action {};
  action.sa_handler = give_terminal_back_and_die;
  sigemptyset(&action.sa_mask);
  for (int signal_number : crash_signals) sigaddset(&action.sa_mask, signal_number);
  action.sa_flags = SA_ONSTACK;
  for (std::size_t i = 0; i < std::size(crash_signals); ++i) sigaction(crash_signals[i], &action, &crash.previous[i]);
  crash.installed = true;
}

void stop_catching_crashes() {
  if (!crash.installed) return;
  for (std::size_t i = 0; i < std::size(crash_signals); ++i) sigaction(crash_signals[i], &crash.previous[i], nullptr);
  sigaltstack(&crash.previous_stack, nullptr);
  crash.installed = false;
}

// The screen's colour numbers (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 brown, 7 white) in the terminal's own numbering, where blue and red, cyan and brown
// stand the other way round.
constexpr short terminal_colour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                      COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Every pair of the eight colours gets a colour pair of its own. Where the terminal has
// pairs enough, pair 0 is left as the terminal's own colours: the library returns to
// pair 0 after every update, and the terminal's default colours take the fewest bytes.
// Otherwise white on black is pair 0.
bool pair_zero_is_default = false;

short pair_of(std::uint8_t foreground, std::uint8_t background) {
  const int pair = (7 - (foreground & 7)) * 8 + (background & 7);
  return static_cast<short>(pair_zero_is_default ? pair + 1 : pair);
}

void make_colour_pairs() {
  colours = has_colors() && start_color() == OK && COLORS >= 8 && COLOR_PAIRS >= 64;
  if (!colours) return;
  pair_zero_is_default = COLOR_PAIRS > 64 && use_default_colors() == OK;
  for (std::uint8_t foreground = 0; foreground < 8; ++foreground)
    for (std::uint8_t background = 0; background < 8; ++background) {
      const short pair = pair_of(foreground, background);
      if (pair != 0) init_pair(pair, terminal_colour[foreground], terminal_colour[background]);
    }
}

// Ctrl-S would otherwise freeze the screen until Ctrl-Q, and the program with it, in the
// middle of an update; an operator takes a frozen screen for a hung program. The
// interrupt keys stay in force. Leaving the program mode gives flow control back.
void stop_flow_control() {
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  def_prog_mode();
}

// Terminals that ignore the keypad mode send the other form of the cursor keys.
void teach_other_cursor_keys() {
  static constexpr struct {
    const char* sequence;
    int key;
  } other_forms[] = {
      {"\033[A", KEY_UP},   {"\033[B", KEY_DOWN}, {"\033[C", KEY_RIGHT}, {"\033[D", KEY_LEFT},
      {"\033[H", KEY_HOME}, {"\033[F", KEY_END},  {"\033OA", KEY_UP},    {"\033OB", KEY_DOWN},
      {"\033OC", KEY_RIGHT}, {"\033OD", KEY_LEFT}, {"\033OH", KEY_HOME},  {"\033OF", KEY_END},
      {"\033[1~", KEY_HOME}, {"\033[4~", KEY_END}, {"\033[7~", KEY_HOME}, {"\033[8~", KEY_END},
      {"\033[3~", KEY_DC},
  };
  for (const auto& form : other_forms) define_key(form.sequence, form.key);
}

chtype attributes(std::uint8_t foreground, std::uint8_t background, bool highlight, bool blink) {
  chtype attrs = A_NORMAL;
  if (colours) attrs |= static_cast<chtype>(COLOR_PAIR(pair_of(foreground, background)));
  if (highlight) attrs |= A_BOLD;
  if (blink) attrs |= A_BLINK;
  return attrs;
}

// After an Escape that the terminal description did not match: is more of a sequence here?
// The terminal library has already waited the escape delay, so anything left is part of it.
bool skip_rest_of_sequence() {
  int byte = wgetch(keyboard);
  if (byte == ERR) return false;
  EscapeSequence sequence;
  while (!sequence.take(byte)) {
    byte = wgetch(keyboard);
    if (byte == ERR) break;
  }
  return true;
}

}  // namespace

Unusable open() {
  if (session != nullptr) return Unusable::no;
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) return Unusable::not_a_terminal;
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') return Unusable::unknown_type;
  // The description is looked at first on its own, so that nothing reaches a terminal
  // the screen cannot be shown on.
  switch (describe_terminal_type(type)) {
    case TerminalType::unknown: return Unusable::unknown_type;
    case TerminalType::cannot_address_cursor: return Unusable::no_cursor_addressing;
    case TerminalType::usable: break;
  }
  termios found_modes{};
  const bool modes_known = tcgetattr(STDIN_FILENO, &found_modes) == 0;
  // The size is the window's own, as the terminal reports it: LINES and COLUMNS in the
  // environment would otherwise outrank it. Where it reports none, the terminal
  // description's size stands. A window too large for the terminal library is not
  // measured by it: it starts from the description's size and is then given the
  // largest size it can hold.
  const Size reported = reported_size();
  const Size held = size_the_library_can_hold(reported);
  const bool start_too_large = reported.lines > held.lines || reported.columns > held.columns;
  use_env(FALSE);
  use_tioctl(start_too_large ? FALSE : TRUE);
  open_wake_pipe();
  // Caught before the library starts, so that it never follows a window change itself.
  catch_signal(SIGWINCH);
  session = newterm(type, stdout, stdin);
  if (session == nullptr) {
    signal(SIGWINCH, SIG_DFL);
    close_wake_pipe();
    return Unusable::unknown_type;
  }
  set_term(session);
  catch_crashes(modes_known ? &found_modes : nullptr);
  leaving_length = screen_clearing_sequence(leaving_bytes, sizeof leaving_bytes);
  window = {LINES, COLS};
  if (start_too_large) follow_window_size();
  make_colour_pairs();
  cbreak();
  noecho();
  nonl();
  stop_flow_control();
  keyboard = newpad(1, 1);
  intrflush(keyboard, FALSE);
  keypad(keyboard, TRUE);
  nodelay(keyboard, TRUE);
  set_escdelay(escape_delay_ms);
  teach_other_cursor_keys();
  // The library restores the terminal around a stop (SIGTSTP) and repaints on return;
  // these signals end the program, which restores the terminal on its way out. A change
  // of window size is followed here rather than by the library, which cannot hold every
  // size a terminal reports.
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH}) catch_signal(signal_number);
  default_background = number(Colour::black);
  return Unusable::no;
}

void close() {
  if (session == nullptr) return;
  endwin();
  // After endwin, so that the screen is cleared in the terminal's own colours.
  std::fflush(stdout);
  write_to_terminal(leaving_bytes, leaving_length);
  stop_catching_crashes();
  delwin(keyboard);
  keyboard = nullptr;
  delscreen(session);
  session = nullptr;
  // A window change from now on is no business of the program's.
  signal(SIGWINCH, SIG_DFL);
  close_wake_pipe();
}

Size size_the_library_can_hold(Size wanted) {
  Size held{std::clamp(wanted.lines, 1, largest_dimension), std::clamp(wanted.columns, 1, largest_dimension)};
  const long cells = long{held.lines} * held.columns;
  if (cells <= most_cells) return held;
  const int side = largest_square_side;
  if (held.lines <= side) {
    held.columns = static_cast<int>(most_cells / held.lines);
  } else if (held.columns <= side) {
    held.lines = static_cast<int>(most_cells / held.columns);
  } else {
    held = {side, side};
  }
  return held;
}

Size size() { return window; }

void clear(std::uint8_t background) {
  default_background = background;
  // Every cell is written with its colours rather than through the window's background:
  // the library would paint a cell of pair 0 (white on black) in the background's colours.
  const chtype blank = ' ' | attributes(number(Colour::white), background, false, false);
  for (int line = 0; line < LINES; ++line) mvwhline(stdscr, line, 0, blank, COLS);
}

void put(Position at, std::string_view text, std::uint8_t foreground, std::uint8_t background,
         bool highlight, bool blink) {
  if (foreground == default_colour) foreground = number(Colour::white);
  if (background == default_colour) background = default_background;
  const chtype attrs = attributes(foreground, background, highlight, blink);
  const int line = at.line - 1;
  int column = at.column - 1;
  if (line >= LINES) return;
  for (char c : text) {
    if (column >= COLS) break;
    // Only printable ASCII reaches the screen; anything else would upset the layout.
    const chtype shown = c >= ' ' && c <= '~' ? static_cast<chtype>(c) : static_cast<chtype>('?');
    mvwaddch(stdscr, line, column, shown | attrs);
    ++column;
  }
}

void place_cursor(Position at) { wmove(stdscr, at.line - 1, at.column - 1); }

void repaint_whole() { clearok(curscr, TRUE); }

void show() { wrefresh(stdscr); }

bool input_pending() {
  // The terminal library may already hold keys it has read; take one and give it back.
  const int code = wgetch(keyboard);
  if (code != ERR) {
    ungetch(code);
    return true;
  }
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return poll(&input, 1, 0) > 0;
}

KeyPress decode_key(int code) {
  if (code >= ' ' && code <= '~') return {KeyName::character, static_cast<char>(code), 0};
  switch (code) {
    case '\n':
    case '\r':
    case KEY_ENTER:
      return {KeyName::enter, ' ', 0};
    case 27:
      return {KeyName::escape, ' ', escape_key_number};
    case KEY_UP:
      return {KeyName::up, ' ', 0};
    case KEY_DOWN:
      return {KeyName::down, ' ', 0};
    case KEY_LEFT:
      return {KeyName::left, ' ', 0};
    case KEY_RIGHT:
      return {KeyName::right, ' ', 0};
    case KEY_HOME:
    case KEY_A1:
      return {KeyName::home, ' ', 0};
    case KEY_END:
    case KEY_C1:
      return {KeyName::end, ' ', 0};
    case KEY_BACKSPACE:
    case 127:
    case 8:
      return {KeyName::backspace, ' ', 0};
    case KEY_DC:
      return {KeyName::delete_character, ' ', 0};
    case KEY_IC:
      return {KeyName::function_key, ' ', insert_key_number};
    case KEY_PPAGE:
      return {KeyName::function_key, ' ', page_up_key_number};
    case KEY_NPAGE:
      return {KeyName::function_key, ' ', page_down_key_number};
    case KEY_RESIZE:
      return {KeyName::resize, ' ', 0};
    default:
      break;
  }
  if (code >= KEY_F(1) && code <= KEY_F(63))
    return {KeyName::function_key, ' ', static_cast<std::uint8_t>(code - KEY_F0)};
  if (code >= KEY_MIN && code <= KEY_MAX) return {KeyName::function_key, ' ', other_key_number};
  return {KeyName::ignored, ' ', 0};
}

KeyPress read_key() {
  for (;;) {
    if (pending_signal != 0) return {KeyName::interrupt, ' ', 0};
    if (window_changed != 0) {
      window_changed = 0;
      follow_window_size();
      return {KeyName::resize, ' ', 0};
    }
    int code = wgetch(keyboard);
    if (code == ERR) {
      // No timeout: the keyboard, or a signal through the wake pipe, ends the wait.
      pollfd watched[] = {{STDIN_FILENO, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
      // Only where no pipe could be made does the wait look at the flags now and then.
      if (poll(watched, 2, wake_pipe[0] >= 0 ? -1 : 250) <= 0) continue;  // a signal: the flags are looked at above
      if (watched[1].revents != 0) {
        empty_wake_pipe();
        continue;
      }
      code = wgetch(keyboard);
      if (code == ERR) {
        if (pending_signal != 0 || window_changed != 0 || errno == EINTR) continue;
        // Readable yet nothing to read: the terminal is gone, as after a hang-up.
        pending_signal = SIGHUP;
        continue;
      }
    }
    // A skipped sequence comes back as an ignored key, so that the caller may show what
    // the keys before it changed before waiting again.
    if (code == 27 && skip_rest_of_sequence()) return {KeyName::ignored, ' ', 0};
    return decode_key(code);
  }
}

int interruption() { return pending_signal; }

}  // namespace console::terminal
