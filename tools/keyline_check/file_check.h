#pragma once
// One open file, from its first byte to its counts, through the block ring: a regular
// file in ranges of a map of it (or, where it cannot be mapped, ranges read with pread),
// a pipe or a small file read in order. The main thread runs the ring alone, or the
// run's workers do (a large file; a pipe once it has proved large, unless its reports
// are wanted as its lines come). Reported in file order either way, with the same bytes.

#include <cstddef>
#include <string_view>

#include "tools/keyline_check/input/block_reader.h"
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

}  // namespace keyline_check
