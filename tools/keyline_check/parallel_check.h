#pragma once
// Verification of one large file by worker threads: the main thread reads the file into a
// ring of fixed blocks that end at line ends and numbers their lines; each worker verifies
// a block into the block's own output area; the main thread writes the areas in file order.
// Memory is the ring's, whatever the input.

#include <cstdint>
#include <span>
#include <string_view>

#include "keyline/keyline.h"
#include "tools/keyline_check/output_buffer.h"
#include "tools/keyline_check/progress.h"
#include "tools/keyline_check/report.h"

namespace keyline_check {

// The buffer the serial reading uses, also the first block of the ring.
std::span<char> serial_input_buffer();

// Verifies every line of the open file, in verify mode, and reports them through report
// (which has had begin_file). Small inputs, and the rest of a file from a line longer than
// a block on, are read by one thread. False on a read error, which is reported.
bool verify_file_in_parallel(int fd, std::string_view name, keyline::Scheme scheme, Report& report,
                             const ReportSettings& settings, OutputBuffer& out, OutputBuffer& messages,
                             Progress& progress);

// Reads and reports the rest of the file from a buffer whose first `preloaded` bytes were
// already read, numbering on from first_line; false on a read error.
bool check_lines_serially(int fd, std::span<char> buffer, std::size_t preloaded, std::uint64_t first_line,
                          std::string_view name, bool compute, keyline::Scheme scheme, Report& report,
                          OutputBuffer& messages, Progress& progress, std::uint64_t bytes_before);

}  // namespace keyline_check
