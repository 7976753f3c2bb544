#include "tools/keyline_check/line_check.h"

#include <array>

namespace keyline_check {
namespace {

constexpr std::array<std::string_view, line_outcome_count> outcome_names{
    "contains-nul", "ends-with-cr", "too-long", "blank",
    "passed", "invalid-check-digit", "invalid-characters", "computed"};

constexpr bool is_blank(std::string_view text) {
  for (char c : text)
    if (c != ' ' && c != '\t') return false;
  return true;
}

// The special lines, shared by both modes; no value when the line is an ordinary one.
constexpr bool special_line(const Line& line, std::uint64_t width, LineVerdict& verdict) {
  verdict = {LineOutcome::passed, '\0', line.text};
  if (line.ends_with_cr && line.length <= line.text.size()) verdict.text.remove_suffix(1);
  if (line.contains_nul) verdict.outcome = LineOutcome::contains_nul;
  else if (line.ends_with_cr) verdict.outcome = LineOutcome::ends_with_cr;
  else if (line.length > width) verdict.outcome = LineOutcome::too_long;
  else if (is_blank(line.text)) verdict.outcome = LineOutcome::blank;
  else return false;
  if (verdict.text.size() > kept_prefix_width) verdict.text = verdict.text.substr(0, kept_prefix_width);
  return true;
}

constexpr std::string_view without_trailing_spaces(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::string_view outcome_name(LineOutcome outcome) { return outcome_names[static_cast<std::size_t>(outcome)]; }

LineVerdict verify_line(keyline::Scheme scheme, const Line& line) {
  LineVerdict verdict{};
  if (special_line(line, keyline::keyline_width, verdict)) return verdict;
  const keyline::Verification verification = keyline::verify(scheme, line.text);
  switch (verification.outcome) {
    case keyline::Outcome::passed: verdict.outcome = LineOutcome::passed; break;
    case keyline::Outcome::invalid_check_digit: verdict.outcome = LineOutcome::invalid_check_digit; break;
    case keyline::Outcome::invalid_characters: verdict.outcome = LineOutcome::invalid_characters; break;
  }
  if (verdict.outcome != LineOutcome::invalid_characters) verdict.check_character = verification.check_digit;
  return verdict;
}

LineVerdict compute_line(keyline::Scheme scheme, const Line& line) {
  LineVerdict verdict{};
  if (special_line(line, keyline::data_part_width, verdict)) return verdict;
  // As on the screen, trailing spaces are not part of what was typed.
  verdict.text = without_trailing_spaces(line.text);
  const std::optional<char> check = keyline::check_character(scheme, verdict.text);
  verdict.outcome = check ? LineOutcome::computed : LineOutcome::invalid_characters;
  verdict.check_character = check.value_or('\0');
  return verdict;
}

}  // namespace keyline_check
