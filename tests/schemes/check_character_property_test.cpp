// For random data parts, the keyline made of a data part and its computed check character
// passes its scheme, and every other check character fails with an invalid check digit.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "outcome_printing.h"
#include "schemes/schemes.h"

namespace {

struct Scheme {
  const char* name;
  std::optional<char> (*check_character)(std::string_view);
  schemes::CheckResult (*check)(const schemes::Keyline&);
};
constexpr std::array<Scheme, 3> all_schemes{{
    {"MOD 10 standard", schemes::mod10_standard_check_character, schemes::check_mod10_standard},
    {"MOD 10 reverse", schemes::mod10_reverse_check_character, schemes::check_mod10_reverse},
    {"MOD 21", schemes::mod21_check_character, schemes::check_mod21},
}};

constexpr std::string_view keyline_characters = "/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

std::string random_data_part(std::mt19937& random) {
  std::uniform_int_distribution<std::size_t> length(0, schemes::work_area_width);
  std::uniform_int_distribution<std::size_t> character(0, keyline_characters.size() - 1);
  std::string data_part(length(random), ' ');
  for (char& c : data_part) c = keyline_characters[character(random)];
  return data_part;
}

TEST(CheckCharacterProperty, OnlyTheComputedCharacterPasses) {
  std::mt19937 random(20120307);
  for (int round = 0; round < 300; ++round) {
    const std::string data_part = random_data_part(random);
    for (const Scheme& scheme : all_schemes) {
      const std::optional<char> computed = scheme.check_character(data_part);
      ASSERT_TRUE(computed.has_value()) << scheme.name << ' ' << data_part;

      const schemes::CheckResult result = scheme.check(schemes::Keyline(data_part + *computed));
      EXPECT_EQ(result.outcome, schemes::Outcome::passed) << scheme.name << ' ' << data_part;
      EXPECT_EQ(result.check_digit, *computed) << scheme.name << ' ' << data_part;
      EXPECT_EQ(result.keyline_without_check_digit.view(), console::Text<16>(data_part).view());
      EXPECT_EQ(result.keyline_length, data_part.size() + 1);

      // A space would only shorten the keyline, so it is no replacement check character.
      for (int byte = 0; byte < 256; ++byte) {
        const char other = static_cast<char>(byte);
        if (other == *computed || other == ' ') continue;
        const schemes::CheckResult mutant = scheme.check(schemes::Keyline(data_part + other));
        ASSERT_EQ(mutant.outcome, schemes::Outcome::invalid_check_digit)
            << scheme.name << ' ' << data_part << " with byte " << byte;
        ASSERT_EQ(mutant.check_digit, *computed) << scheme.name << ' ' << data_part;
      }
    }
  }
}

// With an odd number of data characters, weighting from the right puts weight 2 on the
// same positions as weighting from the left, so both MOD 10 checks agree.
TEST(CheckCharacterProperty, Mod10ChecksAgreeOnOddLengths) {
  std::mt19937 random(1601);
  for (int round = 0; round < 300; ++round) {
    const std::string data_part = random_data_part(random);
    if (data_part.size() % 2 == 0) continue;
    EXPECT_EQ(schemes::mod10_standard_check_character(data_part),
              schemes::mod10_reverse_check_character(data_part))
        << data_part;
  }
}

}  // namespace
