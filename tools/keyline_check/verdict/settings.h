#pragma once
// What a run reports and how: the settings every part of the tool reads, from the command
// line on. The verdicts need to know which lines are reported; the printers, in what form.

#include <cstdint>

#include "tools/keyline_check/verdict/line_outcome.h"

namespace keyline_check {

enum class Mode : std::uint8_t { verify, compute };
enum class Format : std::uint8_t { text, json };

struct ReportSettings {
  Mode mode;
  Format format;
  bool quiet;   // verify mode: report only the lines that did not pass
  bool silent;  // --status: report no line and no summary, only count

  bool reports(LineOutcome outcome) const { return !silent && !(quiet && is_success(outcome)); }
  // Verifying, and no passed line reported: lines that all pass need only be counted.
  bool counts_passed_lines_only() const { return mode == Mode::verify && !reports(LineOutcome::passed); }
};

}  // namespace keyline_check
