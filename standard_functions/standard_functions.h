#pragma once
// The small standard operations of the verification screen: modulo and remainder of whole
// numbers, the clock, day numbers, and the rules for storing and writing computed numbers,
// which give the run date, time and weekday it shows and the keyline lengths it writes as
// two digits. Reversing a text and the character class test are defined here as well, though
// nothing calls them yet. The check-digit schemes (keyline/) use none of these: they work
// from tables of their own. Moving a text into a fixed-width field is the assignment of
// standard::Text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string_view>

#include "standard_functions/fields.h"
#include "standard_functions/run_time_error.h"

namespace standard {

// a − b × ⌊a ÷ b⌋, from 0 to b − 1. The divisor is at least 1: every caller passes a constant.
constexpr std::uint32_t modulo(std::uint32_t a, std::uint32_t b) { return a % b; }

// a − b × (integer part of a ÷ b); for whole numbers this is the same as modulo.
constexpr std::uint32_t remainder(std::uint32_t a, std::uint32_t b) { return a - b * (a / b); }

// Writes the text back to front into the first text.size() places of result and nothing
// beyond them, so an empty text writes nothing. The two must not overlap. A result area
// shorter than the text is a subscript out of range and stops the program. Nothing calls it yet.
constexpr void reverse(std::string_view text, std::span<char> result) {
  if (result.size() < text.size()) stop_with_run_time_error(subscript_out_of_range);
  const std::size_t length = text.size();
  for (std::size_t i = 0; i < length; ++i) result[i] = text[length - 1 - i];
}

// A set of byte values, built from the characters of a literal string. Nothing uses it yet
// but belongs_to_class.
class CharacterSet {
 public:
  constexpr explicit CharacterSet(std::string_view members) {
    for (char c : members) member_[byte_of(c)] = true;
  }
  constexpr bool contains(char c) const { return member_[byte_of(c)]; }

 private:
  static constexpr std::size_t byte_of(char c) { return static_cast<unsigned char>(c); }
  std::array<bool, 256> member_{};
};

// The character class test: true when every character of the text is in the set,
// so true for an empty text; it stops looking at the first character that is not. Nothing
// calls it yet: the schemes tell keyline characters by their own tables.
constexpr bool belongs_to_class(std::string_view text, const CharacterSet& set) {
  for (char c : text)
    if (!set.contains(c)) return false;
  return true;
}

// Storing a whole number into a field of `digits` decimal digits keeps its lowest digits
// and drops the higher ones without any error: 10 stored into one digit is 0.
constexpr std::uint32_t store_in_digits(std::uint32_t value, std::size_t digits) {
  // Past the number's own length more digits change nothing, and 10 to the power of
  // digits would not fit.
  std::uint64_t limit = 1;
  for (std::size_t i = 0; i < digits && limit <= value; ++i) limit *= 10;
  return static_cast<std::uint32_t>(value % limit);
}

// A whole number written as exactly Digits decimal digits with leading zeros (7 as two
// digits is "07"); like storing, only its lowest Digits digits are kept.
template <std::size_t Digits>
constexpr Text<Digits> digits_of(std::uint32_t value) {
  Text<Digits> text;
  char* out = text.data();
  for (std::size_t i = Digits; i-- > 0;) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return text;
}

// Two-digit editing with the leading zero suppressed: a first digit 0 is shown as a
// space ("07" gives " 7", "00" gives " 0"); anything else is shown as it is.
constexpr Text<2> zero_suppressed(const Text<2>& digits) {
  Text<2> edited = digits;
  if (edited.at(1) == '0') edited.set(1, ' ');
  return edited;
}

// The number that a digit text holds ("0042" is 42). No value for an empty text, a
// character that is not a digit, or more than 9 digits (which might not fit).
std::optional<std::uint32_t> number_from_digits(std::string_view digits);

// The day number of a Gregorian date YYYYMMDD: 1601-01-01 is day 1 (a Monday), each later
// day adds one. Dates before 16010101 or after 99991231, and numbers that are no calendar
// date (month 00 or 13, day 00, 31 April, 29 February of a common year), give 0.
std::uint32_t day_number(std::uint32_t date);

// Width of the current date and time: YYYYMMDDhhmmsscc, then "00000" where an offset from
// universal time would stand.
inline constexpr std::size_t date_and_time_width = 21;

// The computer's local date and time to hundredths of a second. If the clock cannot be
// turned into a local time, every character is "0" (a date that gives day number 0).
Text<date_and_time_width> current_date_and_time();

// The current-date text of a broken-down local time and the nanoseconds into its second
// (0 to 999 999 999), which are cut to hundredths.
Text<date_and_time_width> date_and_time_text(const std::tm& local_time, std::uint32_t nanoseconds);

}  // namespace standard
