/*
 * Checks the keyline character set and the two ways a character gets a value, MOD 10 and MOD 21.
 * The table pairs are held against plain arithmetic, the per-byte lookups against a search through
 * those pairs, and translate_to_values against worked data parts. When a pair is wrong several
 * tests can fail together, so read the table tests first.
 */
#include "keyline/character_tables.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {
using namespace std::literals;

constexpr std::string_view keyline_characters = "/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

using keyline::ByteTable;

std::string characters_of(const keyline::CharacterTablePair& pair) { return std::string(pair.characters); }

// The translated work area in full: positions after the data part keep what they held.
std::vector<int> values_of(std::string_view data_part, const ByteTable<std::uint8_t>& lookup) {
  std::array<std::uint8_t, keyline::data_part_width> values;
  // The filler 0xEE (238) is above every keyline character's value, at most 36, and no case below
  // holds that byte, so a write past the data part shows up.
  values.fill(0xEE);
  keyline::translate_to_values(data_part, lookup, values);
  return {values.begin(), values.end()};
}

std::vector<int> work_area(std::vector<int> values) {
  values.resize(keyline::data_part_width, 0xEE);
  return values;
}

// A plain char may be signed, and a byte such as 0x80 would then give a negative index; the cast
// keeps it in 0 to 255.
std::uint8_t lookup(const ByteTable<std::uint8_t>& table, char c) { return table[static_cast<unsigned char>(c)]; }

TEST(KeylineCharacterSet, HoldsExactlyTheSlashDigitsAndUpperCaseLetters) {
  // The counter is an int because an eight-bit one would wrap from 255 to 0 and never end the
  // loop.
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    EXPECT_EQ(keyline::is_keyline_character(c), keyline_characters.find(c) != std::string_view::npos)
        << "byte " << byte;
  }
}

TEST(Mod10ValueTable, ValuesAreTheLowFourBitsOfEachCode) {
  EXPECT_EQ(characters_of(keyline::mod10_value_table), keyline_characters);
  EXPECT_EQ(keyline::keyline_characters, keyline_characters);
  for (std::size_t k = 0; k < keyline::keyline_character_count; ++k) {
    const auto code = static_cast<unsigned char>(keyline::mod10_value_table.characters[k]);
    // 'A' is code 65 and 65 % 16 = 1, while '/' (47) and 'O' (79) both give 15: different
    // characters may share a value.
    EXPECT_EQ(keyline::mod10_value_table.values[k], code % 16) << "entry " << k + 1;
  }
}

TEST(Mod21CharacterTable, ValuesArePlacesCountedFromZero) {
  EXPECT_EQ(characters_of(keyline::mod21_character_table), "/ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
  // '/' has value 0, 'A' to 'Z' have 1 to 26 and '0' to '9' have 27 to 36, so a digit's value here
  // is not the digit itself.
  for (std::size_t k = 0; k < keyline::keyline_character_count; ++k)
    EXPECT_EQ(keyline::mod21_character_table.values[k], k) << "entry " << k + 1;
}

// The lookups must give what the search through the table pair gives, for every byte,
// members and others alike (a character not in the table keeps its byte).
TEST(CharacterValueLookup, AgreesWithTheTableSearchForEveryByte) {
  struct Table {
    const char* name;
    const keyline::CharacterTablePair& pair;
    const ByteTable<std::uint8_t>& lookup;
  };
  const Table tables[] = {{"MOD 10", keyline::mod10_value_table, keyline::mod10_values},
                          {"MOD 21", keyline::mod21_character_table, keyline::mod21_values}};
  for (const Table& table : tables) {
    for (int byte = 0; byte < 256; ++byte) {
      const char c = static_cast<char>(byte);
      EXPECT_EQ(lookup(table.lookup, c), keyline::value_by_search(table.pair, c)) << table.name << " byte " << byte;
      if (!keyline::is_keyline_character(c)) {
        EXPECT_EQ(lookup(table.lookup, c), byte) << table.name << " byte " << byte;
      }
    }
  }
}

TEST(TranslateToValues, ReplacesEachCharacterByItsValue) {
  struct Case {
    std::string_view data_part;
    const ByteTable<std::uint8_t>& lookup;
    std::vector<int> values;
  };
  const Case cases[] = {
      {"ANZ/9", keyline::mod10_values, {1, 14, 10, 15, 9}},
      {"AQ1/O", keyline::mod10_values, {1, 1, 1, 15, 15}},
      {"PY0JZ", keyline::mod10_values, {0, 9, 0, 10, 10}},
      {"ABC12", keyline::mod21_values, {1, 2, 3, 28, 29}},
      {"/UZ09", keyline::mod21_values, {0, 21, 26, 27, 36}},
      {"", keyline::mod10_values, {}},
      {"999999999999999", keyline::mod21_values, std::vector<int>(15, 36)},
      {"1a", keyline::mod10_values, {1, 'a'}},  // an untested character stays as it was
  };
  for (const Case& c : cases) EXPECT_EQ(values_of(c.data_part, c.lookup), work_area(c.values)) << c.data_part;
}

// Translation never writes past the values it is given.
TEST(TranslateToValues, StopsAtTheEndOfTheValues) {
  std::array<std::uint8_t, 3> values{};
  // Seven characters meet room for three: the size of the array passed ends the work, not the
  // length of the data part.
  keyline::translate_to_values("ABCDEFG", keyline::mod21_values, values);
  EXPECT_EQ(values, (std::array<std::uint8_t, 3>{1, 2, 3}));
}

}  // namespace
