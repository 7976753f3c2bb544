// The public entry points beyond the arithmetic: names of schemes and outcomes, and what
// a verification refers to.

#include "keyline/keyline.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {
using namespace std::literals;
using keyline::Scheme;

TEST(SchemeNames, RoundTripAndRefuseAnythingElse) {
  for (const keyline::SchemeNames& entry : keyline::schemes) {
    EXPECT_EQ(keyline::scheme_from_name(entry.name), entry.scheme) << entry.name;
    EXPECT_EQ(keyline::scheme_name(entry.scheme), entry.name);
    EXPECT_EQ(keyline::scheme_title(entry.scheme), entry.title);
  }
  EXPECT_EQ(keyline::scheme_title(Scheme::mod10_standard), "MOD 10 standard");
  EXPECT_EQ(keyline::scheme_name(Scheme::mod10_reverse), "mod10-reverse");
  for (std::string_view other : {""sv, "MOD10"sv, "mod1"sv, "mod10 "sv, "mod21\0"sv, "MOD 21"sv, "mod10-rev"sv})
    EXPECT_EQ(keyline::scheme_from_name(other), std::nullopt) << '"' << other << '"';
}

TEST(OutcomeNames, AreTheWordsAReportUses) {
  EXPECT_EQ(keyline::outcome_name(keyline::Outcome::passed), "passed");
  EXPECT_EQ(keyline::outcome_name(keyline::Outcome::invalid_check_digit), "invalid-check-digit");
  EXPECT_EQ(keyline::outcome_name(keyline::Outcome::invalid_characters), "invalid-characters");
  EXPECT_EQ(keyline::outcome_name(keyline::Outcome::blank), "blank");
  EXPECT_EQ(keyline::outcome_name(keyline::Outcome::too_long), "too-long");
}

// The data part is the caller's own characters, not a copy: nothing is allocated.
TEST(Verification, DataPartIsAViewIntoTheKeyline) {
  const std::string keyline = "12345674   ";
  const keyline::Verification verification = keyline::verify(Scheme::mod10_standard, keyline);
  EXPECT_EQ(verification.data_part.data(), keyline.data());
  EXPECT_EQ(verification.data_part, "1234567");
  static_assert(noexcept(keyline::verify(Scheme::mod21, "")));
  static_assert(noexcept(keyline::check_character(Scheme::mod21, "")));
  static_assert(noexcept(keyline::is_valid(Scheme::mod21, "")));
  static_assert(noexcept(keyline::scheme_from_name("")));
}

}  // namespace
