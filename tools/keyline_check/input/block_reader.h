#pragma once
// Reading: a file's bytes cut into blocks of whole lines. Each block is read into a buffer
// the caller gives (the same one again, or the next of a ring); the unfinished line at the
// end of one block starts the next. A line longer than a buffer is measured as it streams
// past and comes as a block of its own, so memory stays the same for any input.
//
// A read error ends the input: the lines read whole before it are given, the part of a
// line the error cut off is not (it is no keyline), and error() tells what happened. So
// does an end that comes before the size a regular file had when it was opened: the file
// was cut short while it was read (shrank()), and a line it cut has no verdict
// (cut_short()).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "tools/keyline_check/input/block.h"

namespace keyline_check {

// The bytes of one block buffer; small in the fuzz build, so that lines cross blocks often.
#ifdef KEYLINE_CHECK_BLOCK_SIZE
inline constexpr std::size_t block_size = KEYLINE_CHECK_BLOCK_SIZE;
#else
inline constexpr std::size_t block_size = std::size_t{512} << 10;
#endif
static_assert(block_size > 2 * kept_prefix_width);

class BlockReader {
 public:
  // expected_bytes: how many bytes the input held when it was measured (a regular file),
  // or 0 when that is not known.
  explicit BlockReader(int fd, std::uint64_t expected_bytes = 0) : fd_(fd), expected_(expected_bytes) {}

  // The next block, read into `buffer` (at most block_size bytes, which must stay as they
  // are until the block after it has been read, and no fewer than the buffer before it);
  // false at the end of the input.
  bool next(std::span<char> buffer, Block& block);

  int error() const { return error_; }  // errno of a failed read, else 0
  // Whether the input ended before the size it was measured at; and whether it did so in
  // the middle of a line, which is then given no verdict.
  bool shrank() const { return at_end_ && expected_ != 0 && bytes_read_ < expected_; }
  bool cut_short() const { return cut_short_; }
  // Whether the input is used up: the next call gives no block.
  bool at_end() const { return at_end_ && carried_size_ == 0; }
  std::uint64_t bytes_read() const { return bytes_read_; }

 private:
  // Reads on behind `held` bytes until a newline comes, the buffer is full or the input
  // ends; the bytes now held.
  std::size_t fill(std::span<char> buffer, std::size_t held, std::size_t search_from);
  bool long_line(std::span<char> buffer, Block& block);

  int fd_;
  const char* carried_ = nullptr;  // the unfinished line after the last block, in its buffer
  std::size_t carried_size_ = 0;
  bool at_end_ = false;
  // Whether the end of the input cut the line being read: a read error, or a file that
  // ended before its measured size.
  bool line_cut_off();

  int error_ = 0;
  std::uint64_t expected_;
  bool cut_short_ = false;
  std::uint64_t bytes_read_ = 0;
};

}  // namespace keyline_check
