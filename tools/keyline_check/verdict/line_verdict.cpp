#include "tools/keyline_check/verdict/line_verdict.h"

namespace keyline_check {

LineVerdict keyline_verdict(keyline::Scheme scheme, const Line& line) {
  if (const std::optional<LineOutcome> refused = refusal(line, keyline::keyline_width))
    return {*refused, '\0', refused_text(line)};
  const keyline::Verification verification = keyline::verify(scheme, line.text);
  return {line_outcome_of(verification.outcome), verification.check_character.value_or('\0'), line.text};
}

LineVerdict data_part_verdict(keyline::Scheme scheme, const Line& line) {
  if (const std::optional<LineOutcome> refused = refusal(line, keyline::data_part_width))
    return {*refused, '\0', refused_text(line)};
  const std::string_view typed = keyline::without_trailing_spaces(line.text);
  const std::optional<char> check = keyline::check_character(scheme, typed);
  return {check ? LineOutcome::computed : LineOutcome::invalid_characters, check.value_or('\0'), typed};
}

}  // namespace keyline_check
