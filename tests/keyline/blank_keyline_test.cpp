#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "keyline/keyline.h"
#include "verification_expectations.h"

namespace {
using keyline::Outcome;

// A blank keyline has no check character, and one longer than a keyline field is no
// keyline a field could hold: nothing is computed for either, and each says which it is.
TEST(KeylineThatCannotBeVerified, IsBlankOrTooLong) {
  struct Case {
    std::string keyline;
    Outcome outcome;
    std::size_t length;
  };
  const Case cases[] = {
      {"", Outcome::blank, 0},
      {std::string(16, ' '), Outcome::blank, 0},
      {std::string(40, ' '), Outcome::blank, 0},
      {std::string(17, '1'), Outcome::too_long, 17},
      {"  " + std::string(15, '1'), Outcome::too_long, 17},
      // Trailing spaces are not part of the keyline, however many there are.
      {"12345674" + std::string(30, ' '), Outcome::passed, 8},
      {std::string(15, '0') + "0 ", Outcome::passed, 16},
  };
  for (const keyline::SchemeNames& scheme : keyline::schemes) {
    for (const Case& c : cases) {
      if (c.outcome == Outcome::passed && scheme.scheme == keyline::Scheme::mod21) continue;
      const keyline::Verification result = keyline::verify(scheme.scheme, c.keyline);
      EXPECT_EQ(result.outcome, c.outcome) << scheme.title << " \"" << c.keyline << '"';
      EXPECT_EQ(result.length, c.length) << scheme.title << " \"" << c.keyline << '"';
      if (c.outcome != Outcome::passed) {
        EXPECT_EQ(result.check_character, std::nullopt) << scheme.title;
        EXPECT_EQ(result.data_part, "") << scheme.title;
        EXPECT_FALSE(keyline::is_valid(scheme.scheme, c.keyline)) << scheme.title;
      }
    }
  }
}

// Any 16 bytes are safe to verify; bytes that are no keyline characters make the data part
// invalid, but the length is still the last non-space position.
TEST(AnyBytes, AreCheckedSafely) {
  for (const keyline::SchemeNames& scheme : keyline::schemes) {
    for (int byte = 0; byte < 256; ++byte) {
      if (byte == ' ') continue;
      std::array<char, 16> bytes{};
      bytes.fill(static_cast<char>(byte));
      const keyline::Verification result = keyline::verify(scheme.scheme, std::string_view(bytes.data(), 16));
      EXPECT_EQ(result.length, 16u) << scheme.title << " byte " << byte;
      const bool keyline_character =
          keyline::keyline_characters.find(static_cast<char>(byte)) != std::string_view::npos;
      EXPECT_EQ(result.outcome == Outcome::invalid_characters, !keyline_character) << scheme.title << " byte " << byte;
      EXPECT_EQ(result.check_character.has_value(), keyline_character) << scheme.title << " byte " << byte;
    }
  }
}

}  // namespace
