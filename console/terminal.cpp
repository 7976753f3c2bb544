#include "console/terminal.h"

#include <curses.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "console/escape_sequence.h"
#include "console/terminal_type.h"

namespace console::terminal {

namespace {

// A lone Escape is told from a key's escape sequence by the pause after it. A key's
// sequence leaves the terminal in one write and arrives whole even over a remote link,
// so 50 ms is ample for the sequence and quick for an operator who presses Escape.
constexpr int escape_delay_ms = 50;
// How often a wait for a key looks for a signal that arrived just before it began.
constexpr int signal_check_ms = 250;

SCREEN* session = nullptr;
// Keys are read through a pad: reading from a window would send that window's changes
// before every key, one update per typed character, where a burst needs only one.
WINDOW* keyboard = nullptr;
bool colours = false;
std::uint8_t default_background = number(Colour::black);

volatile std::sig_atomic_t pending_signal = 0;

extern "C" void record_signal(int signal_number) { pending_signal = signal_number; }

void catch_signal(int signal_number) {
  struct sigaction action {};
  action.sa_handler = record_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a blocked wait returns and sees the signal
  sigaction(signal_number, &action, nullptr);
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
  session = newterm(type, stdout, stdin);
  if (session == nullptr) return Unusable::unknown_type;
  set_term(session);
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
  // these signals end the program, which restores the terminal on its way out.
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) catch_signal(signal_number);
  default_background = number(Colour::black);
  return Unusable::no;
}

void close() {
  if (session == nullptr) return;
  endwin();
  delwin(keyboard);
  keyboard = nullptr;
  delscreen(session);
  session = nullptr;
}

Size size() { return {LINES, COLS}; }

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
    int code = wgetch(keyboard);
    if (code == ERR) {
      pollfd input{STDIN_FILENO, POLLIN, 0};
      const int ready = poll(&input, 1, signal_check_ms);
      if (ready <= 0) continue;  // a signal or the periodic look at the flags
      code = wgetch(keyboard);
      if (code == ERR) {
        if (pending_signal != 0 || errno == EINTR) continue;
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
