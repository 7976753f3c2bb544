#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "outcome_printing.h"
#include "schemes/schemes.h"

namespace {
using namespace std::literals;
using schemes::Outcome;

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
    const schemes::CheckResult result = schemes::check_mod21(schemes::Keyline(c.keyline));
    EXPECT_EQ(result.keyline_length, c.length) << c.keyline;
    EXPECT_EQ(result.keyline_without_check_digit.view(), console::Text<16>(c.without_check_digit).view()) << c.keyline;
    EXPECT_EQ(result.check_digit, c.check_digit) << c.keyline;
    EXPECT_EQ(result.outcome, c.outcome) << c.keyline;
    if (c.weighted_sum >= 0) {
      schemes::KeylineValues values{};
      schemes::translate_to_values(c.without_check_digit, schemes::mod21_value_lookup, values);
      const std::uint32_t sum =
          schemes::mod21_weighted_sum(std::span(values).first(c.without_check_digit.size()));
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
    EXPECT_EQ(schemes::mod21_check_letter(values), letter_of_remainder[remainder]) << int{value};
  }
}

TEST(Mod21CheckCharacter, NoneForAnInvalidDataPart) {
  for (std::string_view data_part : {"abc"sv, "AB C"sv, "1234567890123456"sv, "A\xC1"sv})
    EXPECT_EQ(schemes::mod21_check_character(data_part), std::nullopt) << data_part;
  EXPECT_EQ(schemes::mod21_check_character(""), 'U');
  EXPECT_EQ(schemes::mod21_check_character("ABC12"), 'S');
}

}  // namespace
