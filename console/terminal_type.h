#pragma once
// What the terminal description named by TERM offers, looked at before the terminal is
// taken over, so that nothing is written to a terminal the screen cannot be shown on.

#include <cstdint>

namespace console::terminal {

enum class TerminalType : std::uint8_t { usable, unknown, cannot_address_cursor };

TerminalType describe_terminal_type(const char* type);

}  // namespace console::terminal
