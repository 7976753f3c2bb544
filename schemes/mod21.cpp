// MOD 21: weights that grow from 2 at the right-hand end of the data part, and a check
// letter chosen by the remainder of the sum by 21.

#include "console/standard_functions.h"
#include "schemes/keyline_check.h"
#include "schemes/schemes.h"

namespace schemes {
namespace {

// The value at position k of N weighs N + 2 − k: the last weighs 2, the first N + 1.
constexpr std::uint32_t weighted_sum(std::span<const std::uint8_t> values) {
  const std::uint32_t count = static_cast<std::uint32_t>(values.size());
  std::uint32_t sum = 0;
  for (std::uint32_t position = 1; position <= count; ++position)
    sum += values[position - 1] * (count + 2 - position);
  return sum;
}

// Table positions 2 to 22 hold "A" to "U": a remainder of 0 gives "U", 20 gives "A".
constexpr char check_letter(std::span<const std::uint8_t> values) {
  const std::uint32_t remainder = console::modulo(weighted_sum(values), 21);
  return mod21_character_table.characters[22 - remainder];
}

}  // namespace

std::uint32_t mod21_weighted_sum(std::span<const std::uint8_t> values) { return weighted_sum(values); }

char mod21_check_letter(std::span<const std::uint8_t> values) { return check_letter(values); }

std::optional<char> mod21_check_character(std::string_view data_part) {
  if (!is_valid_data_part(data_part)) return std::nullopt;
  KeylineValues values{};
  translate_to_values(data_part, mod21_value_lookup, values);
  return check_letter(std::span(values).first(data_part.size()));
}

CheckResult check_mod21(const Keyline& keyline) { return check_keyline(keyline, mod21_check_character); }

}  // namespace schemes
