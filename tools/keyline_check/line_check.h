#pragma once
// What the batch tool makes of one input line: the special lines it refuses on purpose,
// then the scheme's verdict from the keyline library.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "keyline/keyline.h"
#include "tools/keyline_check/line.h"

namespace keyline_check {

// A line is a keyline, with the keyline library's outcome, or one of what only a line of a
// file can be; the special lines are tested in this order, before anything else.
enum class LineKind : std::uint8_t {
  keyline,
  contains_nul,  // a NUL byte anywhere in the line
  ends_with_cr,  // a CR before the newline, as in a file with CR LF line ends
  computed,      // --compute: the check character was found
};

struct LineVerdict {
  LineKind kind;
  keyline::Outcome outcome;  // for a keyline: blank, too_long (over 16 bytes, 15 for a data part) or the scheme's verdict
  char check_character;   // computed; '\0' when there is none
  std::string_view text;  // the line as it is reported: without its CR, kept prefix if too long
};

// Lines are counted and named under the keyline library's outcomes, by their numbers,
// then under the tool's own kinds.
inline constexpr std::size_t keyline_outcome_count = 5;
inline constexpr std::size_t line_outcome_count = keyline_outcome_count + 3;
constexpr std::size_t outcome_index(LineKind kind, keyline::Outcome outcome) {
  if (kind == LineKind::keyline) return static_cast<std::size_t>(outcome);
  return keyline_outcome_count + static_cast<std::size_t>(kind) - 1;
}
constexpr std::size_t outcome_index(const LineVerdict& verdict) { return outcome_index(verdict.kind, verdict.outcome); }

// "passed", "contains-nul", ...
std::string_view outcome_name(std::size_t outcome_index);

// Whether the line counts as good for the exit status.
constexpr bool is_success(std::size_t index) {
  return index == outcome_index(LineKind::keyline, keyline::Outcome::passed) ||
         index == outcome_index(LineKind::computed, keyline::Outcome::passed);
}

// Verifies the line as a complete keyline.
LineVerdict verify_line(keyline::Scheme scheme, const Line& line);

// Takes the line as a data part and computes its check character.
LineVerdict compute_line(keyline::Scheme scheme, const Line& line);

}  // namespace keyline_check
