#pragma once
// What the terminal description named by TERM offers, looked at before the terminal is
// taken over, so that nothing is written to a terminal the screen cannot be shown on.

#include <cstddef>
#include <cstdint>

namespace console::terminal {

enum class TerminalType : std::uint8_t { usable, unknown, cannot_address_cursor };

TerminalType describe_terminal_type(const char* type);

// The current terminal's sequences that give it back after a crash: plain attributes,
// keypad off, cursor shown, the alternate screen left. Writes them, with any padding,
// into `buffer` and returns their length; a sequence that would not fit whole is left
// out. Needs the terminal taken over (its description loaded).
std::size_t terminal_restoring_sequences(char* buffer, std::size_t capacity);

// The current terminal's sequence that clears its screen, where it has no alternate
// screen (no rmcup): there the program's last picture, keylines typed included, would
// otherwise stay for anyone to read after it ends. Nothing where it has one. Written
// into `buffer` as above; needs the terminal taken over.
std::size_t screen_clearing_sequence(char* buffer, std::size_t capacity);

}  // namespace console::terminal
