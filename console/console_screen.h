#pragma once
// The console screen facility: set-up requests, display and input of screen descriptions,
// and the console status left by the last input.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/screen_description.h"

namespace console {

// Completion status of the last input: the kind of key that ended it, its number and,
// for function keys, a copy of the number. Enter gives "0","0"; Escape "1", 0, 0.
struct ConsoleStatus {
  char key_kind = ' ';
  std::uint8_t key_number = 0;
  std::uint8_t raw_key = 0;
};

inline constexpr char enter_key_kind = '0';
inline constexpr char function_key_kind = '1';
inline constexpr char editing_function_kind = '2';

// First arguments of the set-up requests; a refused request sets its first byte to this.
inline constexpr std::uint8_t set_key_settings_request = 1;
inline constexpr std::uint8_t set_option_request = 3;
inline constexpr std::uint8_t request_refused = 255;

// Key settings: 0 disabled (ignored during input), 1 ends the input, 2 and 3 are kept and
// leave the key to do its usual work.
inline constexpr std::uint8_t key_disabled = 0;
inline constexpr std::uint8_t key_ends_input = 1;
struct KeySettings {
  std::uint8_t setting;
  char key_kind;  // function_key_kind or editing_function_kind
  std::uint8_t first_key;
  std::uint8_t key_count;
};
void set_key_settings(std::uint8_t& request, const KeySettings& settings);

// An entry of the option table (64 entries). Options are stored and nothing on this
// terminal reads them: no behaviour of the console depends on one.
struct Option {
  std::uint8_t value;
  std::uint8_t index;
};
void set_option(std::uint8_t& request, const Option& option);

// Facility requests (64 and 66, with their argument) are accepted and have no effect on
// this terminal.
void facility_request(std::uint8_t& request, const std::uint8_t& argument);

// Opens the console. When standard input and output are not a terminal that can hold
// the screen, returns what the program needs, for the caller to say before it ends;
// otherwise returns an empty text.
std::string_view open_console();
// Gives the terminal back as it was found.
void close_console();

// Paints every item of a description from its record.
void display_screen(std::span<const Item> items, std::span<const char> record);

// Lets the operator fill in the input items in place, then sets the console status.
void input_screen(std::span<const Item> items, std::span<char> record);

void read_status(ConsoleStatus& status);

// The signal that ended the last input (SIGINT for Ctrl-C), or 0 when a key ended it.
int interruption();
// After close_console, ends the program by that signal, as its default action does: its
// parent sees the signal (the shell's 128 + n), a core dump follows where the action makes
// one. Returns only where the action does not end a program.
void end_by_signal(int signal_number);

}  // namespace console
