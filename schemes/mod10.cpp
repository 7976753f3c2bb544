// MOD 10 standard and MOD 10 reverse: one weighted sum, fed the data part's values in
// typed order or in reverse order.

#include <array>

#include "console/standard_functions.h"
#include "schemes/keyline_check.h"
#include "schemes/schemes.h"

namespace schemes {
namespace {

// A position's contribution to the weighted sum: the two decimal digits of value × weight,
// added once, so 28 contributes 10, not 1.
constexpr std::uint8_t contribution(std::uint32_t value, std::uint32_t weight) {
  const std::uint32_t product = value * weight;
  return static_cast<std::uint8_t>(product / 10 + console::modulo(product, 10));
}

// The contribution of every value at each weight, worked out when compiling, so that the
// sum costs one load per position.
template <std::uint32_t Weight>
constexpr std::array<std::uint8_t, 256> contributions_at_weight() {
  std::array<std::uint8_t, 256> contributions{};
  for (std::uint32_t value = 0; value < contributions.size(); ++value)
    contributions[value] = contribution(value, Weight);
  return contributions;
}
constexpr std::array<std::uint8_t, 256> contribution_at_weight_2 = contributions_at_weight<2>();
constexpr std::array<std::uint8_t, 256> contribution_at_weight_1 = contributions_at_weight<1>();

// Positions 1, 3, 5, ... weigh 2 and positions 2, 4, 6, ... weigh 1, whatever the count.
constexpr std::uint32_t weighted_sum(std::span<const std::uint8_t> values) {
  const std::size_t count = values.size();
  std::uint32_t sum = 0;
  std::size_t i = 0;
  for (; i + 1 < count; i += 2) {
    sum += contribution_at_weight_2[values[i]];
    sum += contribution_at_weight_1[values[i + 1]];
  }
  if (i < count) sum += contribution_at_weight_2[values[i]];
  return sum;
}

// Stored into one digit, 10 − 0 becomes 0, so a sum ending in 0 gives the digit 0.
constexpr std::uint8_t check_digit(std::span<const std::uint8_t> values) {
  const std::uint32_t complement = 10 - console::modulo(weighted_sum(values), 10);
  return static_cast<std::uint8_t>(console::store_in_digits(complement, 1));
}

constexpr char digit_character(std::uint8_t digit) { return static_cast<char>('0' + digit); }

}  // namespace

std::uint32_t mod10_weighted_sum(std::span<const std::uint8_t> values) { return weighted_sum(values); }

std::uint8_t mod10_check_digit(std::span<const std::uint8_t> values) { return check_digit(values); }

std::optional<char> mod10_standard_check_character(std::string_view data_part) {
  if (!is_valid_data_part(data_part)) return std::nullopt;
  KeylineValues values{};
  translate_to_values(data_part, mod10_value_lookup, values);
  return digit_character(check_digit(std::span(values).first(data_part.size())));
}

std::optional<char> mod10_reverse_check_character(std::string_view data_part) {
  if (!is_valid_data_part(data_part)) return std::nullopt;
  // Reversed, the character next to the check character stands at position 1 and weighs 2.
  WorkArea reversed{};
  console::reverse(data_part, reversed);
  KeylineValues values{};
  translate_to_values({reversed.data(), data_part.size()}, mod10_value_lookup, values);
  return digit_character(check_digit(std::span(values).first(data_part.size())));
}

CheckResult check_mod10_standard(const Keyline& keyline) {
  return check_keyline(keyline, mod10_standard_check_character);
}

CheckResult check_mod10_reverse(const Keyline& keyline) {
  return check_keyline(keyline, mod10_reverse_check_character);
}

}  // namespace schemes
