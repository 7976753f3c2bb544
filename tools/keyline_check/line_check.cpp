#include "tools/keyline_check/line_check.h"

#include <array>

namespace keyline_check {
namespace {

constexpr std::array<std::string_view, line_outcome_count - keyline_outcome_count> tool_outcome_names{
    "contains-nul", "ends-with-cr", "computed"};

constexpr bool is_blank(std::string_view text) {
  for (char c : text)
    if (c != ' ' && c != '\t') return false;
  return true;
}

// The special lines, shared by both modes; no value when the line is an ordinary one.
constexpr bool special_line(const Line& line, std::uint64_t width, LineVerdict& verdict) {
  verdict = {LineKind::keyline, keyline::Outcome::passed, '\0', line.text};
  if (line.ends_with_cr && line.length <= line.text.size()) verdict.text.remove_suffix(1);
  // Trailing spaces count here: a line longer than the field is not a keyline it could hold.
  if (line.contains_nul) verdict.kind = LineKind::contains_nul;
  else if (line.ends_with_cr) verdict.kind = LineKind::ends_with_cr;
  else if (line.length > width) verdict.outcome = keyline::Outcome::too_long;
  else if (is_blank(line.text)) verdict.outcome = keyline::Outcome::blank;
  else return false;
  if (verdict.text.size() > kept_prefix_width) verdict.text = verdict.text.substr(0, kept_prefix_width);
  return true;
}

}  // namespace

std::string_view outcome_name(std::size_t outcome_index) {
  if (outcome_index < keyline_outcome_count) return keyline::outcome_name(static_cast<keyline::Outcome>(outcome_index));
  return tool_outcome_names[outcome_index - keyline_outcome_count];
}

LineVerdict verify_line(keyline::Scheme scheme, const Line& line) {
  LineVerdict verdict{};
  if (special_line(line, keyline::keyline_width, verdict)) return verdict;
  const keyline::Verification verification = keyline::verify(scheme, line.text);
  verdict.outcome = verification.outcome;
  verdict.check_character = verification.check_character.value_or('\0');
  return verdict;
}

LineVerdict compute_line(keyline::Scheme scheme, const Line& line) {
  LineVerdict verdict{};
  if (special_line(line, keyline::data_part_width, verdict)) return verdict;
  // As on the screen, trailing spaces are not part of what was typed.
  verdict.text = keyline::without_trailing_spaces(line.text);
  const std::optional<char> check = keyline::check_character(scheme, verdict.text);
  if (check) verdict.kind = LineKind::computed;
  else verdict.outcome = keyline::Outcome::invalid_characters;
  verdict.check_character = check.value_or('\0');
  return verdict;
}

}  // namespace keyline_check
