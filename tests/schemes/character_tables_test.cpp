/*
 * Checks the character tables, the per-byte lookups built to match them, and the translation of a
 * data part into values. The tables are compared with independent rules first, then the lookups
 * with a search of those tables, and last whole translations with values written out by hand. Byte
 * loops cover all 256 codes, so characters outside the keyline set are tested too.
 */
#include "schemes/character_tables.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace {
using namespace std::literals;

constexpr std::string_view keyline_characters = "/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

std::string characters_of(const schemes::CharacterTablePair& pair) {
  std::string characters;
  // Entries are numbered from 1, so the loop includes keyline_character_count itself and leaves
  // entry 0 out.
  for (std::size_t k = 1; k <= schemes::keyline_character_count; ++k) characters += pair.characters[k];
  return characters;
}

// The translated work area in full: positions after the data part keep what they held.
std::vector<int> values_of(std::string_view data_part, const schemes::CharacterValueLookup& lookup) {
  schemes::KeylineValues values;
  // The filler 0xEE (238) is larger than any table value, so a position written by mistake shows
  // up in the comparison.
  values.fill(0xEE);
  schemes::translate_to_values(data_part, lookup, values);
  return {values.begin(), values.end()};
}

std::vector<int> work_area(std::vector<int> values) {
  // Pads the expected values with the same filler, so a case lists only the positions its data
  // part covers.
  values.resize(schemes::work_area_width, 0xEE);
  return values;
}

TEST(KeylineCharacterSet, HoldsExactlyTheSlashDigitsAndUpperCaseLetters) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    EXPECT_EQ(schemes::keyline_character_set.contains(c), keyline_characters.find(c) != std::string_view::npos)
        << "byte " << byte;
  }
}

TEST(Mod10ValueTable, ValuesAreTheLowFourBitsOfEachCode) {
  EXPECT_EQ(characters_of(schemes::mod10_value_table), keyline_characters);
  for (std::size_t k = 1; k <= schemes::keyline_character_count; ++k) {
    // The code is taken unsigned before the remainder. 'A' is 65 and gives 1, 'P' is 80 and gives
    // 0, '/' is 47 and gives 15.
    const auto code = static_cast<unsigned char>(schemes::mod10_value_table.characters[k]);
    EXPECT_EQ(schemes::mod10_value_table.values[k], code % 16) << "entry " << k;
  }
}

TEST(Mod21CharacterTable, ValuesArePlacesCountedFromZero) {
  // Letters come before digits here, unlike in the MOD 10 table: 'Z' is entry 27 with value 26,
  // and '0' is entry 28 with value 27.
  EXPECT_EQ(characters_of(schemes::mod21_character_table), "/ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
  for (std::size_t k = 1; k <= schemes::keyline_character_count; ++k)
    EXPECT_EQ(schemes::mod21_character_table.values[k], k - 1) << "entry " << k;
}

// The lookups must give what the search through the table pair gives, for every byte,
// members and others alike (a character not in the table keeps its byte).
TEST(CharacterValueLookup, AgreesWithTheTableSearchForEveryByte) {
  struct Table {
    const char* name;
    const schemes::CharacterTablePair& pair;
    const schemes::CharacterValueLookup& lookup;
  };
  const Table tables[] = {{"MOD 10", schemes::mod10_value_table, schemes::mod10_value_lookup},
                          {"MOD 21", schemes::mod21_character_table, schemes::mod21_value_lookup}};
  for (const Table& table : tables) {
    for (int byte = 0; byte < 256; ++byte) {
      const char c = static_cast<char>(byte);
      EXPECT_EQ(table.lookup(c), schemes::value_by_search(table.pair, c)) << table.name << " byte " << byte;
      if (!schemes::keyline_character_set.contains(c)) {
        // Agreement alone would pass if lookup and search were wrong in the same way, so the
        // unchanged byte is checked separately. The comparison uses byte, since c may be negative
        // from 128 up.
        EXPECT_EQ(table.lookup(c), byte) << table.name << " byte " << byte;
      }
    }
  }
}

TEST(TranslateToValues, ReplacesEachCharacterByItsValue) {
  struct Case {
    std::string_view data_part;
    const schemes::CharacterValueLookup& lookup;
    std::vector<int> values;
  };
  const Case cases[] = {
      {"ANZ/9", schemes::mod10_value_lookup, {1, 14, 10, 15, 9}},
      {"AQ1/O", schemes::mod10_value_lookup, {1, 1, 1, 15, 15}},
      {"PY0JZ", schemes::mod10_value_lookup, {0, 9, 0, 10, 10}},
      {"ABC12", schemes::mod21_value_lookup, {1, 2, 3, 28, 29}},
      {"/UZ09", schemes::mod21_value_lookup, {0, 21, 26, 27, 36}},
      {"", schemes::mod10_value_lookup, {}},
      {"999999999999999", schemes::mod21_value_lookup, std::vector<int>(15, 36)},
      {"1a", schemes::mod10_value_lookup, {1, 'a'}},  // an untested character stays as it was
  };
  // Compares the full work area, so the empty data part must leave every position at the filler.
  for (const Case& c : cases) EXPECT_EQ(values_of(c.data_part, c.lookup), work_area(c.values)) << c.data_part;
}

TEST(TranslateToValuesDeathTest, StopsOnADataPartLongerThanTheWorkArea) {
  schemes::KeylineValues values{};
  // Sixteen characters are one more than the longest case above. EXPECT_EXIT runs the call in a
  // child process, so its exit with status 70 does not end the test program, and the message is
  // matched against the child's standard error.
  EXPECT_EXIT(schemes::translate_to_values("1234567890123456", schemes::mod10_value_lookup, values),
              testing::ExitedWithCode(70), "run-time error 153: subscript out of range");
}

}  // namespace
