/*
 * Appends the tally to the buffer as one phrase, piece by piece, leaving out whatever counts zero.
 */
#include "tools/keyline_check/report/summary.h"

namespace keyline_check {

void put_summary(OutputBuffer& to, const Tally& tally, const ReportSettings& settings) {
  const std::uint64_t total = tally.lines();
  to.put_number(total);
  to.put(total == 1 ? " line" : " lines");
  char separator = ':';
  for (std::size_t i = 0; i < line_outcome_count; ++i) {
    const auto outcome = static_cast<LineOutcome>(i);
    const std::uint64_t count = tally.named_count(outcome, settings);
    if (count == 0) continue;
    to.put(separator);
    to.put(' ');
    to.put_number(count);
    to.put(' ');
    to.put(outcome_name(outcome));
    separator = ',';
  }
  const std::uint64_t blank = tally.blank_lines_passed_over(settings);
  if (blank == 0) return;
  // A separator still ':' means no outcome was named, so the blank lines follow the total
  // directly: two of them alone give "2 lines: 2 blank lines".
  to.put(separator == ':' ? ": " : "; ");
  to.put_number(blank);
  to.put(blank == 1 ? " blank line" : " blank lines");
}

}  // namespace keyline_check
