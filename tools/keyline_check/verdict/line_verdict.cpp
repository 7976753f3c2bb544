/*
 * A line settles in two steps: the tool's own refusals come first, and only a line that survives
 * them reaches the keyline library for its verdict.
 */
#include "tools/keyline_check/verdict/line_verdict.h"

namespace keyline_check {

SettledLine keyline_verdict(keyline::Scheme scheme, const Line& line) {
  if (const std::optional<LineOutcome> refusal_outcome = refusal(line, keyline::keyline_width))
    return refused(line, *refusal_outcome);
  const keyline::Verification verification = keyline::verify(scheme, line.text);
  // False makes no claim about the text: its bytes were not tested here, so a report cannot count
  // on them being plain.
  return {line.length,
          line.text.data(),
          static_cast<std::uint8_t>(line.text.size()),
          line_outcome_of(verification.outcome),
          verification.check_character.value_or('\0'),
          false};
}

SettledLine data_part_verdict(keyline::Scheme scheme, const Line& line) {
  // The width is tested before the trim below: 15 data characters and one trailing space make 16
  // bytes, refused as too long.
  if (const std::optional<LineOutcome> refusal_outcome = refusal(line, keyline::data_part_width))
    return refused(line, *refusal_outcome);
  const std::string_view typed = keyline::without_trailing_spaces(line.text);
  const std::optional<char> check = keyline::check_character(scheme, typed);
  // A data part with a check character holds keyline characters alone.
  return {line.length,
          typed.data(),
          static_cast<std::uint8_t>(typed.size()),
          check ? LineOutcome::computed : LineOutcome::invalid_characters,
          check.value_or('\0'),
          check.has_value()};
}

}  // namespace keyline_check
