#pragma once
// The keyboard: the codes the terminal library decodes from what the terminal sends, and
// the key each of them is.

#include "console/keys.h"

namespace console::terminal {

// Sets up the decoding, once the terminal is taken over; closed again before the library
// lets the terminal go.
void open_keyboard();
void close_keyboard();

// The next code the library has decoded, or none (ERR) at once: reading never waits here.
int next_code();
// Gives a code back, to be the next one read.
void give_back(int code);

// The key of a code from next_code. An Escape that begins a sequence the terminal
// description did not name takes the rest of that sequence with it and comes back as an
// ignored key, so that the caller may show what the keys before it changed.
KeyPress key_of(int code);

// The decoding of one code from the terminal library into a key.
KeyPress decode_key(int code);

}  // namespace console::terminal
