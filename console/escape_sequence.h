#pragma once
// Recognises the rest of an escape sequence that the terminal description does not know
// (a key of another terminal type, Alt with a key, a stray report), so that its bytes are
// skipped instead of being read as Escape followed by typed characters.

#include <cstdint>

namespace console {

class EscapeSequence {
 public:
  // Takes the next byte after the Escape; returns true when the sequence is complete.
  // A sequence never runs past `longest` bytes, so garbage cannot hold the reader.
  bool take(int byte);

  static constexpr std::uint8_t longest = 32;

 private:
  enum class State : std::uint8_t { after_escape, control_sequence, single_shift, string };
  State state_ = State::after_escape;
  std::uint8_t length_ = 0;
  bool string_escape_ = false;
};

}  // namespace console
