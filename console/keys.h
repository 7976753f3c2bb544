#pragma once
// A key as the console screen facility sees it, after the terminal's bytes are decoded.

#include <cstdint>

namespace console {

enum class KeyName : std::uint8_t {
  character,  // a printable ASCII character, in KeyPress::character
  enter,
  escape,  // a lone Escape, not the start of a key's escape sequence
  up,
  down,
  left,
  right,
  home,
  end,
  backspace,
  delete_character,
  function_key,  // F1..F63, Page Up and the like, numbered in KeyPress::function_key
  resize,        // the window changed size
  interrupt,     // Ctrl-C or a termination signal: the program must end
  ignored,       // anything else: control characters, bytes of other alphabets, stray sequences
};

struct KeyPress {
  KeyName name = KeyName::ignored;
  char character = ' ';
  std::uint8_t function_key = 0;

  friend constexpr bool operator==(const KeyPress&, const KeyPress&) = default;
};

// Function key numbers. Escape is function key 0; the others can be enabled or disabled
// by the key settings, and the program disables them all.
inline constexpr std::uint8_t escape_key_number = 0;
inline constexpr std::uint8_t insert_key_number = 64;
inline constexpr std::uint8_t page_up_key_number = 65;
inline constexpr std::uint8_t page_down_key_number = 66;
inline constexpr std::uint8_t other_key_number = 127;

// Editing function numbers, for the editing functions' key settings.
enum class EditingFunction : std::uint8_t {
  left = 1,
  right,
  previous_item,
  next_item,
  home,
  end,
  backspace,
  delete_character,
};

}  // namespace console
