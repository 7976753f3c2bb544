#pragma once
// What the batch tool makes of one input line, in its own words. Most outcomes are the
// keyline library's verdicts; the others are the tool's own rules for lines of a file,
// tested before a line reaches the library: a NUL, a line longer than a field (its
// trailing spaces counted: such a line cannot have been typed into one), a line of nothing
// but spaces and tabs.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "keyline/keyline.h"

namespace keyline_check {

// In the order the summary names them: successes, the schemes' failures, then the lines
// refused before the scheme.
enum class LineOutcome : std::uint8_t {
  passed,               // verifying: the typed check character is the computed one
  computed,             // --compute: the data part's check character was found
  invalid_check_digit,  // a valid data part, but another check character
  invalid_characters,   // the data part holds a character that is not a keyline character
  longer_than_field,    // more bytes than the field holds, trailing spaces counted
  blank_line,           // nothing but spaces and tabs, or nothing at all
  contains_nul,         // a NUL byte anywhere in the line
};
inline constexpr std::size_t line_outcome_count = 7;

// "passed", "computed", "invalid-check-digit", "invalid-characters", "too-long", "blank",
// "contains-nul".
constexpr std::string_view outcome_name(LineOutcome outcome) {
  constexpr std::array<std::string_view, line_outcome_count> names{
      "passed", "computed", "invalid-check-digit", "invalid-characters", "too-long", "blank", "contains-nul"};
  return names[static_cast<std::size_t>(outcome)];
}

// Whether the line is good: it passed, or got its check character. Of the others, a blank
// line fails the run only with --strict (ReportSettings::fails).
constexpr bool is_success(LineOutcome outcome) {
  return outcome == LineOutcome::passed || outcome == LineOutcome::computed;
}

// The library's verdict of a line that passed the tool's own rules. The library's
// blank and too-long cannot come here: such a line was refused before.
constexpr LineOutcome line_outcome_of(keyline::Outcome outcome) {
  switch (outcome) {
    case keyline::Outcome::passed: return LineOutcome::passed;
    case keyline::Outcome::invalid_check_digit: return LineOutcome::invalid_check_digit;
    case keyline::Outcome::blank: return LineOutcome::blank_line;
    case keyline::Outcome::too_long: return LineOutcome::longer_than_field;
    case keyline::Outcome::invalid_characters:
    case keyline::Outcome::unknown_scheme: break;
  }
  return LineOutcome::invalid_characters;
}

}  // namespace keyline_check
