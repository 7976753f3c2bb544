#pragma once
// Verifying: the one loop that takes the lines of a block to their reports, run by the
// main thread when it works alone and by each worker on its own blocks. Verification goes
// through the keyline library's batch kernel; only the lines it does not pass are looked
// at one by one, for the tool's own kinds of line and the check character to show.

#include <cstdint>
#include <optional>
#include <string_view>

#include "keyline/keyline.h"
#include "tools/keyline_check/block_reader.h"
#include "tools/keyline_check/report.h"

namespace keyline_check {

// What every block of one file is checked with.
struct FileRun {
  keyline::Scheme scheme;
  Mode mode;
  std::string_view name;
};

// How far a block's lines were reported.
struct LinesDone {
  std::size_t bytes;
  std::uint64_t lines;
};

// The number of the block's lines when every one of them passes and fits the field, so
// that a run which reports no passed line has nothing more to do with the block; none as
// soon as a line does not. Needs no line numbers.
std::optional<std::uint64_t> lines_if_all_pass(keyline::Scheme scheme, const Block& block);

// Reports the lines of block.text from byte `from` on, numbered from first_line, until the
// block ends, a report that only gathers has no room for another record, or the output
// has failed. A long-line block is its one line.
LinesDone check_lines(const FileRun& run, const Block& block, std::size_t from, std::uint64_t first_line,
                      Report& report);

}  // namespace keyline_check
