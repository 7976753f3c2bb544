#pragma once
// The three schemes share one shape: each data character is turned into a value, the
// value is multiplied by the weight of its position, the products (or the sums of their
// decimal digits) are added, and the remainder of the sum by the modulus picks the check
// character. A scheme is that shape filled in with its own data.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "keyline/character_tables.h"
#include "keyline/keyline.h"

namespace keyline {

using Weights = std::array<std::uint8_t, data_part_width>;
enum class CountedFrom : std::uint8_t { left, right };

struct WeightedModulus {
  const ByteTable<std::uint8_t>& value_of;  // a data character's value
  CountedFrom weights_counted_from;         // the end of the data part where weight 1 of 15 stands
  Weights weights;                          // the weight of each position, counted from that end
  bool digit_sum_products;                  // add the decimal digits of each product, not the product
  std::uint8_t modulus;
  std::string_view check_characters;  // the check character for each remainder, 0 first
};

// 2, 1, 2, 1, ...
constexpr Weights alternating_two_and_one() {
  Weights weights{};
  for (std::size_t position = 0; position < weights.size(); ++position) weights[position] = position % 2 == 0 ? 2 : 1;
  return weights;
}

// 2, 3, 4, ...
constexpr Weights rising_from_two() {
  Weights weights{};
  for (std::size_t position = 0; position < weights.size(); ++position)
    weights[position] = static_cast<std::uint8_t>(position + 2);
  return weights;
}

// clang-format off
// MOD 10: the leftmost data character weighs 2 whatever the length. What brings the sum up
// to the next multiple of ten is the check digit: remainder 0 gives 0, 1 gives 9.
inline constexpr WeightedModulus mod10_standard_scheme{
    mod10_values, CountedFrom::left, alternating_two_and_one(), true, 10, "0987654321"};
// MOD 10 reverse: the same weights from the other end, so the data character next to the
// check character weighs 2.
inline constexpr WeightedModulus mod10_reverse_scheme{
    mod10_values, CountedFrom::right, alternating_two_and_one(), true, 10, "0987654321"};
// MOD 21: the last data character weighs 2, the one before it 3, and so on; remainder 0
// gives "U" and 20 gives "A".
inline constexpr WeightedModulus mod21_scheme{
    mod21_values, CountedFrom::right, rising_from_two(), false, 21, "UTSRQPONMLKJIHGFEDCBA"};
// clang-format on

static_assert(mod10_standard_scheme.check_characters.size() == mod10_standard_scheme.modulus);
static_assert(mod10_reverse_scheme.check_characters.size() == mod10_reverse_scheme.modulus);
static_assert(mod21_scheme.check_characters.size() == mod21_scheme.modulus);

constexpr const WeightedModulus& arithmetic_of(Scheme scheme) {
  switch (scheme) {
    case Scheme::mod10_standard: return mod10_standard_scheme;
    case Scheme::mod10_reverse: return mod10_reverse_scheme;
    case Scheme::mod21: break;
  }
  return mod21_scheme;
}

// What a value adds to the sum at a weight. A digit sum adds the two decimal digits once:
// a product of 28 adds 10, not 1.
constexpr std::uint32_t contribution(const WeightedModulus& scheme, std::uint32_t value, std::uint32_t weight) {
  const std::uint32_t product = value * weight;
  return scheme.digit_sum_products ? product / 10 + product % 10 : product;
}

// Where the weight of the character at `index` (from 0, leftmost first) of `count` stands.
constexpr std::size_t weight_position(const WeightedModulus& scheme, std::size_t index, std::size_t count) {
  return scheme.weights_counted_from == CountedFrom::left ? index : count - 1 - index;
}

// The weighted sum of at most data_part_width values, the leftmost data character's first.
constexpr std::uint32_t weighted_sum(const WeightedModulus& scheme, std::span<const std::uint8_t> values) {
  const std::size_t count = values.size() < data_part_width ? values.size() : data_part_width;
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < count; ++i)
    sum += contribution(scheme, values[i], scheme.weights[weight_position(scheme, i, count)]);
  return sum;
}

constexpr char check_character_of_values(const WeightedModulus& scheme, std::span<const std::uint8_t> values) {
  return scheme.check_characters[weighted_sum(scheme, values) % scheme.modulus];
}

// The check character of a data part; empty when the data part is not valid.
constexpr std::optional<char> check_character_of(const WeightedModulus& scheme, std::string_view data_part) {
  if (!is_valid_data_part(data_part)) return std::nullopt;
  std::array<std::uint8_t, data_part_width> values{};
  translate_to_values(data_part, scheme.value_of, values);
  return check_character_of_values(scheme, std::span(values).first(data_part.size()));
}

}  // namespace keyline
