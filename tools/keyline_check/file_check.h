#pragma once
// One open file, from its first byte to its counts: by the main thread alone (a small
// file; a pipe until it has proved large, or whose reports are wanted as its lines come;
// any input in a run of one thread, a large file then counted from a map where only lines
// that fail are reported), or through the block ring by the run's workers, which read a
// regular file themselves range by range. Reported in file order either way, with the
// same bytes.

#include <cstddef>
#include <string_view>

#include "tools/keyline_check/input/block_reader.h"
#include "tools/keyline_check/report/printer.h"
#include "tools/keyline_check/run.h"

namespace keyline_check {

enum class FileEnd {
  read_whole,
  trouble,       // a read error, or a file cut short while it was read: named already
  output_error,  // left to the caller, which stops
};

FileEnd check_file(Run& run, int fd, std::string_view name);

// Input the main thread checks alone, for it does so sooner than it could start the
// workers on it: a regular file of at most this much, or a pipe until it has given this.
inline constexpr std::uint64_t alone_bytes = 4 * block_size;

// How much of a block buffer a block of the ring takes: all of it when few lines are
// reported, less when every line's report is several times the line (the longer the
// file's name, the more), so that a block's reports most often fit its desk's output
// area and its worker need not wait for its turn to write them.
std::size_t input_size_for(const ReportSettings& settings, std::string_view name);

}  // namespace keyline_check
