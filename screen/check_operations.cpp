#include "screen/check_operations.h"

#include <string_view>

#include "schemes/schemes.h"

namespace screen {

namespace {

// What tells one scheme's check apart on the screen: its computation and its own texts
// for a keyline with characters the scheme does not accept.
struct SchemeChecking {
  schemes::CheckResult (*check)(const Text<16>& keyline);
  std::string_view invalid_characters_status;
  std::string_view invalid_characters_board;
};

const console::Table<SchemeChecking, 3> scheme_checking{{{
    {schemes::check_mod10_standard, "MOD 10 INVALID CHAR", "MOD 10 INVALID KEYLINE CHARACTERS"},
    {schemes::check_mod10_reverse, "MOD 10R INVALID CHA", "MOD 10 REVERSE INVALID KEYLINE CHARACTERS"},
    {schemes::check_mod21, "MOD 21 INVALID CHAR", "MOD 21 INVALID KEYLINE CHARACTERS"},
}}};

constexpr console::Digit black = '0';
constexpr console::Digit green = '2';
constexpr console::Digit red = '4';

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
  const SchemeChecking& checking = scheme_checking[number_of(scheme)];
  KeylineGroup& group = group_of(working, scheme);
  const schemes::CheckResult result = checking.check(group.keyline);

  group.keyline_length = result.keyline_length;
  std::string_view status = "CHECK DIGIT PASSED";
  std::string_view board = status;
  switch (result.outcome) {
    case schemes::Outcome::passed:
      break;
    case schemes::Outcome::invalid_check_digit:
      status = board = "CHECK DIGIT INVALID";
      break;
    case schemes::Outcome::invalid_characters:
      status = checking.invalid_characters_status;
      board = checking.invalid_characters_board;
      break;
  }
  // With characters the scheme does not accept nothing is computed, and the check digit
  // and keyline without it keep the values the pass began with.
  if (result.outcome != schemes::Outcome::invalid_characters) {
    group.check_digit.set(1, result.check_digit);
    group.keyline_without_check_digit = result.keyline_without_check_digit;
  }
  group.status_message = status;
  working.message_board = board;
  working.status_colour = {black, result.outcome == schemes::Outcome::passed ? green : red};
}

void record_no_keyline(WorkingStorage& working) {
  working.message_board = "NO KEYLINE ENTERED";
  for (Scheme scheme : check_order) group_of(working, scheme).status_message = "NO KEYLINE ENTERED";
  working.status_colour = {black, red};
}

}  // namespace screen
