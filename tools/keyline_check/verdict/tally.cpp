/*
 * Totals and judges a run from its per-outcome counts, without changing them.
 */
#include "tools/keyline_check/verdict/tally.h"

namespace keyline_check {

std::uint64_t Tally::lines() const {
  std::uint64_t total = 0;
  for (std::uint64_t count : counts_) total += count;
  return total;
}

bool Tally::all_succeeded(const ReportSettings& settings) const {
  // Outcomes with a zero count are skipped, so an empty tally succeeds.
  for (std::size_t i = 0; i < line_outcome_count; ++i)
    if (counts_[i] != 0 && settings.fails(static_cast<LineOutcome>(i))) return false;
  return true;
}

}  // namespace keyline_check
