#include "tools/keyline_check/report/summary.h"

namespace keyline_check {

void put_summary(OutputBuffer& to, const Tally& tally) {
  const std::uint64_t total = tally.lines();
  to.put_number(total);
  to.put(total == 1 ? " line" : " lines");
  char separator = ':';
  for (std::size_t i = 0; i < line_outcome_count; ++i) {
    const auto outcome = static_cast<LineOutcome>(i);
    if (tally.count_of(outcome) == 0) continue;
    to.put(separator);
    to.put(' ');
    to.put_number(tally.count_of(outcome));
    to.put(' ');
    to.put(outcome_name(outcome));
    separator = ',';
  }
}

}  // namespace keyline_check
