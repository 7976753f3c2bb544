// For random data parts, the keyline made of a data part and its computed check character
// passes its scheme, and every other check character fails with an invalid check digit.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "keyline/keyline.h"
#include "verification_expectations.h"

namespace {

constexpr std::string_view keyline_characters = "/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

std::string random_data_part(std::mt19937& random) {
  std::uniform_int_distribution<std::size_t> length(0, keyline::data_part_width);
  std::uniform_int_distribution<std::size_t> character(0, keyline_characters.size() - 1);
  std::string data_part(length(random), ' ');
  for (char& c : data_part) c = keyline_characters[character(random)];
  return data_part;
}

TEST(CheckCharacterProperty, OnlyTheComputedCharacterPasses) {
  std::mt19937 random(20120307);
  for (int round = 0; round < 300; ++round) {
    const std::string data_part = random_data_part(random);
    for (const keyline::SchemeNames& scheme : keyline::schemes) {
      const std::optional<char> computed = keyline::check_character(scheme.scheme, data_part);
      ASSERT_TRUE(computed.has_value()) << scheme.title << ' ' << data_part;

      const std::string keyline = data_part + *computed;
      const keyline::Verification result = keyline::verify(scheme.scheme, keyline);
      EXPECT_EQ(result.outcome, keyline::Outcome::passed) << scheme.title << ' ' << data_part;
      EXPECT_TRUE(keyline::is_valid(scheme.scheme, keyline)) << scheme.title << ' ' << data_part;
      EXPECT_EQ(result.check_character, *computed) << scheme.title << ' ' << data_part;
      EXPECT_EQ(result.data_part, data_part);
      EXPECT_EQ(result.length, data_part.size() + 1);

      // A space would only shorten the keyline, so it is no replacement check character.
      for (int byte = 0; byte < 256; ++byte) {
        const char other = static_cast<char>(byte);
        if (other == *computed || other == ' ') continue;
        const keyline::Verification mutant = keyline::verify(scheme.scheme, data_part + other);
        ASSERT_EQ(mutant.outcome, keyline::Outcome::invalid_check_digit)
            << scheme.title << ' ' << data_part << " with byte " << byte;
        ASSERT_EQ(mutant.check_character, *computed) << scheme.title << ' ' << data_part;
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
    EXPECT_EQ(keyline::check_character(keyline::Scheme::mod10_standard, data_part),
              keyline::check_character(keyline::Scheme::mod10_reverse, data_part))
        << data_part;
  }
}

}  // namespace
