#pragma once
// What gives the terminal back as the program found it: the modes it was found in, the
// prepared sequences that undo the program's settings, and the handler that uses them
// when the program crashes. A fault that no input should cause would otherwise leave the
// operator's terminal without echo, on the alternate screen, with the cursor hidden.

#include <termios.h>

namespace console::terminal::restore {

// Prepares everything the crash handler uses and installs it, once the terminal is taken
// over (its description loaded). `found_modes` is null where the modes could not be read.
void prepare(const termios* found_modes);
// After the terminal library has given the terminal back: on a terminal without an
// alternate screen, clears it, so that no keyline stays on the screen the shell takes up.
void clear_where_no_alternate_screen();
// Whether the program's last picture stays in sight after it ends: the terminal has no
// alternate screen.
bool keeps_last_picture();
// Sets the terminal's modes to those it was found in, where they could be read.
void give_back_found_modes();
// The crash handler is taken away again.
void forget();

}  // namespace console::terminal::restore
