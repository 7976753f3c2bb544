#include "console/terminal.h"

#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "console/key_decoding.h"
#include "console/terminal_restore.h"
#include "console/terminal_signals.h"
#include "console/terminal_type.h"

namespace console::terminal {

namespace {

SCREEN* session = nullptr;
bool colours = false;
std::uint8_t default_background = number(Colour::black);

// The window's size as the operator has it: as the terminal last reported it, or as the
// terminal library found it where the terminal reports no size.
Size window{0, 0};

// The window's size as the terminal reports it; 0 for a dimension it does not report.
Size reported_size() {
  winsize reported{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &reported) != 0) return {0, 0};
  return {reported.ws_row, reported.ws_col};
}

// Takes the terminal library to a new size by way of the smaller of each dimension. Its
// resize passes through the new lines by the old columns, which between a wide window and
// a long one would be thousands of times the cells it can hold; this way no step holds
// more cells than the size before it or the size after it.
bool resize_library(Size held) {
  const Size before{LINES, COLS};
  const Size way{std::min(before.lines, held.lines), std::min(before.columns, held.columns)};
  return (way == before || resize_term(way.lines, way.columns) == OK) &&
         (way == held || resize_term(held.lines, held.columns) == OK);
}

// Gives the terminal library the window's size, within what it can hold. A dimension
// the terminal does not report (0) stays as it was.
void follow_window_size() {
  const Size reported = reported_size();
  if (reported.lines > 0) window.lines = reported.lines;
  if (reported.columns > 0) window.columns = reported.columns;
  const Size before{LINES, COLS};
  const Size held = size_the_library_can_hold(window);
  if (held == before || resize_library(held)) return;
  // Refused, for want of memory: the library goes back to the size it had, and the screen
  // is laid out within what it holds. The next change of size tries again.
  resize_term(before.lines, before.columns);
  window = {LINES, COLS};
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

// The program mode's settings beyond the library's own, kept as the mode it returns to.
// No flow control: Ctrl-S would otherwise freeze the screen until Ctrl-Q, and the program
// with it, in the middle of an update; an operator takes a frozen screen for a hung
// program. The interrupt keys stay in force. And a read never waits (no minimum count):
// the terminal's driver throws typed keys away at Ctrl-C and Ctrl-Z, so a key that was
// readable a moment ago may be gone when it is read, and a read that waited for the
// next key would hold up the interrupt already recorded. Waiting is done by poll alone.
void set_program_modes() {
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
  modes.c_cc[VMIN] = 0;
  modes.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  def_prog_mode();
}

// Gives the terminal back as it was found, for a stop or for good. The library gives back
// the modes it saved when it started; the modes found are given back as well, whatever
// happened in between. A clearing comes after endwin, in the terminal's own colours.
void give_terminal_back(LastPicture last) {
  const bool leave_blank_screen = last == LastPicture::blank_screen_left && restore::keeps_last_picture();
  // The library's end puts the cursor at the start of the last line and, where it used
  // colours, clears that line in the terminal's own: the shell's prompt comes there.
  if (leave_blank_screen) show();
  endwin();
  std::fflush(stdout);
  if (!leave_blank_screen) restore::clear_where_no_alternate_screen();
  restore::give_back_found_modes();
}

// Stops with the terminal given back, and takes it again when the program is continued:
// the next show() puts the program mode back and repaints.
void stop_until_continued() {
  give_terminal_back(LastPicture::cleared_away);
  signals::stop_here();
  repaint_whole();
}

chtype attributes(std::uint8_t foreground, std::uint8_t background, bool highlight, bool blink) {
  chtype attrs = A_NORMAL;
  if (colours) attrs |= static_cast<chtype>(COLOR_PAIR(pair_of(foreground, background)));
  if (highlight) attrs |= A_BOLD;
  if (blink) attrs |= A_BLINK;
  return attrs;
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
  signals::catch_window_changes_and_stops();
  session = newterm(type, stdout, stdin);
  if (session == nullptr) {
    signals::release();
    return Unusable::unknown_type;
  }
  set_term(session);
  restore::prepare(modes_known ? &found_modes : nullptr);
  window = {LINES, COLS};
  if (start_too_large) follow_window_size();
  make_colour_pairs();
  cbreak();
  noecho();
  nonl();
  set_program_modes();
  open_keyboard();
  // These signals end the program, which restores the terminal on its way out.
  signals::catch_ending_signals();
  default_background = number(Colour::black);
  return Unusable::no;
}

void close(LastPicture last) {
  if (session == nullptr) return;
  give_terminal_back(last);
  restore::forget();
  close_keyboard();
  delscreen(session);
  session = nullptr;
  signals::release();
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

void put(Position at, std::string_view text, std::uint8_t foreground, std::uint8_t background, bool highlight,
         bool blink) {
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
  // Nothing is read while a signal waits to be acted on: keys typed after Ctrl-Z or Ctrl-C
  // are not the program's, and read_key() takes the signal before any key.
  if (signals::ending_signal() != 0 || signals::stop_pending()) return false;
  // The terminal library may already hold keys it has read; take one and give it back.
  const int code = next_code();
  if (code != ERR) {
    give_back(code);
    return true;
  }
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return poll(&input, 1, 0) > 0;
}

KeyPress read_key() {
  bool stopped = false;
  for (;;) {
    // The signals are looked at before every read. The terminal's driver sends the stop
    // for Ctrl-Z (or the interrupt for Ctrl-C) before it hands over the keys typed after
    // it, and those keys are the shell's: once the signal is seen, nothing more is read.
    if (signals::ending_signal() != 0) return {KeyName::interrupt, ' ', 0};
    if (signals::take_stop_request()) {
      stop_until_continued();
      stopped = true;
      continue;
    }
    // After a stop the screen is painted again whole too, and the window may have changed
    // while the program was stopped.
    if (signals::take_window_change() || stopped) {
      follow_window_size();
      return {KeyName::resize, ' ', 0};
    }
    if (const int code = next_code(); code != ERR) return key_of(code);
    // No timeout: the keyboard, or a signal through the wake pipe, ends the wait.
    const int wake = signals::wake_end();
    pollfd watched[] = {{STDIN_FILENO, POLLIN, 0}, {wake, POLLIN, 0}};
    // Only where no pipe could be made does the wait look at the flags now and then.
    if (poll(watched, 2, wake >= 0 ? -1 : 250) <= 0) continue;  // a signal: the flags are looked at above
    if (watched[1].revents != 0) signals::empty_wake_pipe();
    // The terminal is gone, as after a hang-up.
    if ((watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) signals::record_hang_up();
    // Keys are waiting, or a signal came. A stop's handler runs as the wait returns, after
    // the wait found the keys behind Ctrl-Z readable: the flags are looked at first. Keys
    // readable a moment ago may be gone too, thrown away by the driver at Ctrl-C or
    // Ctrl-Z; the wait then begins again.
  }
}

int interruption() { return signals::ending_signal(); }

void end_by_signal(int signal_number) { signals::end_by(signal_number); }

}  // namespace console::terminal
