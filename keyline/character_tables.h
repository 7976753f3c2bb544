#pragma once
// The character table pairs of the schemes, as literal data, and the lookups made from
// them when compiling: which bytes are keyline characters, and the value of each.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "keyline/keyline.h"

namespace keyline {

inline constexpr std::size_t keyline_character_count = 37;
static_assert(keyline_characters.size() == keyline_character_count);

// A table of the keyline characters and a parallel table of their values: the value
// beside a character is its value.
struct CharacterTablePair {
  std::string_view characters;
  std::array<std::uint8_t, keyline_character_count> values;
};

// MOD 10 standard and reverse: the keyline characters in their own order; each value is
// the low four bits of the character's code, so values run from 0 to 15 and characters
// share values (A, Q and 1 are all 1).
inline constexpr CharacterTablePair mod10_value_table{keyline_characters,
                                                      {15,                                  // /
                                                       0,  1,  2,  3,  4,  5,  6, 7, 8, 9,  // 0 to 9
                                                       1,  2,  3,  4,  5,  6,  7, 8, 9,     // A to I
                                                       10, 11, 12, 13, 14, 15,              // J to O
                                                       0,  1,  2,  3,  4,  5,  6, 7, 8, 9,  // P to Y
                                                       10}};                                // Z

// MOD 21: each value is the character's place in the table counted from 0.
inline constexpr CharacterTablePair mod21_character_table{
    "/ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
    {0,                                                   // /
     1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,  // A to M
     14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,  // N to Z
     27, 28, 29, 30, 31, 32, 33, 34, 35, 36}};            // 0 to 9

// The value beside the first character of the table that equals the character. A
// character that is not in the table keeps its own byte, as if left in place.
constexpr std::uint8_t value_by_search(const CharacterTablePair& pair, char character) {
  for (std::size_t k = 0; k < keyline_character_count; ++k)
    if (pair.characters[k] == character) return pair.values[k];
  return static_cast<std::uint8_t>(character);
}

// A byte's answer, worked out once for all 256 when compiling: a lookup costs one load
// where the search compares up to 37 characters, and the benchmark shows the difference.
template <typename Answer>
using ByteTable = std::array<Answer, 256>;
constexpr std::size_t byte_of(char character) { return static_cast<unsigned char>(character); }

// The search's value for every byte.
constexpr ByteTable<std::uint8_t> values_of_bytes(const CharacterTablePair& pair) {
  ByteTable<std::uint8_t> values{};
  for (std::size_t byte = 0; byte < values.size(); ++byte)
    values[byte] = value_by_search(pair, static_cast<char>(byte));
  return values;
}
inline constexpr ByteTable<std::uint8_t> mod10_values = values_of_bytes(mod10_value_table);
inline constexpr ByteTable<std::uint8_t> mod21_values = values_of_bytes(mod21_character_table);

constexpr ByteTable<bool> members_of(std::string_view characters) {
  ByteTable<bool> members{};
  for (char character : characters) members[byte_of(character)] = true;
  return members;
}
inline constexpr ByteTable<bool> keyline_character_bytes = members_of(keyline_characters);

constexpr bool is_keyline_character(char character) { return keyline_character_bytes[byte_of(character)]; }

// A data part is valid when it fits before the check character and holds only keyline
// characters; an empty data part is valid.
constexpr bool is_valid_data_part(std::string_view data_part) {
  if (data_part.size() > data_part_width) return false;
  for (char character : data_part)
    if (!is_keyline_character(character)) return false;
  return true;
}

// Writes the value of each character of the data part into the same place of `values`,
// the leftmost character first, and leaves the places after it as they are. Characters
// past the end of `values` are not translated.
constexpr void translate_to_values(std::string_view data_part, const ByteTable<std::uint8_t>& value_of,
                                   std::span<std::uint8_t> values) {
  const std::size_t count = data_part.size() < values.size() ? data_part.size() : values.size();
  for (std::size_t i = 0; i < count; ++i) values[i] = value_of[byte_of(data_part[i])];
}

}  // namespace keyline
