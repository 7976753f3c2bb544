#pragma once
// What every scheme does to a typed keyline before it weighs anything: measure it, split
// off the data part and the typed check character, test the data part against the keyline
// character set, and translate its characters into values through a character table pair.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/fields.h"
#include "console/run_time_error.h"
#include "console/standard_functions.h"

namespace schemes {

inline constexpr std::size_t keyline_width = 16;
inline constexpr std::size_t work_area_width = 15;  // the longest data part
using Keyline = console::Text<keyline_width>;
using WorkArea = std::array<char, work_area_width>;

// The only characters a data part may hold, in every scheme. Nothing is folded to upper case.
inline constexpr console::CharacterSet keyline_character_set{"/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"};

struct PreparedKeyline {
  std::uint8_t keyline_length;  // position of the last non-space character; 0 for a blank field
  std::uint8_t data_length;     // N, the keyline length less the check character; 0 for a blank field
  char typed_check_character;   // the last non-space character; a space for a blank field
  WorkArea work_area;           // the data part, then spaces

  constexpr std::string_view data_part() const { return {work_area.data(), data_length}; }
};

// Spaces before the last non-space character, leading or embedded, belong to the keyline.
// Defined here, like the translation below, so that each check compiles into one routine.
constexpr PreparedKeyline prepare_keyline(const Keyline& keyline) {
  const char* typed = keyline.data();
  std::size_t length = keyline_width;
  while (length > 0 && typed[length - 1] == ' ') --length;

  PreparedKeyline prepared{};
  if (length == 0) {
    prepared.work_area.fill(' ');
    prepared.typed_check_character = ' ';
    return prepared;
  }
  const std::size_t data_length = length - 1;  // at most 15, the work area's width
  // The first 15 characters in one piece, then spaces from the check character on.
  for (std::size_t i = 0; i < work_area_width; ++i) prepared.work_area[i] = typed[i];
  for (std::size_t i = data_length; i < work_area_width; ++i) prepared.work_area[i] = ' ';
  prepared.keyline_length = static_cast<std::uint8_t>(length);
  prepared.data_length = static_cast<std::uint8_t>(data_length);
  prepared.typed_check_character = typed[data_length];
  return prepared;
}

// A data part is valid when it fits the work area and holds only keyline characters;
// an empty data part is valid.
constexpr bool is_valid_data_part(std::string_view data_part) {
  return data_part.size() <= work_area_width &&
         console::belongs_to_class(data_part, keyline_character_set);
}

// A table of the keyline characters and a parallel table of their values: value entry k
// belongs to character entry k. Both are counted from 1.
inline constexpr std::size_t keyline_character_count = 37;
struct CharacterTablePair {
  console::Table<char, keyline_character_count> characters;
  console::Table<std::uint8_t, keyline_character_count> values;
};

constexpr CharacterTablePair make_character_table_pair(
    const char (&characters)[keyline_character_count + 1],
    const std::array<std::uint8_t, keyline_character_count>& values) {
  CharacterTablePair pair{};
  for (std::size_t k = 1; k <= keyline_character_count; ++k) {
    pair.characters[k] = characters[k - 1];
    pair.values[k] = values[k - 1];
  }
  return pair;
}

// The value beside the first character entry, searching from entry 1, that equals the
// character. A character that is not in the table keeps its own byte, as if left in place.
constexpr std::uint8_t value_by_search(const CharacterTablePair& pair, char character) {
  for (std::size_t k = 1; k <= keyline_character_count; ++k)
    if (pair.characters[k] == character) return pair.values[k];
  return static_cast<std::uint8_t>(character);
}

// The search's answer for every byte, worked out once when the program is compiled, so
// that translating costs one load per character and gives the same values.
class CharacterValueLookup {
 public:
  constexpr explicit CharacterValueLookup(const CharacterTablePair& pair) {
    for (std::size_t byte = 0; byte < value_.size(); ++byte)
      value_[byte] = value_by_search(pair, static_cast<char>(byte));
  }
  constexpr std::uint8_t operator()(char character) const {
    return value_[static_cast<unsigned char>(character)];
  }

 private:
  std::array<std::uint8_t, 256> value_{};
};

// The values of a data part, position 1 (the leftmost character) first; at most 15.
using KeylineValues = std::array<std::uint8_t, work_area_width>;

// Writes the value of each character of the data part into the same place of the values,
// as if replacing the characters in the work area, and leaves the places after it as they
// are. A data part longer than the values is a subscript out of range and stops the program.
constexpr void translate_to_values(std::string_view data_part, const CharacterValueLookup& lookup,
                                   std::span<std::uint8_t> values) {
  if (data_part.size() > values.size()) console::stop_with_run_time_error(console::subscript_out_of_range);
  for (std::size_t i = 0; i < data_part.size(); ++i) values[i] = lookup(data_part[i]);
}

}  // namespace schemes
