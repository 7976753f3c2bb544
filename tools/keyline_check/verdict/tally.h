#pragma once
// The counts of a run, per outcome, kept apart from the reports: a block's lines are
// counted into the block's own tally and added to the run's in file order, so that a block
// that is never written is never counted.

#include <array>
#include <cstdint>

#include "tools/keyline_check/verdict/line_outcome.h"
#include "tools/keyline_check/verdict/settings.h"

namespace keyline_check {

inline constexpr int status_all_passed = 0;
inline constexpr int status_some_failed = 1;
inline constexpr int status_trouble = 2;  // a usage, read or write error

class Tally {
 public:
  void count(LineOutcome outcome, std::uint64_t lines = 1) { counts_[static_cast<std::size_t>(outcome)] += lines; }
  void add(const Tally& other) {
    for (std::size_t i = 0; i < line_outcome_count; ++i) counts_[i] += other.counts_[i];
  }
  void clear() { counts_.fill(0); }
  // Every line counted, blank lines too.
  std::uint64_t lines() const;
  std::uint64_t count_of(LineOutcome outcome) const { return counts_[static_cast<std::size_t>(outcome)]; }
  // The lines a summary names under this outcome: none for the lines the settings pass
  // over, which it names apart (blank_lines_passed_over).
  std::uint64_t named_count(LineOutcome outcome, const ReportSettings& settings) const {
    return settings.passes_over(outcome) ? 0 : count_of(outcome);
  }
  std::uint64_t blank_lines_passed_over(const ReportSettings& settings) const {
    return settings.passes_over(LineOutcome::blank_line) ? count_of(LineOutcome::blank_line) : 0;
  }
  // Whether no line failed the run.
  bool all_succeeded(const ReportSettings& settings) const;
  // 0, or 1 when a line failed the run.
  int exit_status(const ReportSettings& settings) const {
    return all_succeeded(settings) ? status_all_passed : status_some_failed;
  }

 private:
  std::array<std::uint64_t, line_outcome_count> counts_{};
};

}  // namespace keyline_check
