#pragma once
// One open file, from its first byte to its counts: by the main thread alone (a small
// file; a large file mapped, in a run of one thread; a pipe until it has proved large, or
// whose reports are wanted as its lines come), or through the block ring by the run's
// workers, which take a regular file's ranges from a map of it, or read them with pread
// where it cannot be mapped, or read on a pipe in turn. Reported in file order either
// way, with the same bytes.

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
