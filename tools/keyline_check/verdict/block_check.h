#pragma once
// The verdicts on a block's lines, through the keyline library's batch kernel: it gives
// each line's outcome and computed check character at once, so only the lines it does not
// settle (those the tool's own rules may refuse) are looked at one by one, and no line is
// verified twice. Where no passed line is reported, stretches of lines that all pass are
// only counted.

#include <cstdint>

#include "keyline/keyline.h"
#include "tools/keyline_check/input/block.h"
#include "tools/keyline_check/report/printer.h"
#include "tools/keyline_check/verdict/tally.h"

namespace keyline_check {

// What every block of a run is checked with.
struct BlockRun {
  keyline::Scheme scheme;
  ReportSettings settings;
};

// The lines of the block when every one passes and the run reports no passed line: then
// nothing more is to be done with it than count them. Empty otherwise.
std::optional<std::uint64_t> lines_if_nothing_to_report(const BlockRun& run, const Block& block);

// The block's line count.
std::uint64_t lines_in(const Block& block);

// Counts every line of the block into the tally and reports those the settings report,
// numbered from first_line; stops early once the output has failed. Gives the lines.
std::uint64_t check_block(const BlockRun& run, const Block& block, std::uint64_t first_line, Printer& printer,
                          Tally& tally, const OutputBuffer& out);

}  // namespace keyline_check
