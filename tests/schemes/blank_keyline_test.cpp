#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "outcome_printing.h"
#include "schemes/schemes.h"

namespace {

struct Scheme {
  const char* name;
  schemes::CheckResult (*check)(const schemes::Keyline&);
};
constexpr std::array<Scheme, 3> all_schemes{{{"MOD 10 standard", schemes::check_mod10_standard},
                                             {"MOD 10 reverse", schemes::check_mod10_reverse},
                                             {"MOD 21", schemes::check_mod21}}};

// A blank field has no check character: nothing is computed and the outputs stay as reset.
TEST(BlankKeyline, HasLengthZeroAndInvalidCharacters) {
  for (const Scheme& scheme : all_schemes) {
    const schemes::CheckResult result = scheme.check(schemes::Keyline());
    EXPECT_EQ(result.keyline_length, 0u) << scheme.name;
    EXPECT_EQ(result.keyline_without_check_digit.view(), "                ") << scheme.name;
    EXPECT_EQ(result.check_digit, '0') << scheme.name;
    EXPECT_EQ(result.outcome, schemes::Outcome::invalid_characters) << scheme.name;
  }
}

// Any 16 bytes are safe to check; bytes that are no keyline characters make the data part
// invalid, but the length is still the last non-space position.
TEST(AnyBytes, AreCheckedSafely) {
  for (const Scheme& scheme : all_schemes) {
    for (int byte = 0; byte < 256; ++byte) {
      if (byte == ' ') continue;
      std::array<char, 16> bytes{};
      bytes.fill(static_cast<char>(byte));
      const schemes::CheckResult result = scheme.check(schemes::Keyline(std::string_view(bytes.data(), 16)));
      EXPECT_EQ(result.keyline_length, 16u) << scheme.name << " byte " << byte;
      const bool keyline_character = schemes::keyline_character_set.contains(static_cast<char>(byte));
      EXPECT_EQ(result.outcome == schemes::Outcome::invalid_characters, !keyline_character)
          << scheme.name << " byte " << byte;
    }
  }
}

}  // namespace
