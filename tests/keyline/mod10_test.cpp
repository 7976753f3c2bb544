/*
 * Checks both MOD 10 schemes from the outside in: whole keylines through verification, then the
 * weighted sum and check digit on bare values, then the check character of a data part. Weights
 * alternate 2 and 1, from the left in the standard scheme and from the right in the reverse one;
 * the decimal digits of each product are added up, and the check digit brings the sum to a
 * multiple of ten.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "keyline/keyline.h"
#include "keyline/weighted_modulus.h"
#include "verification_expectations.h"

namespace {
using namespace std::literals;
using keyline::Outcome;
using keyline::Scheme;

// One keyline and everything its verification should report. A check digit of '0' is ambiguous by
// itself, since it is also a genuine result (as for "ABC0"); the outcome tells the two apart. The
// length counts the check character, even for invalid keylines.
struct Case {
  std::string_view keyline;  // as typed, without the trailing spaces
  unsigned length;
  std::string_view without_check_digit;
  char check_digit;  // '0' where nothing is computed, as the screen's field is reset
  Outcome outcome;
};

// The scheme is passed separately because a row means nothing without it: 79927398714 passes the
// standard check and fails the reverse one.
void expect_check(Scheme scheme, const Case& c) {
  expect_verification(scheme, c.keyline, c.length, c.without_check_digit, c.check_digit, c.outcome);
}

TEST(Mod10StandardCheck, WorkedKeylines) {
  // For 7992739871 the products' digits from the left give 5+9+9+2+5+3+9+8+5+1 = 56, and 60 - 56 =
  // 4. In "ABC0" the letters count as 1, 2 and 3, so 2+2+6 = 10 and the digit is 0. An empty data
  // part sums to 0, which is why "0" passes alone and "7" does not.
  const Case cases[] = {
      {"79927398714", 11, "7992739871", '4', Outcome::passed},
      {"79927398713", 11, "7992739871", '4', Outcome::invalid_check_digit},
      {"12345674", 8, "1234567", '4', Outcome::passed},
      {"1234569", 7, "123456", '9', Outcome::passed},
      {"1234566", 7, "123456", '9', Outcome::invalid_check_digit},
      {"ABC0", 4, "ABC", '0', Outcome::passed},
      {"N0", 2, "N", '0', Outcome::passed},
      {"O7", 2, "O", '7', Outcome::passed},
      {"N9N9N9N9N9N9N9N7", 16, "N9N9N9N9N9N9N9N", '7', Outcome::passed},
      {"0", 1, "", '0', Outcome::passed},
      {"7", 1, "", '0', Outcome::invalid_check_digit},
      {"12 34", 5, "", '0', Outcome::invalid_characters},
      {"abc1", 4, "", '0', Outcome::invalid_characters},
      // The typed check character is compared, never tested.
      {"1234A", 5, "1234", '6', Outcome::invalid_check_digit},
      {"1234d", 5, "1234", '6', Outcome::invalid_check_digit},
      {"1234.", 5, "1234", '6', Outcome::invalid_check_digit},
      {"1234\xB4"sv, 5, "1234", '6', Outcome::invalid_check_digit},
      {"A", 1, "", '0', Outcome::invalid_check_digit},
      // Any space in front of the check character makes the data part invalid; it is counted.
      {"  1234", 6, "", '0', Outcome::invalid_characters},
      {"1234 4", 6, "", '0', Outcome::invalid_characters},
      {"12\xC3\xA9"
       "4"sv,
       5, "", '0', Outcome::invalid_characters},
      {"1$34", 4, "", '0', Outcome::invalid_characters},
  };
  for (const Case& c : cases) expect_check(Scheme::mod10_standard, c);
}

TEST(Mod10ReverseCheck, WorkedKeylines) {
  // The first two rows swap outcomes with the standard test: weighting 7992739871 from the right
  // gives 67, so the digit is 3 instead of 4. "12345674" passes both, its data part having an odd
  // length.
  const Case cases[] = {
      {"79927398713", 11, "7992739871", '3', Outcome::passed},
      {"79927398714", 11, "7992739871", '3', Outcome::invalid_check_digit},
      {"1234566", 7, "123456", '6', Outcome::passed},
      {"1234569", 7, "123456", '6', Outcome::invalid_check_digit},
      {"12345674", 8, "1234567", '4', Outcome::passed},
      {"9O8", 3, "9O", '8', Outcome::passed},
      {"N0", 2, "N", '0', Outcome::passed},
      {"0", 1, "", '0', Outcome::passed},
      {"abc1", 4, "", '0', Outcome::invalid_characters},
      // Shown as typed, never reversed.
      {"AB/C3", 5, "AB/C", '3', Outcome::passed},
      {"7", 1, "", '0', Outcome::invalid_check_digit},
      {"12 34", 5, "", '0', Outcome::invalid_characters},
      {" 1234", 5, "", '0', Outcome::invalid_characters},
      {"1234a", 5, "1234", '4', Outcome::invalid_check_digit},
  };
  for (const Case& c : cases) expect_check(Scheme::mod10_reverse, c);
}

std::uint32_t mod10_sum(std::span<const std::uint8_t> values) {
  return keyline::weighted_sum(keyline::mod10_standard_scheme, values);
}
std::uint8_t mod10_check_digit(std::span<const std::uint8_t> values) {
  // Subtracting '0' turns the check character back into a number from 0 to 9, to compare with the
  // worked digits.
  return static_cast<std::uint8_t>(keyline::check_character_of_values(keyline::mod10_standard_scheme, values) - '0');
}

// Each value's contribution at a weight-2 (odd) and a weight-1 (even) position: the two
// decimal digits of the product, added once.
TEST(Mod10WeightedSum, ContributionOfEveryValueAtBothWeights) {
  // Value 14 doubled is 28, and 2+8 = 10 stays 10 without being reduced again; value 15 doubled is
  // 30 and gives 3. At weight 1 the two-digit values are split too, so 15 gives 1+5 = 6.
  constexpr std::array<std::uint32_t, 16> at_weight_2{0, 2, 4, 6, 8, 1, 3, 5, 7, 9, 2, 4, 6, 8, 10, 3};
  constexpr std::array<std::uint32_t, 16> at_weight_1{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6};
  for (std::uint8_t value = 0; value < 16; ++value) {
    const std::array<std::uint8_t, 1> first{value};
    // Zeros add nothing at either weight, so they move the value to the second or third position
    // without touching the sum.
    const std::array<std::uint8_t, 2> second{0, value};
    const std::array<std::uint8_t, 3> third{0, 0, value};
    EXPECT_EQ(mod10_sum(first), at_weight_2[value]) << int{value};
    EXPECT_EQ(mod10_sum(second), at_weight_1[value]) << int{value};
    EXPECT_EQ(mod10_sum(third), at_weight_2[value]) << int{value};
  }
}

TEST(Mod10WeightedSum, WorkedSumsAndCheckDigits) {
  struct Sum {
    std::vector<std::uint8_t> values;
    std::uint32_t sum;
    std::uint8_t check_digit;
  };
  // The largest sum comes from eight 14s at weight 2, 10 each, and seven 9s at weight 1: 80 + 63 =
  // 143, so the digit is 7. Swapping 15 and 9 changes the sum from 3+9 to 9+6, which shows that
  // order matters.
  const Sum sums[] = {
      {{7, 9, 9, 2, 7, 3, 9, 8, 7, 1}, 56, 4},                          // 7992739871 in typed order
      {{1, 7, 8, 9, 3, 7, 2, 9, 9, 7}, 67, 3},                          // the same, reversed
      {{14, 9, 14, 9, 14, 9, 14, 9, 14, 9, 14, 9, 14, 9, 14}, 143, 7},  // the largest sum
      {{14}, 10, 0},                                                    // a multiple of ten gives 0, not 10
      {{15, 9}, 12, 8},
      {{9, 15}, 15, 5},
      {{}, 0, 0},
  };
  for (const Sum& s : sums) {
    EXPECT_EQ(mod10_sum(s.values), s.sum) << s.sum;
    EXPECT_EQ(mod10_check_digit(s.values), s.check_digit) << s.sum;
  }
}

TEST(Mod10CheckCharacter, ReverseDiffersFromStandardOnlyForEvenLengths) {
  EXPECT_EQ(keyline::check_character(Scheme::mod10_standard, "123456"), '9');
  EXPECT_EQ(keyline::check_character(Scheme::mod10_reverse, "123456"), '6');
  // 'O' has value 15. From the left, 9 doubled gives 9 and 'O' gives 6, sum 15, digit 5; from the
  // right, 'O' doubled gives 3 and 9 stays 9, sum 12, digit 8.
  EXPECT_EQ(keyline::check_character(Scheme::mod10_standard, "9O"), '5');
  EXPECT_EQ(keyline::check_character(Scheme::mod10_reverse, "9O"), '8');
  EXPECT_EQ(keyline::check_character(Scheme::mod10_standard, "1234567"), '4');
  EXPECT_EQ(keyline::check_character(Scheme::mod10_reverse, "1234567"), '4');
}

TEST(Mod10CheckCharacter, NoneForAnInvalidDataPart) {
  // The four refusals are lower case, an embedded space, one character too many, and a byte above
  // 127. A caller gets no value at all here, not the '0' that the keyline cases list.
  for (std::string_view data_part : {"abc"sv, "12 3"sv, "1234567890123456"sv, "\x80"sv}) {
    EXPECT_EQ(keyline::check_character(Scheme::mod10_standard, data_part), std::nullopt) << data_part;
    EXPECT_EQ(keyline::check_character(Scheme::mod10_reverse, data_part), std::nullopt) << data_part;
  }
}

}  // namespace
