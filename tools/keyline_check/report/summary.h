#pragma once
// The run's counts in words, as the text report ends on standard error.

#include "tools/keyline_check/report/output_buffer.h"
#include "tools/keyline_check/verdict/tally.h"

namespace keyline_check {

// "12 lines: 10 passed, 2 invalid-check-digit", without a newline.
void put_summary(OutputBuffer& to, const Tally& tally);

}  // namespace keyline_check
