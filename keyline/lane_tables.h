#pragma once
// The tables the vector paths look their lanes up in, built when compiling from the
// schemes' own tables, and the checks that the lane arithmetic agrees with those. They
// hold no instruction of any instruction set, so they are read and tested on any
// processor; every vector path uses the same ones.

#include <array>
#include <cstddef>
#include <cstdint>

#include "keyline/character_tables.h"
#include "keyline/weighted_modulus.h"

namespace keyline::batch {

// The lane arithmetic below takes the keyline characters to be '/', '0' to '9' and 'A' to
// 'Z', the MOD 10 value to be a character's low four bits, and the MOD 21 value its place
// in "/A..Z0..9"; the schemes' own tables are held to that here, when compiling.
constexpr bool lanes_agree_with_the_tables() {
  for (int byte = 0; byte < 256; ++byte) {
    const bool digit = byte >= '0' && byte <= '9';
    const bool letter = byte >= 'A' && byte <= 'Z';
    const char character = static_cast<char>(byte);
    const std::size_t index = static_cast<std::size_t>(byte);
    if (is_keyline_character(character) != (digit || letter || byte == '/')) return false;
    if (!is_keyline_character(character)) continue;
    if (mod10_values[index] != (byte & 0x0F)) return false;
    const int mod21_value = digit ? byte - '0' + 27 : letter ? byte - 'A' + 1 : 0;
    if (mod21_values[index] != mod21_value) return false;
  }
  for (std::size_t position = 0; position < data_part_width; ++position) {
    if (mod10_standard_scheme.weights[position] != (position % 2 == 0 ? 2 : 1)) return false;
    if (mod10_reverse_scheme.weights[position] != (position % 2 == 0 ? 2 : 1)) return false;
    if (mod21_scheme.weights[position] != position + 2) return false;
  }
  return mod10_standard_scheme.weights_counted_from == CountedFrom::left &&
         mod10_reverse_scheme.weights_counted_from == CountedFrom::right &&
         mod21_scheme.weights_counted_from == CountedFrom::right && !mod21_scheme.digit_sum_products;
}
static_assert(lanes_agree_with_the_tables());

// What a MOD 10 value 0..15 adds at weight 1 and at weight 2, digit sums included, as a
// table that one shuffle looks all 16 lanes up in.
struct Mod10Lanes {
  alignas(16) std::uint8_t at_weight_one[16];
  alignas(16) std::uint8_t at_weight_two[16];
};
constexpr Mod10Lanes mod10_lanes_of(const WeightedModulus& scheme) {
  Mod10Lanes lanes{};
  for (std::uint32_t value = 0; value < 16; ++value) {
    lanes.at_weight_one[value] = static_cast<std::uint8_t>(contribution(scheme, value, 1));
    lanes.at_weight_two[value] = static_cast<std::uint8_t>(contribution(scheme, value, 2));
  }
  return lanes;
}
inline constexpr Mod10Lanes mod10_lanes = mod10_lanes_of(mod10_standard_scheme);
static_assert(mod10_standard_scheme.digit_sum_products && mod10_reverse_scheme.digit_sum_products);

// Which bytes are keyline characters, looked up by nibbles: a byte is one when the
// entry of its high nibble and that of its low nibble share a bit. The keyline
// characters all have a high nibble of 2 to 5, each of which gets a bit of its own. The
// MOD 21 value is the low nibble plus an offset that depends on the high nibble alone.
struct NibbleLanes {
  alignas(16) std::uint8_t high_class[16];
  alignas(16) std::uint8_t low_accepted[16];
  alignas(16) std::uint8_t mod21_offset[16];
  bool consistent;
};
constexpr NibbleLanes nibble_lanes_of() {
  NibbleLanes lanes{};
  lanes.consistent = true;
  for (std::size_t high = 0; high < 16; ++high) {
    const bool classed = high >= 2 && high <= 5;
    if (classed) lanes.high_class[high] = static_cast<std::uint8_t>(1U << (high - 2));
    bool offset_known = false;
    for (std::size_t low = 0; low < 16; ++low) {
      const std::size_t byte = high << 4 | low;
      if (!is_keyline_character(static_cast<char>(byte))) continue;
      if (!classed) lanes.consistent = false;
      if (!classed) continue;
      lanes.low_accepted[low] = static_cast<std::uint8_t>(lanes.low_accepted[low] | lanes.high_class[high]);
      const auto offset = static_cast<std::uint8_t>(mod21_values[byte] - low);
      if (offset_known && lanes.mod21_offset[high] != offset) lanes.consistent = false;
      lanes.mod21_offset[high] = offset;
      offset_known = true;
    }
  }
  return lanes;
}
inline constexpr NibbleLanes nibble_lanes = nibble_lanes_of();
static_assert(nibble_lanes.consistent);

// Lanes below n are set when 16 bytes are loaded from window + 16 - n.
alignas(32) inline constexpr std::uint8_t window[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The weight of every lane for a scheme whose weights are counted from the right: 16 bytes
// loaded from lanes + 16 - d, for a data part of d characters, give lane i the weight of
// position d - 1 - i, and 0 from lane d on. Entry 16 - d + i is position 15 - entry.
struct SlidingWeights {
  alignas(32) std::uint8_t lanes[32];
};
constexpr SlidingWeights sliding_weights_of(const WeightedModulus& scheme) {
  SlidingWeights weights{};
  for (std::size_t entry = 16 - data_part_width; entry < 16; ++entry) weights.lanes[entry] = scheme.weights[15 - entry];
  return weights;
}
inline constexpr SlidingWeights mod10_reverse_weights = sliding_weights_of(mod10_reverse_scheme);
inline constexpr SlidingWeights mod21_weights = sliding_weights_of(mod21_scheme);

// MOD 10 standard counts its weights from the left, so they stand at the same lanes
// whatever the length: lanes of weight 2 are set.
struct WeightTwoLanes {
  alignas(16) std::uint8_t lanes[16];
};
constexpr WeightTwoLanes weight_two_lanes_of(const WeightedModulus& scheme) {
  WeightTwoLanes two{};
  for (std::size_t lane = 0; lane < data_part_width; ++lane) two.lanes[lane] = scheme.weights[lane] == 2 ? 0xFF : 0;
  return two;
}
inline constexpr WeightTwoLanes mod10_standard_weight_two = weight_two_lanes_of(mod10_standard_scheme);

// The largest weighted sum of a data part of keyline characters.
constexpr std::uint32_t largest_sum(const WeightedModulus& scheme) {
  std::uint32_t sum = 0;
  for (std::size_t position = 0; position < data_part_width; ++position) {
    std::uint32_t largest = 0;
    for (const char character : keyline_characters) {
      const std::uint32_t added = contribution(scheme, scheme.value_of[byte_of(character)], scheme.weights[position]);
      if (added > largest) largest = added;
    }
    sum += largest;
  }
  return sum;
}

// MOD 21's weights times its values are added in pairs of lanes as signed 16-bit numbers.
constexpr bool mod21_lanes_fit() {
  std::uint32_t largest_value = 0;
  for (const char character : keyline_characters)
    if (mod21_values[byte_of(character)] > largest_value) largest_value = mod21_values[byte_of(character)];
  std::uint32_t largest_weight = 0;
  for (const std::uint8_t weight : mod21_scheme.weights)
    if (weight > largest_weight) largest_weight = weight;
  return largest_value <= 255 && largest_weight <= 127 && largest_value * largest_weight * 2 <= 32767;
}
static_assert(mod21_lanes_fit());

// The check character of every sum a data part of keyline characters can have, so that a
// line's last step is one load, not a remainder and then a load.
template <std::size_t count>
constexpr std::array<char, count> checks_of_sums(const WeightedModulus& scheme) {
  std::array<char, count> checks{};
  for (std::size_t sum = 0; sum < count; ++sum) checks[sum] = scheme.check_characters[sum % scheme.modulus];
  return checks;
}
static_assert(largest_sum(mod10_standard_scheme) == largest_sum(mod10_reverse_scheme) &&
              mod10_standard_scheme.check_characters == mod10_reverse_scheme.check_characters &&
              mod10_standard_scheme.modulus == mod10_reverse_scheme.modulus);
inline constexpr auto mod10_checks = checks_of_sums<largest_sum(mod10_standard_scheme) + 1>(mod10_standard_scheme);
inline constexpr auto mod21_checks = checks_of_sums<largest_sum(mod21_scheme) + 1>(mod21_scheme);

}  // namespace keyline::batch
