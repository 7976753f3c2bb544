#include "console/key_decoding.h"

#include <curses.h>

#include "console/escape_sequence.h"

namespace console::terminal {

namespace {

// A lone Escape is told from a key's escape sequence by the pause after it. A key's
// sequence leaves the terminal in one write and arrives whole even over a remote link,
// so 50 ms is ample for the sequence and quick for an operator who presses Escape.
constexpr int escape_delay_ms = 50;

// Keys are read through a pad: reading from a window would send that window's changes
// before every key, one update per typed character, where a burst needs only one.
WINDOW* keyboard = nullptr;

// Terminals that ignore the keypad mode send the other form of the cursor keys.
void teach_other_cursor_keys() {
  static constexpr struct {
    const char* sequence;
    int key;
  } other_forms[] = {
      {"\033[A", KEY_UP},   {"\033[B", KEY_DOWN}, {"\033[C", KEY_RIGHT}, {"\033[D", KEY_LEFT},  {"\033[H", KEY_HOME},
      {"\033[F", KEY_END},  {"\033OA", KEY_UP},   {"\033OB", KEY_DOWN},  {"\033OC", KEY_RIGHT}, {"\033OD", KEY_LEFT},
      {"\033OH", KEY_HOME}, {"\033OF", KEY_END},  {"\033[1~", KEY_HOME}, {"\033[4~", KEY_END},  {"\033[7~", KEY_HOME},
      {"\033[8~", KEY_END}, {"\033[3~", KEY_DC},
  };
  for (const auto& form : other_forms) define_key(form.sequence, form.key);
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

void open_keyboard() {
  keyboard = newpad(1, 1);
  intrflush(keyboard, FALSE);
  keypad(keyboard, TRUE);
  nodelay(keyboard, TRUE);
  set_escdelay(escape_delay_ms);
  teach_other_cursor_keys();
}

void close_keyboard() {
  delwin(keyboard);
  keyboard = nullptr;
}

int next_code() { return wgetch(keyboard); }

void give_back(int code) { ungetch(code); }

KeyPress key_of(int code) {
  if (code == 27 && skip_rest_of_sequence()) return {KeyName::ignored, ' ', 0};
  return decode_key(code);
}

KeyPress decode_key(int code) {
  if (code >= ' ' && code <= '~') return {KeyName::character, static_cast<char>(code), 0};
  switch (code) {
    case '\n':
    case '\r':
    case KEY_ENTER: return {KeyName::enter, ' ', 0};
    case 27: return {KeyName::escape, ' ', escape_key_number};
    case KEY_UP: return {KeyName::up, ' ', 0};
    case KEY_DOWN: return {KeyName::down, ' ', 0};
    case KEY_LEFT: return {KeyName::left, ' ', 0};
    case KEY_RIGHT: return {KeyName::right, ' ', 0};
    case KEY_HOME:
    case KEY_A1: return {KeyName::home, ' ', 0};
    case KEY_END:
    case KEY_C1: return {KeyName::end, ' ', 0};
    case KEY_BACKSPACE:
    case 127:
    case 8: return {KeyName::backspace, ' ', 0};
    case KEY_DC: return {KeyName::delete_character, ' ', 0};
    case KEY_IC: return {KeyName::function_key, ' ', insert_key_number};
    case KEY_PPAGE: return {KeyName::function_key, ' ', page_up_key_number};
    case KEY_NPAGE: return {KeyName::function_key, ' ', page_down_key_number};
    case KEY_RESIZE: return {KeyName::resize, ' ', 0};
    default: break;
  }
  if (code >= KEY_F(1) && code <= KEY_F(63))
    return {KeyName::function_key, ' ', static_cast<std::uint8_t>(code - KEY_F0)};
  if (code >= KEY_MIN && code <= KEY_MAX) return {KeyName::function_key, ' ', other_key_number};
  return {KeyName::ignored, ' ', 0};
}

}  // namespace console::terminal
