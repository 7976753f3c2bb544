#include "tools/keyline_check/verdict/line_checker.h"

#include <optional>

#include "tools/keyline_check/verdict/line_verdict.h"

namespace keyline_check {
namespace {

// Bytes asked at a time whether all their lines pass: a stretch with a line that does not
// is then verified line by line, so a failing line costs at most this much twice.
constexpr std::size_t all_pass_stretch = std::size_t{16} << 10;

// The next stretch of `text`: about all_pass_stretch bytes, ending after a newline, or
// all of it.
std::string_view stretch_of(std::string_view text) {
  if (text.size() <= all_pass_stretch) return text;
  const std::size_t whole = whole_lines_size(text.substr(0, all_pass_stretch));
  return whole > 0 ? text.substr(0, whole) : text.substr(0, newline_from(text, all_pass_stretch) + 1);
}

// A line's verdict, settled as it stands.
constexpr std::uint8_t verdict(LineOutcome outcome, bool plain) {
  return static_cast<std::uint8_t>(static_cast<std::uint8_t>(outcome) | (plain ? SettledLines::plain : 0));
}

// Files the line's verdict apart, and gives the byte that says so.
inline std::uint8_t settled_apart(SettledLine*& apart, const SettledLine& line) {
  *apart++ = line;
  return SettledLines::apart | static_cast<std::uint8_t>(line.outcome);
}

// The verdict of the line of `length` bytes at `at` (its end not counted), whose keyline
// verdict the kernel gave. A line of at most a field's width that passed, or whose typed
// check character is another but no NUL, CR or tab, is settled by that verdict as it
// stands, unless a CR ends it, which its report does not show; any other goes by the
// tool's own rules, and is settled apart.
inline std::uint8_t verified_line(const char* at, std::size_t length, keyline::Outcome outcome, char check,
                                  SettledLine*& apart) {
  if (length <= keyline::keyline_width) {
    if (outcome == keyline::Outcome::passed && at[length - 1] != '\r') return verdict(LineOutcome::passed, true);
    if (outcome == keyline::Outcome::invalid_check_digit) {
      // The typed check character is the last that is not a space.
      std::size_t last = length - 1;
      while (at[last] == ' ') --last;
      const char typed = at[last];
      if (typed != '\0' && typed != '\r' && typed != '\t' && at[length - 1] != '\r')
        return verdict(LineOutcome::invalid_check_digit, is_plain(typed));
    }
  }
  // The kernel's verdict is on the line without its end, as the tool's.
  return settled_apart(apart, keyline_verdict(whole_line({at, length}), outcome, check));
}

}  // namespace

Checked LineChecker::check(std::string_view text, std::uint64_t first_line, std::size_t most_lines) {
  if (most_lines > kernel_lines) most_lines = kernel_lines;
  if (most_lines == 0) most_lines = 1;
  if (run_.settings.mode == Mode::compute) return compute(text, first_line, most_lines);
  if (failing_bytes_ == 0 && run_.settings.counts_passed_lines_only()) {
    const std::string_view stretch = stretch_of(text);
    if (const std::optional<std::size_t> lines = keyline::count_lines_if_all_pass(run_.scheme, stretch)) {
      tally_->count(LineOutcome::passed, *lines);
      return {*lines, stretch.size()};
    }
    failing_bytes_ = stretch.size();
  }
  const std::size_t failing = failing_bytes_;
  const Checked checked =
      verify(failing != 0 && failing < text.size() ? text.substr(0, failing) : text, first_line, most_lines);
  failing_bytes_ = failing > checked.bytes ? failing - checked.bytes : 0;
  return checked;
}

Checked LineChecker::verify(std::string_view text, std::uint64_t first_line, std::size_t most_lines) {
  const keyline::LinesVerified verified =
      keyline::verify_lines(run_.scheme, text, outcomes_, checks_, ends_, most_lines);
  std::uint64_t counts[line_outcome_count] = {};
  SettledLine* apart = apart_;
  std::size_t start = 0;
  for (std::size_t i = 0; i < verified.lines; ++i) {
    const std::uint8_t line = verified_line(text.data() + start, ends_[i] - start, outcomes_[i], checks_[i], apart);
    verdicts_[i] = line;
    ++counts[line & SettledLines::outcome_bits];
    start = ends_[i] + 1;
  }
  settle(first_line, text, verified.lines, counts);
  return {verified.lines, verified.bytes};
}

Checked LineChecker::compute(std::string_view text, std::uint64_t first_line, std::size_t most_lines) {
  const keyline::LinesVerified done = keyline::check_characters_of_lines(run_.scheme, text, checks_, ends_, most_lines);
  std::uint64_t counts[line_outcome_count] = {};
  SettledLine* apart = apart_;
  std::size_t start = 0;
  for (std::size_t i = 0; i < done.lines; ++i) {
    const std::size_t length = ends_[i] - start;
    // A check character means a data part of keyline characters alone once the line's end
    // and trailing spaces are dropped (a blank line has none); the line is that data part
    // as it stands when it fits a data part's field and ends in a keyline character.
    std::uint8_t line = verdict(LineOutcome::computed, true);
    const char last = length > 0 ? text[start + length - 1] : '\0';
    if (checks_[i] == '\0' || length > keyline::data_part_width || last == ' ' || last == '\r')
      line = settled_apart(apart, data_part_verdict(run_.scheme, whole_line({text.data() + start, length})));
    verdicts_[i] = line;
    ++counts[line & SettledLines::outcome_bits];
    start = ends_[i] + 1;
  }
  settle(first_line, text, done.lines, counts);
  return {done.lines, done.bytes};
}

void LineChecker::check_long_line(const Line& line, std::uint64_t number) {
  apart_[0] =
      run_.settings.mode == Mode::compute ? data_part_verdict(run_.scheme, line) : keyline_verdict(run_.scheme, line);
  tally_->count(apart_[0].outcome);
  if (run_.settings.prints(apart_[0].outcome)) sink_->lines(SettledLines::one(number, apart_[0]));
}

// Counts the settled lines, and gives them to the sink unless it prints none of them.
void LineChecker::settle(std::uint64_t first_line, std::string_view text, std::size_t count,
                         const std::uint64_t* counts) {
  bool printed = false;
  for (std::size_t k = 0; k < line_outcome_count; ++k) {
    tally_->count(static_cast<LineOutcome>(k), counts[k]);
    printed = printed || (counts[k] != 0 && run_.settings.prints(static_cast<LineOutcome>(k)));
  }
  if (printed) sink_->lines({first_line, count, verdicts_, text.data(), ends_, checks_, apart_});
}

}  // namespace keyline_check
