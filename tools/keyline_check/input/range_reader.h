#pragma once
// Reading a regular file from many threads at once: the file is cut into ranges of bytes,
// and a range's block is the whole lines that start in it, read with pread on their own,
// in any order. Reading is then no longer one thread's work. A range whose lines cannot be
// cut this way (its last line runs on past what its buffer holds, a read fails, or the file
// has shrunk) says so, and the file is read on from there in order, as a pipe is.

#include <cstdint>
#include <span>
#include <string_view>

#include "tools/keyline_check/input/block_reader.h"

namespace keyline_check {

// The bytes a range's last line may run on past the range and still be cut here, and
// the part of them read with the range itself.
inline constexpr std::size_t range_margin = block_size / 8;
inline constexpr std::size_t near_margin = range_margin < 8192 ? range_margin / 2 : 4096;
// The most bytes of one range: with the byte before it and the margin, it fits a block buffer.
inline constexpr std::size_t largest_range = block_size - range_margin - 1;

// Where the ranges of one input lie: from offset `start` of a file of `file_size` bytes,
// `range_size` bytes each (at most largest_range).
struct Ranges {
  int fd;
  std::uint64_t start;
  std::uint64_t file_size;
  std::uint64_t range_size;

  std::uint64_t count() const { return (file_size - start + range_size - 1) / range_size; }
};

// The whole lines that start in range `index`, each with its newline, read into `buffer`
// (block_size bytes); not whole where they cannot be cut from it.
Stretch read_range(const Ranges& ranges, std::uint64_t index, std::span<char> buffer);
// The same, seen in `input`, the input's bytes from ranges.start on (a map of the file).
Stretch map_range(const Ranges& ranges, std::uint64_t index, std::string_view input);

}  // namespace keyline_check
