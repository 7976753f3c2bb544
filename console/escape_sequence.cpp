#include "console/escape_sequence.h"

namespace console {

namespace {
constexpr int bell = 0x07;
constexpr int escape = 0x1B;
bool is_sequence_byte(int byte) { return byte >= 0x20 && byte <= 0x3F; }  // parameters, intermediates
}  // namespace

bool EscapeSequence::take(int byte) {
  if (++length_ >= longest) return true;
  switch (state_) {
    case State::after_escape:
      if (byte == '[') {
        state_ = State::control_sequence;
        return false;
      }
      if (byte == 'O') {
        state_ = State::single_shift;
        return false;
      }
      if (byte == ']' || byte == 'P' || byte == '_' || byte == '^') {
        state_ = State::string;
        return false;
      }
      return true;  // Alt with a key, or a two-byte sequence
    case State::control_sequence:
      // Parameters and intermediates go on; a final byte or anything unexpected ends it.
      return !is_sequence_byte(byte);
    case State::single_shift: return true;
    case State::string:
      // Ends with BEL or with ESC backslash.
      if (byte == bell) return true;
      if (string_escape_ && byte == '\\') return true;
      string_escape_ = byte == escape;
      return false;
  }
  return true;
}

}  // namespace console
