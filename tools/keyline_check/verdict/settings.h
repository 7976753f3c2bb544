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
  bool strict;  // --strict: a blank line fails, with its report

  // Without --strict a blank line is no keyline, as an empty line at the end of a file
  // is not: it is only counted, apart from the outcomes, gets no report and fails nothing.
  bool passes_over(LineOutcome outcome) const { return outcome == LineOutcome::blank_line && !strict; }
  // Whether a line of this outcome fails the run.
  bool fails(LineOutcome outcome) const { return !is_success(outcome) && !passes_over(outcome); }
  bool reports(LineOutcome outcome) const {
    return !silent && !passes_over(outcome) && !(quiet && is_success(outcome));
  }
  // Whether the printers are given a line of this outcome: one they report, and with
  // --compute as text every line, for each leaves its line on standard output, empty
  // where there is no keyline, so that the line numbers stay aligned.
  bool prints(LineOutcome outcome) const {
    return reports(outcome) || (mode == Mode::compute && format == Format::text);
  }
  // Verifying, and no passed line reported: lines that all pass need only be counted.
  bool counts_passed_lines_only() const { return mode == Mode::verify && !reports(LineOutcome::passed); }
};

}  // namespace keyline_check
