#include "screen/check_operations.h"

#include <cstdint>
#include <string_view>

namespace screen {

namespace {

// A scheme's own texts for a keyline with characters the scheme does not accept.
struct InvalidCharactersTexts {
  std::string_view status;
  std::string_view board;
};

const standard::Table<InvalidCharactersTexts, 3> invalid_characters_texts{{{
    {"MOD 10 INVALID CHAR", "MOD 10 INVALID KEYLINE CHARACTERS"},
    {"MOD 10R INVALID CHA", "MOD 10 REVERSE INVALID KEYLINE CHARACTERS"},
    {"MOD 21 INVALID CHAR", "MOD 21 INVALID KEYLINE CHARACTERS"},
}}};

constexpr standard::Digit black{'0'};
constexpr standard::Digit green{'2'};
constexpr standard::Digit red{'4'};

std::size_t number_of(Scheme scheme) { return static_cast<std::size_t>(scheme) + 1; }

}  // namespace

KeylineGroup& group_of(WorkingStorage& working, Scheme scheme) {
  switch (scheme) {
    case Scheme::mod10_standard: return working.mod10_standard;
    case Scheme::mod10_reverse: return working.mod10_reverse;
    case Scheme::mod21: break;
  }
  return working.mod21;
}

void run_check(Scheme scheme, WorkingStorage& working) {
  KeylineGroup& group = group_of(working, scheme);
  // The field holds 16 characters, so the keyline is never blank (the loop checks only a
  // field that is not) and never too long.
  const keyline::Verification verification = keyline::verify(scheme, group.keyline.view());

  group.keyline_length = static_cast<std::uint8_t>(verification.length);
  std::string_view status = "CHECK DIGIT PASSED";
  std::string_view board = status;
  if (verification.outcome == keyline::Outcome::invalid_check_digit) {
    status = board = "CHECK DIGIT INVALID";
  } else if (verification.outcome != keyline::Outcome::passed) {
    status = invalid_characters_texts[number_of(scheme)].status;
    board = invalid_characters_texts[number_of(scheme)].board;
  }
  // Without a computed check character, the check digit and the keyline without it keep
  // the values the pass began with.
  if (verification.check_character) {
    group.check_digit.set(1, *verification.check_character);
    group.keyline_without_check_digit = verification.data_part;
  }
  group.status_message = status;
  working.message_board = board;
  working.status_colour = {black, verification.outcome == keyline::Outcome::passed ? green : red};
}

void record_no_keyline(WorkingStorage& working) {
  working.message_board = "NO KEYLINE ENTERED";
  for (Scheme scheme : check_order) group_of(working, scheme).status_message = "NO KEYLINE ENTERED";
  working.status_colour = {black, red};
}

}  // namespace screen
