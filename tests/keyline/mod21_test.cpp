#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "keyline/keyline.h"
#include "keyline/weighted_modulus.h"
#include "verification_expectations.h"

namespace {
using namespace std::literals;
using keyline::Outcome;
using keyline::Scheme;

TEST(Mod21Check, WorkedKeylines) {
  struct Case {
    std::string keyline;  // as typed, without the trailing spaces
    unsigned length;
    std::string without_check_digit;
    int weighted_sum;  // -1 where nothing is computed
    int remainder;
    char check_digit;
    Outcome outcome;
  };
  const std::string nines(15, '9');
  const Case cases[] = {
      {"ABC12S", 6, "ABC12", 170, 2, 'S', Outcome::passed},
      {"ABC12T", 6, "ABC12", 170, 2, 'S', Outcome::invalid_check_digit},
      {"ABC12*", 6, "ABC12", 170, 2, 'S', Outcome::invalid_check_digit},
      {"AB/CB", 5, "AB/C", 19, 19, 'B', Outcome::passed},
      {"U", 1, "", 0, 0, 'U', Outcome::passed},
      {"A", 1, "", 0, 0, 'U', Outcome::invalid_check_digit},
      {"A1B2C3D4E5F6G7HE", 16, "A1B2C3D4E5F6G7H", 2137, 16, 'E', Outcome::passed},
      {nines + "L", 16, nines, 4860, 9, 'L', Outcome::passed},
      {"ab1", 3, "", -1, -1, '0', Outcome::invalid_characters},
      {"XY Z1", 5, "", -1, -1, '0', Outcome::invalid_characters},
      // Only "A" to "U" can match, compared byte for byte without folding case.
      {"ABC12s", 6, "ABC12", 170, 2, 'S', Outcome::invalid_check_digit},
      {"ABC125", 6, "ABC12", 170, 2, 'S', Outcome::invalid_check_digit},
      {"ABC12/", 6, "ABC12", 170, 2, 'S', Outcome::invalid_check_digit},
      {"ABC12\xD3", 6, "ABC12", 170, 2, 'S', Outcome::invalid_check_digit},
      {"V", 1, "", 0, 0, 'U', Outcome::invalid_check_digit},
      {"Z", 1, "", 0, 0, 'U', Outcome::invalid_check_digit},
      // A space in front of the check character, leading or embedded, is counted and invalid.
      {"  ABC12S", 8, "", -1, -1, '0', Outcome::invalid_characters},
      {"ABc12S", 6, "", -1, -1, '0', Outcome::invalid_characters},
  };
  for (const Case& c : cases) {
    expect_verification(Scheme::mod21, c.keyline, c.length, c.without_check_digit, c.check_digit, c.outcome);
    if (c.weighted_sum >= 0) {
      std::array<std::uint8_t, keyline::data_part_width> values{};
      keyline::translate_to_values(c.without_check_digit, keyline::mod21_values, values);
      const std::uint32_t sum =
          keyline::weighted_sum(keyline::mod21_scheme, std::span(values).first(c.without_check_digit.size()));
      EXPECT_EQ(sum, static_cast<std::uint32_t>(c.weighted_sum)) << c.keyline;
      EXPECT_EQ(sum % 21, static_cast<std::uint32_t>(c.remainder)) << c.keyline;
    }
  }
}

// A single value weighs 2, and 2 × v runs through every remainder by 21 as v goes from
// 0 to 20, so every table position from 2 to 22 is reached: remainder 0 is "U", 20 is "A".
TEST(Mod21CheckLetter, EveryRemainderGivesItsLetter) {
  constexpr std::string_view letter_of_remainder = "UTSRQPONMLKJIHGFEDCBA";
  for (std::uint8_t value = 0; value <= 20; ++value) {
    const std::array<std::uint8_t, 1> values{value};
    const std::size_t remainder = (2u * value) % 21u;
    EXPECT_EQ(keyline::check_character_of_values(keyline::mod21_scheme, values), letter_of_remainder[remainder])
        << int{value};
    // Table positions 22 down to 2 of the MOD 21 character table, "U" to "A".
    EXPECT_EQ(letter_of_remainder[remainder], keyline::mod21_character_table.characters[21 - remainder]);
  }
}

TEST(Mod21CheckCharacter, NoneForAnInvalidDataPart) {
  for (std::string_view data_part : {"abc"sv, "AB C"sv, "1234567890123456"sv, "A\xC1"sv})
    EXPECT_EQ(keyline::check_character(Scheme::mod21, data_part), std::nullopt) << data_part;
  EXPECT_EQ(keyline::check_character(Scheme::mod21, ""), 'U');
  EXPECT_EQ(keyline::check_character(Scheme::mod21, "ABC12"), 'S');
}

}  // namespace
