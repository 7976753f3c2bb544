#pragma once
// The terminal under the console screen facility: taking it over and giving it back, its
// size, clearing, writing and showing, and waiting for keys. This file and its rooms
// (key_decoding, terminal_signals, terminal_restore, terminal_type) are the only code
// that talks to the terminal library; everything above works with lines, columns and
// colours.

#include <cstdint>
#include <string_view>

#include "console/keys.h"
#include "console/screen_description.h"

namespace console::terminal {

enum class Unusable : std::uint8_t {
  no,
  not_a_terminal,        // standard input or output is a file, a pipe or /dev/null
  unknown_type,          // TERM is unset or names a type terminfo does not know
  no_cursor_addressing,  // the type cannot place the cursor (such as "dumb")
};

// Takes over the terminal: program mode, no echo, keypad decoding, colours. When the
// terminal cannot hold the screen it says why, having written nothing to it.
Unusable open();
// What stays of the program's last picture on a terminal without an alternate screen,
// where it stays in sight after the program. A blank screen (cleared to its colour, with
// nothing on it) is shown, and left as it is but for the line the shell's prompt takes;
// any other picture is cleared away, in the terminal's own colours, so that no keyline is
// left to read. Where the terminal has an alternate screen, the picture goes with it.
enum class LastPicture : std::uint8_t { cleared_away, blank_screen_left };
// Gives the terminal back as it was found. Safe to call more than once.
void close(LastPicture last = LastPicture::cleared_away);

struct Size {
  int lines;
  int columns;
  friend constexpr bool operator==(const Size&, const Size&) = default;
};
// The window's size as the terminal reports it (from 0x0 to 65535x65535 on a
// pseudo-terminal). The screen is drawn within size_the_library_can_hold() of it.
Size size();

// The terminal library keeps lines and columns in a short, so 32767 is the most of
// either it can take; and it keeps several tables of every cell, so a window of many
// millions of cells would cost gigabytes and seconds of work for each update. A larger
// window is given to it as the largest it can hold within both limits: one dimension
// shortened when the other is small, else a square. Never less than 1x1, and never
// less than the window's own size up to largest_square_side in each dimension, so a
// window large enough for a screen stays so.
inline constexpr int largest_dimension = 32767;
inline constexpr long most_cells = 4L * 1024 * 1024;
inline constexpr int largest_square_side = 2048;  // its square is most_cells
Size size_the_library_can_hold(Size wanted);

// Clears every cell to `background` and makes it the background of later text.
void clear(std::uint8_t background);

// Writes text at a position (both from 1) with colours (or default_colour) and attributes.
// Cells outside the window are left out.
void put(Position at, std::string_view text, std::uint8_t foreground, std::uint8_t background, bool highlight,
         bool blink);

void place_cursor(Position at);

// Makes the next show() send every cell, for a terminal whose picture may be spoiled
// (after a resize).
void repaint_whole();

// Sends what changed since the last time to the terminal.
void show();

// True when keys are already waiting: a burst (a paste, fast typing) is then shown once,
// after its last key, instead of once per key.
bool input_pending();

// Waits for the next key and decodes it.
KeyPress read_key();

// The signal that asked the program to end (SIGHUP also when the terminal went away), or 0.
int interruption();
// Once the terminal is closed, ends the program by that signal's default action, so that
// whoever started it sees the signal. Returns only where the action does not end a program.
void end_by_signal(int signal_number);

}  // namespace console::terminal
