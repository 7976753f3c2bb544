#pragma once
// The kinds of working field: fixed-width text, a single digit and tables indexed from 1.
// All are small value types of fixed size; none allocates.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "standard_functions/run_time_error.h"

namespace standard {

// Stops the program when a position is outside 1..size.
constexpr void check_subscript(std::size_t position, std::size_t size) {
  if (position < 1 || position > size) stop_with_run_time_error(subscript_out_of_range);
}

// Text of fixed width, left-aligned and padded with spaces. Moving a value in pads
// a shorter one and cuts a longer one on the right, so the field never changes size.
template <std::size_t Width>
class Text {
 public:
  static constexpr std::size_t width = Width;

  constexpr Text() { chars_.fill(' '); }
  constexpr Text(std::string_view value) { move(value); }  // NOLINT: a move into a field

  constexpr Text& operator=(std::string_view value) {
    move(value);
    return *this;
  }
  template <std::size_t Other>
  constexpr Text& operator=(const Text<Other>& other) {
    move(other.view());
    return *this;
  }

  // Character at a position counted from 1.
  constexpr char at(std::size_t position) const {
    check_subscript(position, Width);
    return chars_[position - 1];
  }
  constexpr void set(std::size_t position, char c) {
    check_subscript(position, Width);
    chars_[position - 1] = c;
  }

  constexpr std::string_view view() const { return {chars_.data(), Width}; }
  constexpr const char* data() const { return chars_.data(); }
  constexpr char* data() { return chars_.data(); }

  constexpr bool is_blank() const {
    for (char c : chars_)
      if (c != ' ') return false;
    return true;
  }

  friend constexpr bool operator==(const Text&, const Text&) = default;
  friend constexpr bool operator==(const Text& text, std::string_view value) { return text == Text(value); }

 private:
  constexpr void move(std::string_view value) {
    std::size_t i = 0;
    for (; i < Width && i < value.size(); ++i) chars_[i] = value[i];
    for (; i < Width; ++i) chars_[i] = ' ';
  }

  std::array<char, Width> chars_{};
};

// A one-character field that holds a decimal digit, "0" to "9", such as a colour number.
// It starts as "0". It is built from a character literal only, so a character that is no
// digit does not compile.
class Digit {
 public:
  constexpr Digit() = default;
  consteval explicit Digit(char digit) : digit_(digit) {
    if (digit < '0' || digit > '9') a_digit_is_0_to_9();
  }

  constexpr char character() const { return digit_; }

  friend constexpr bool operator==(Digit, Digit) = default;

 private:
  // Not constexpr: reaching it while compiling names the fault in the compiler's message.
  static void a_digit_is_0_to_9() {}

  char digit_ = '0';
};

// A table of fixed size whose entries are counted from 1; every index is checked.
template <typename Entry, std::size_t Size>
class Table {
 public:
  static constexpr std::size_t size = Size;

  constexpr const Entry& operator[](std::size_t index) const {
    check_subscript(index, Size);
    return entries[index - 1];
  }
  constexpr Entry& operator[](std::size_t index) {
    check_subscript(index, Size);
    return entries[index - 1];
  }

  // Public so that a table is an aggregate, written as a braced list of its entries;
  // reach an entry through operator[], which checks the index.
  std::array<Entry, Size> entries;
};

}  // namespace standard
