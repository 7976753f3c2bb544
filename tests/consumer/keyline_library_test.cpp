#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "keyline/keyline.h"
#include "schemes/schemes.h"

namespace {

struct SchemePair {
  keyline::Scheme scheme;
  schemes::CheckResult (*screen_check)(const schemes::Keyline&);
};
constexpr SchemePair scheme_pairs[] = {
    {keyline::Scheme::mod10_standard, schemes::check_mod10_standard},
    {keyline::Scheme::mod10_reverse, schemes::check_mod10_reverse},
    {keyline::Scheme::mod21, schemes::check_mod21},
};

int outcome_number(keyline::Outcome outcome) { return static_cast<int>(outcome); }
int outcome_number(schemes::Outcome outcome) {
  switch (outcome) {
    case schemes::Outcome::passed: return outcome_number(keyline::Outcome::passed);
    case schemes::Outcome::invalid_check_digit: return outcome_number(keyline::Outcome::invalid_check_digit);
    case schemes::Outcome::invalid_characters: break;
  }
  return outcome_number(keyline::Outcome::invalid_characters);
}

void expect_same_as_screen(const SchemePair& pair, const std::string& keyline) {
  const keyline::Verification library = keyline::verify(pair.scheme, keyline);
  const schemes::CheckResult screen = pair.screen_check(schemes::Keyline(keyline));
  SCOPED_TRACE("keyline \"" + keyline + "\", " + std::string(keyline::scheme_name(pair.scheme)));
  EXPECT_EQ(outcome_number(library.outcome), outcome_number(screen.outcome));
  EXPECT_EQ(library.keyline_length, screen.keyline_length);
  EXPECT_EQ(library.check_digit, screen.check_digit);
  EXPECT_EQ(std::string_view(library.keyline_without_check_digit.data(), keyline::keyline_width),
            screen.keyline_without_check_digit.view());
}

// The library's verification is the screen's check without its working fields: on every
// keyline a field can hold they must give the same group outputs.
TEST(KeylineLibrary, VerifiesAsTheScreenChecks) {
  const std::string worked[] = {
      "79927398714", "79927398713", "12345674", "ABC0", "N9N9N9N9N9N9N9N7", "0", "7", "A", "",
      "                ", "12 34", "  1234", "1234 4", "abc1", "1234a", "1234.", "AB/C3", "9O8",
      "7992739871S", "12345674   ", "/", "//", "Z", "ZZZZZZZZZZZZZZZU",
  };
  for (const SchemePair& pair : scheme_pairs)
    for (const std::string& keyline : worked) expect_same_as_screen(pair, keyline);

  // Keylines of every length up to the field's width, drawn from keyline characters and a
  // few that are not, from a fixed seed.
  constexpr std::string_view alphabet = "/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ abz.\xC3";
  std::uint32_t state = 7;
  const auto next = [&state](std::uint32_t bound) {
    state = state * 1103515245U + 12345U;
    return (state >> 8) % bound;
  };
  for (int n = 0; n < 3000; ++n) {
    std::string keyline(next(keyline::keyline_width + 1), ' ');
    for (char& c : keyline) c = alphabet[next(next(4) == 0 ? static_cast<std::uint32_t>(alphabet.size()) : 37)];
    for (const SchemePair& pair : scheme_pairs) expect_same_as_screen(pair, keyline);
  }
}

// Past the field's width the screen would cut the keyline; the library refuses it instead,
// unless only trailing spaces lie beyond.
TEST(KeylineLibrary, RefusesWhatTheFieldCouldNotHold) {
  for (const SchemePair& pair : scheme_pairs) {
    const std::string fits = "N9N9N9N9N9N9N9N" + std::string(1, *keyline::check_character(pair.scheme, "N9N9N9N9N9N9N9N"));
    EXPECT_EQ(keyline::verify(pair.scheme, fits + "    ").outcome, keyline::Outcome::passed);
    const keyline::Verification longer = keyline::verify(pair.scheme, fits + "1");
    EXPECT_EQ(longer.outcome, keyline::Outcome::invalid_characters);
    EXPECT_EQ(longer.keyline_length, 17U);
    EXPECT_EQ(longer.check_digit, '0');
    EXPECT_FALSE(keyline::check_character(pair.scheme, fits).has_value());  // 16 data characters
  }
}

}  // namespace
