/*
 * Judges one line at a time. refused() runs first in each of the three public functions: it
 * settles the lines the tool turns away by itself and sets the text to report. What it lets
 * through gets its outcome from the keyline library, or from the caller who already has it.
 */
#include "tools/keyline_check/line_verdict.h"

namespace keyline_check {
namespace {

constexpr bool is_blank(std::string_view text) {
  for (char c : text)
    if (c != ' ' && c != '\t') return false;
  return true;
}

// The tool's own rules, shared by both modes: true, with the verdict, for a line they
// refuse; `width` is the field's (16, or 15 for a data part).
constexpr bool refused(const Line& line, std::uint64_t width, LineVerdict& verdict) {
  verdict = {LineOutcome::passed, '\0', line.text};
  // Only a text that holds the whole line ends with the CR; in a long line the CR lies beyond the
  // kept prefix.
  if (line.ends_with_cr && line.length <= line.text.size()) verdict.text.remove_suffix(1);
  // The first match wins: a line with both a NUL and a final CR is reported as contains_nul.
  if (line.contains_nul) verdict.outcome = LineOutcome::contains_nul;
  else if (line.ends_with_cr) verdict.outcome = LineOutcome::ends_with_cr;
  else if (line.length > width) verdict.outcome = LineOutcome::longer_than_field;
  else if (is_blank(line.text)) verdict.outcome = LineOutcome::blank_line;
  else return false;
  if (verdict.text.size() > kept_prefix_width) verdict.text = verdict.text.substr(0, kept_prefix_width);
  return true;
}

}  // namespace

LineVerdict verify_line(keyline::Scheme scheme, const Line& line) {
  LineVerdict verdict{};
  if (refused(line, keyline::keyline_width, verdict)) return verdict;
  const keyline::Verification verification = keyline::verify(scheme, line.text);
  verdict.outcome = line_outcome_of(verification.outcome);
  verdict.check_character = verification.check_character.value_or('\0');
  return verdict;
}

LineVerdict verify_line(const Line& line, keyline::Outcome outcome, char check_character) {
  LineVerdict verdict{};
  // Needed even when the given outcome is passed: 16 characters and a trailing space make 17
  // bytes, longer than the field.
  if (refused(line, keyline::keyline_width, verdict)) return verdict;
  verdict.outcome = line_outcome_of(outcome);
  verdict.check_character = check_character;
  return verdict;
}

LineVerdict compute_line(keyline::Scheme scheme, const Line& line) {
  LineVerdict verdict{};
  // The width is tested before the spaces are trimmed, so 14 characters and two spaces are
  // refused.
  if (refused(line, keyline::data_part_width, verdict)) return verdict;
  verdict.text = keyline::without_trailing_spaces(line.text);
  const std::optional<char> check = keyline::check_character(scheme, verdict.text);
  verdict.outcome = check ? LineOutcome::computed : LineOutcome::invalid_characters;
  verdict.check_character = check.value_or('\0');
  return verdict;
}

}  // namespace keyline_check
