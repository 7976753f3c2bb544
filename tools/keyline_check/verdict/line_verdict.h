#pragma once
// The verdict on one line, looked at on its own: the tool's own rules first, then the
// keyline library. The batch path over whole stretches (line_checker.h) comes here only
// for the lines the kernel does not settle, and gives the same verdicts.

#include <cstdint>
#include <optional>
#include <string_view>

#include "keyline/keyline.h"
#include "tools/keyline_check/input/lines.h"
#include "tools/keyline_check/verdict/line_outcome.h"
#include "tools/keyline_check/verdict/sink.h"

namespace keyline_check {

static_assert(kept_text_width == kept_prefix_width, "a long line's kept bytes are what its report shows");

// The tool's own rules, shared by both modes, and the library's blank line: the outcome
// of a line they refuse, or none; `width` is the field's (16, or 15 for a data part).
constexpr std::optional<LineOutcome> refusal(const Line& line, std::uint64_t width) {
  if (line.contains_nul) return LineOutcome::contains_nul;
  if (line.length > width) return LineOutcome::longer_than_field;
  if (keyline::is_blank_line(line.text)) return LineOutcome::blank_line;
  return std::nullopt;
}

// What the report of a refused line shows: at most its first kept_text_width bytes.
constexpr SettledLine refused(const Line& line, LineOutcome outcome) {
  const std::string_view shown = line.text.substr(0, kept_text_width);
  return {line.length, shown.data(), static_cast<std::uint8_t>(shown.size()), outcome, '\0', false};
}

// Verifies the line as a complete keyline.
SettledLine keyline_verdict(keyline::Scheme scheme, const Line& line);

// The same for a line whose keyline verdict the batch kernel has given already.
constexpr SettledLine keyline_verdict(const Line& line, keyline::Outcome outcome, char check_character) {
  if (const std::optional<LineOutcome> refusal_outcome = refusal(line, keyline::keyline_width))
    return refused(line, *refusal_outcome);
  // A check character that passed or not stands after a data part of keyline characters,
  // and before nothing but spaces: the line is plain when that one character is.
  const bool plain = (outcome == keyline::Outcome::passed || outcome == keyline::Outcome::invalid_check_digit) &&
                     is_plain(keyline::without_trailing_spaces(line.text).back());
  return {line.length,
          line.text.data(),
          static_cast<std::uint8_t>(line.text.size()),
          line_outcome_of(outcome),
          check_character,
          plain};
}

// Takes the line as a data part and computes its check character; as on the screen,
// trailing spaces are not part of what was typed.
SettledLine data_part_verdict(keyline::Scheme scheme, const Line& line);

}  // namespace keyline_check
