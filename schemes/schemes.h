#pragma once
// The three check-digit schemes: MOD 10 standard, MOD 10 reverse and MOD 21.
//
// Each scheme comes in three layers. The arithmetic works on the values of a data part;
// the check-character function of a data part translates and computes; the check takes a
// keyline field as typed and gives everything its keyline group shows. The checks verify
// through the check-character functions, so computing and verifying cannot drift apart.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "console/fields.h"
#include "schemes/character_tables.h"
#include "schemes/keyline_preparation.h"

namespace schemes {

enum class Outcome : std::uint8_t { passed, invalid_check_digit, invalid_characters };

struct CheckResult {
  std::uint8_t keyline_length;                    // written in every outcome
  console::Text<16> keyline_without_check_digit;  // data part as typed then spaces; spaces for invalid_characters
  char check_digit;                               // computed check character; '0' for invalid_characters
  Outcome outcome;

  friend bool operator==(const CheckResult&, const CheckResult&) = default;
};

// MOD 10 over values, position 1 first: weights 2, 1, 2, ... from position 1, the two
// decimal digits of each product added (28 adds 10), and the check digit is what brings
// the sum up to the next multiple of ten (a sum ending in 0 gives 0).
std::uint32_t mod10_weighted_sum(std::span<const std::uint8_t> values);
std::uint8_t mod10_check_digit(std::span<const std::uint8_t> values);

// MOD 21 over values, position 1 first: the value at position k of N weighs N + 2 − k, so
// the last one weighs 2; the remainder r of the sum by 21 gives the letter 21 − r of the
// alphabet, "A" to "U".
std::uint32_t mod21_weighted_sum(std::span<const std::uint8_t> values);
char mod21_check_letter(std::span<const std::uint8_t> values);

// The check character of a data part (the keyline without its check character). No value
// when the data part is not valid: a character outside the keyline character set, or more
// characters than the work area holds (15).
std::optional<char> mod10_standard_check_character(std::string_view data_part);
std::optional<char> mod10_reverse_check_character(std::string_view data_part);  // weights from the right
std::optional<char> mod21_check_character(std::string_view data_part);

// The checks of a keyline field as typed. A blank field, which has no check character to
// verify, gives keyline length 0 and the outcome invalid_characters.
CheckResult check_mod10_standard(const Keyline& keyline);
CheckResult check_mod10_reverse(const Keyline& keyline);  // reverses the data part before weighting; shows it unreversed
CheckResult check_mod21(const Keyline& keyline);          // check letters "A" to "U"

}  // namespace schemes
