#pragma once
// The verdict on one line, looked at on its own: the tool's own rules first, then the
// keyline library. The batch path over whole blocks (block_check.h) comes here only for
// the lines the kernel does not settle, and gives the same verdicts.

#include <cstdint>
#include <optional>
#include <string_view>

#include "keyline/keyline.h"
#include "tools/keyline_check/verdict/line_outcome.h"
#include "tools/keyline_check/input/lines.h"

namespace keyline_check {

struct LineVerdict {
  LineOutcome outcome;
  char check_character;   // computed; '\0' when there is none
  std::string_view text;  // the line as it is reported: without its CR, cut to its kept prefix if long
  bool text_is_plain = false;  // known to be plain (is_plain) throughout, which need no escape
};

// Printable ASCII but the backslash and the quote: what text and JSON reports both carry
// as it is.
constexpr bool is_plain(char c) { return c >= ' ' && c <= '~' && c != '\\' && c != '"'; }

// The tool's own rules, shared by both modes: the outcome of a line they refuse, or none;
// `width` is the field's (16, or 15 for a data part).
constexpr std::optional<LineOutcome> refusal(const Line& line, std::uint64_t width) {
  if (line.contains_nul) return LineOutcome::contains_nul;
  if (line.length > width) return LineOutcome::longer_than_field;
  for (char c : line.text)
    if (c != ' ' && c != '\t') return std::nullopt;
  return LineOutcome::blank_line;
}

// What the report of a refused line shows: at most its first kept_prefix_width bytes.
constexpr std::string_view refused_text(const Line& line) { return line.text.substr(0, kept_prefix_width); }

// Verifies the line as a complete keyline.
LineVerdict keyline_verdict(keyline::Scheme scheme, const Line& line);

// The same for a line whose keyline verdict the batch kernel has given already.
constexpr LineVerdict keyline_verdict(const Line& line, keyline::Outcome outcome, char check_character) {
  if (const std::optional<LineOutcome> refused = refusal(line, keyline::keyline_width))
    return {*refused, '\0', refused_text(line)};
  // A check character that passed or not stands after a data part of keyline characters,
  // and before nothing but spaces: the line is plain when that one character is.
  const bool plain = (outcome == keyline::Outcome::passed || outcome == keyline::Outcome::invalid_check_digit) &&
                     is_plain(keyline::without_trailing_spaces(line.text).back());
  return {line_outcome_of(outcome), check_character, line.text, plain};
}

// Takes the line as a data part and computes its check character; as on the screen,
// trailing spaces are not part of what was typed.
LineVerdict data_part_verdict(keyline::Scheme scheme, const Line& line);

// Whether the report shows only the first bytes of a longer line, and must say so; a
// data part shown without its trailing spaces is shown whole.
constexpr bool was_cut(const Line& line, const LineVerdict& verdict) {
  return verdict.text.size() == kept_prefix_width && line.length > kept_prefix_width;
}

}  // namespace keyline_check
