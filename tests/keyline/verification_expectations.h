#pragma once
// Readable outcomes in failure messages, and the expectations of a worked keyline.

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <ostream>
#include <string_view>

#include "keyline/keyline.h"

namespace keyline {

inline std::ostream& operator<<(std::ostream& out, Outcome outcome) { return out << outcome_name(outcome); }

}  // namespace keyline

// What a worked keyline must give. With invalid characters nothing is computed: there is
// no check character at all, whatever the table says it would show.
inline void expect_verification(keyline::Scheme scheme, std::string_view keyline, std::size_t length,
                                std::string_view data_part, char check_character, keyline::Outcome outcome) {
  const keyline::Verification result = keyline::verify(scheme, keyline);
  EXPECT_EQ(result.length, length) << keyline;
  EXPECT_EQ(result.outcome, outcome) << keyline;
  if (outcome == keyline::Outcome::invalid_characters) {
    EXPECT_EQ(result.check_character, std::nullopt) << keyline;
  } else {
    EXPECT_EQ(result.data_part, data_part) << keyline;
    EXPECT_EQ(result.check_character, check_character) << keyline;
  }
}
