#pragma once
// The number of the line being reported, counted on line by line. A number of at most
// eight digits is held as its ASCII digits in a word, in the highest bytes and the last
// digit highest, as memory holds a word on a little-endian machine; the next one is
// counted in the word itself and written with one store. Digits built byte by byte and
// copied a word at a time would make every copy wait for the narrow stores to reach
// memory; a division for each number costs more than its record.

#include <bit>
#include <cstdint>
#include <cstring>

#include "tools/keyline_check/report/output_buffer.h"

namespace keyline_check {

class LineNumber {
 public:
  // The number is `number` from here on; counted on from the one before when it follows it.
  void go_to(std::uint64_t number) {
    if (number == value_) return;
    if (number == value_ + 1) return step();
    value_ = number;
    digit_count_ = 0;
  }
  // The next line.
  void step() {
    ++value_;
    // Nine times in ten the last digit, in the highest byte, only goes up by one.
    constexpr std::uint64_t last_digit = std::uint64_t{1} << 56;
    if (digits_ < '9' * last_digit) {
      digits_ += last_digit;
      return;
    }
    if (digit_count_ != 0 && !count_on()) digit_count_ = 0;
  }
  // Writes the number at `to`, which has room for 20 digits and 8 bytes more; where it ends.
  char* put(char* to) {
    if (digit_count_ == 0 && !hold_digits()) return put_decimal(to, value_);
    // Moved down to the word's lowest bytes, the digits are stored as one word.
    const std::uint64_t first_at_lowest = digits_ >> (8 * (8 - digit_count_));
    std::memcpy(to, &first_at_lowest, 8);
    return to + digit_count_;
  }

 private:
  // The nines at the end turn to zeros and the digit before them goes up by one; a number
  // of nines alone gains a digit, which hold_digits then finds.
  bool count_on() {
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t lows = 0x7F7F7F7F7F7F7F7F;
    const std::uint64_t others = digits_ ^ ('9' * ones);
    const std::uint64_t nines = ~(((others & lows) + lows) | others | lows);  // 0x80 in each
    const auto trailing_nines = static_cast<unsigned>(std::countl_one(nines | lows)) / 8;
    if (trailing_nines >= digit_count_) return false;
    const std::uint64_t nine_bytes = trailing_nines == 0 ? 0 : ~std::uint64_t{0} << (64 - 8 * trailing_nines);
    digits_ = digits_ - (9 * ones & nine_bytes) + (std::uint64_t{1} << (8 * (7 - trailing_nines)));
    return true;
  }
  // The digits of value_ into the word, when it has at most eight; false when it has more.
  bool hold_digits() {
    char digits[20];
    const auto count = static_cast<unsigned>(put_decimal(digits, value_) - digits);
    if (count > 8) return false;
    digits_ = 0;
    for (unsigned i = 0; i < count; ++i)
      digits_ |= std::uint64_t{static_cast<unsigned char>(digits[i])} << (8 * (8 - count + i));
    digit_count_ = count;
    return true;
  }

  std::uint64_t value_ = 0;
  std::uint64_t digits_ = 0;
  unsigned digit_count_ = 0;  // 0: the digits of value_ are not held in the word
};

}  // namespace keyline_check
