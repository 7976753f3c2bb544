#pragma once
// What the batch tool makes of one input line: the special lines it refuses on purpose,
// then the scheme's verdict from the keyline library.

#include <cstdint>
#include <string_view>

#include "keyline/keyline.h"
#include "tools/keyline_check/line_reader.h"

namespace keyline_check {

// In the order they are tested: a line gets the first that applies.
enum class LineOutcome : std::uint8_t {
  contains_nul,         // a NUL byte anywhere in the line
  ends_with_cr,         // a CR before the newline, as in a file with CR LF line ends
  too_long,             // more bytes than the keyline field holds (16; 15 for a data part)
  blank,                // empty, or only spaces and tabs
  passed,
  invalid_check_digit,
  invalid_characters,
  computed,             // --compute: the check character was found
};
inline constexpr std::size_t line_outcome_count = 8;

std::string_view outcome_name(LineOutcome outcome);

// Whether the line counts as good for the exit status.
constexpr bool is_success(LineOutcome outcome) {
  return outcome == LineOutcome::passed || outcome == LineOutcome::computed;
}

struct LineVerdict {
  LineOutcome outcome;
  char check_character;   // computed; '\0' when there is none
  std::string_view text;  // the line as it is reported: without its CR, kept prefix if too long
};

// Verifies the line as a complete keyline.
LineVerdict verify_line(keyline::Scheme scheme, const Line& line);

// Takes the line as a data part and computes its check character.
LineVerdict compute_line(keyline::Scheme scheme, const Line& line);

}  // namespace keyline_check
