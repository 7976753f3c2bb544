#pragma once
// The verdict on one line, looked at on its own: the tool's own rules first, then the
// keyline library. The batch path over whole blocks (block_check.h) comes here only for
// the lines the kernel does not settle, and gives the same verdicts.

#include <string_view>

#include "keyline/keyline.h"
#include "tools/keyline_check/line_outcome.h"
#include "tools/keyline_check/lines.h"

namespace keyline_check {

struct LineVerdict {
  LineOutcome outcome;
  char check_character;   // computed; '\0' when there is none
  std::string_view text;  // the line as it is reported: without its CR, cut to its kept prefix if long
  bool text_is_plain = false;  // known to be printable ASCII that needs no escape
};

// Verifies the line as a complete keyline.
LineVerdict verify_line(keyline::Scheme scheme, const Line& line);
// The same for a line whose keyline verdict the batch kernel has given already.
LineVerdict verify_line(const Line& line, keyline::Outcome outcome, char check_character);

// Takes the line as a data part and computes its check character; as on the screen,
// trailing spaces are not part of what was typed.
LineVerdict compute_line(keyline::Scheme scheme, const Line& line);

// Whether the report shows less of the line than there is, and must say so.
constexpr bool was_cut(const Line& line, const LineVerdict& verdict) {
  return line.length > verdict.text.size() + (line.ends_with_cr ? 1U : 0U);
}

}  // namespace keyline_check
