// The tables that the library computes with against the schemes' arithmetic, which reads
// like the schemes' description.

#include "keyline/contribution_tables.h"

#include <gtest/gtest.h>

#include <string>

#include "keyline/weighted_modulus.h"

namespace {

struct SchemeTable {
  const char* name;
  const keyline::WeightedModulus& scheme;
  const keyline::ContributionTable& table;
};
const SchemeTable scheme_tables[] = {
    {"MOD 10 standard", keyline::mod10_standard_scheme, keyline::mod10_standard_contributions},
    {"MOD 10 reverse", keyline::mod10_reverse_scheme, keyline::mod10_reverse_contributions},
    {"MOD 21", keyline::mod21_scheme, keyline::mod21_contributions},
};

// Every byte at every position of every length, among keyline characters that change
// from one position to the next, so that a wrong weight for any position shows.
TEST(ContributionTables, GiveTheArithmeticsAnswerForEveryByteAtEveryPosition) {
  for (const SchemeTable& entry : scheme_tables) {
    for (std::size_t length = 0; length <= keyline::data_part_width + 1; ++length) {
      std::string data_part(length, ' ');
      for (std::size_t i = 0; i < length; ++i) data_part[i] = keyline::keyline_characters[(i * 7 + 3) % 37];
      EXPECT_EQ(keyline::check_character_by_table(entry.scheme, entry.table, data_part),
                keyline::check_character_of(entry.scheme, data_part))
          << entry.name << ' ' << data_part;
      for (std::size_t position = 0; position < length; ++position) {
        std::string changed = data_part;
        for (int byte = 0; byte < 256; ++byte) {
          changed[position] = static_cast<char>(byte);
          ASSERT_EQ(keyline::check_character_by_table(entry.scheme, entry.table, changed),
                    keyline::check_character_of(entry.scheme, changed))
              << entry.name << " length " << length << " position " << position << " byte " << byte;
        }
      }
    }
  }
}

}  // namespace
