#pragma once
// What each byte adds to a scheme's weighted sum at each position, worked out from the
// scheme's data when compiling. With it a character costs one load and one addition,
// where the arithmetic tests, translates, multiplies and adds digits; the README's
// "Measured speed" gives what that saves. The tests hold the two to the same answer for
// every byte at every position.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "keyline/character_tables.h"
#include "keyline/keyline.h"
#include "keyline/weighted_modulus.h"

namespace keyline {

struct ContributionTable {
  // What a byte that is no keyline character adds: it marks the data part invalid.
  static constexpr std::uint16_t refused = 0xFFFF;
  // Indexed by the weight's position, counted from the scheme's own end, then by byte.
  std::array<ByteTable<std::uint16_t>, data_part_width> at_position;
};

constexpr ContributionTable contribution_table(const WeightedModulus& scheme) {
  ContributionTable table{};
  for (std::size_t position = 0; position < data_part_width; ++position)
    for (std::size_t byte = 0; byte < 256; ++byte) {
      const char character = static_cast<char>(byte);
      table.at_position[position][byte] =
          is_keyline_character(character)
              ? static_cast<std::uint16_t>(contribution(scheme, scheme.value_of[byte], scheme.weights[position]))
              : ContributionTable::refused;
    }
  return table;
}

inline constexpr ContributionTable mod10_standard_contributions = contribution_table(mod10_standard_scheme);
inline constexpr ContributionTable mod10_reverse_contributions = contribution_table(mod10_reverse_scheme);
inline constexpr ContributionTable mod21_contributions = contribution_table(mod21_scheme);

// The same answer as check_character_of(scheme, data_part), through the scheme's table.
constexpr std::optional<char> check_character_by_table(const WeightedModulus& scheme, const ContributionTable& table,
                                                       std::string_view data_part) {
  const std::size_t count = data_part.size();
  if (count > data_part_width) return std::nullopt;
  std::uint32_t sum = 0;
  bool refused = false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint16_t added = table.at_position[weight_position(scheme, i, count)][byte_of(data_part[i])];
    refused |= added == ContributionTable::refused;
    sum += added;
  }
  if (refused) return std::nullopt;
  return scheme.check_characters[sum % scheme.modulus];
}

}  // namespace keyline
