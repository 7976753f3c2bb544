#pragma once
// The run's counts in words, as the text report ends on standard error.

#include "tools/keyline_check/report/output_buffer.h"
#include "tools/keyline_check/verdict/settings.h"
#include "tools/keyline_check/verdict/tally.h"

namespace keyline_check {

// "12 lines: 10 passed, 1 invalid-check-digit; 1 blank line", without a newline: every
// line, then the count of each outcome that occurred, then the blank lines that the
// settings pass over, which have no outcome.
void put_summary(OutputBuffer& to, const Tally& tally, const ReportSettings& settings);

}  // namespace keyline_check
