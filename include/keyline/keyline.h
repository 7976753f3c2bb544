#pragma once
// The keyline check-digit schemes as a library: compute the check character of a data part,
// and verify a complete keyline as the verification screen does. No allocation, no exceptions.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace keyline {

enum class Scheme : std::uint8_t { mod10_standard, mod10_reverse, mod21 };

enum class Outcome : std::uint8_t { passed, invalid_check_digit, invalid_characters };

// A keyline field holds 16 characters: at most 15 data characters and the check character.
inline constexpr std::size_t keyline_width = 16;
inline constexpr std::size_t data_part_width = 15;

// The check character of a data part (a keyline without its check character): a digit for
// the MOD 10 schemes, a letter "A" to "U" for MOD 21. No value when the data part holds a
// character outside "/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ" or more than 15 characters.
std::optional<char> check_character(Scheme scheme, std::string_view data_part);

// What a keyline group shows after a check.
struct Verification {
  Outcome outcome;
  // Position of the last non-space character: trailing spaces are not part of a keyline.
  std::size_t keyline_length;
  // The data part as typed, then spaces; all spaces when the outcome is invalid_characters.
  std::array<char, keyline_width> keyline_without_check_digit;
  // The computed check character; '0' when the outcome is invalid_characters.
  char check_digit;
};

// Verifies a complete keyline. Spaces before the last non-space character belong to the
// keyline. A blank keyline, or one longer than keyline_width once trailing spaces are set
// aside, has no check character to verify and gives invalid_characters.
Verification verify(Scheme scheme, std::string_view keyline);

// "MOD 10 standard", "MOD 10 reverse", "MOD 21".
std::string_view scheme_name(Scheme scheme);

}  // namespace keyline
