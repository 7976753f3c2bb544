#pragma once
// Reading: a file's bytes cut into blocks of whole lines. Each block is read into a buffer
// the caller gives (the same one again, or the next of a ring); the unfinished line at the
// end of one block starts the next. A line longer than a buffer is measured as it streams
// past and comes as a block of its own, so memory stays the same for any input.
//
// A read error ends the input: the lines read whole before it are given, the part of a
// line the error cut off is not (it is no keyline), and error() tells what happened.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "tools/keyline_check/line.h"

namespace keyline_check {

// The bytes of one block buffer; small in the fuzz build, so that lines cross blocks often.
#ifdef KEYLINE_CHECK_BLOCK_SIZE
inline constexpr std::size_t block_size = KEYLINE_CHECK_BLOCK_SIZE;
#else
inline constexpr std::size_t block_size = std::size_t{512} << 10;
#endif
static_assert(block_size > 2 * kept_prefix_width);

struct Block {
  // Whole lines, each with its newline but the last of the input, which may lack one.
  std::string_view text;
  bool is_long_line = false;  // then text is empty and long_line is the block's one line
  Line long_line{};
  char prefix[kept_prefix_width] = {};  // long_line.text points here
};

class BlockReader {
 public:
  explicit BlockReader(int fd) : fd_(fd) {}

  // The next block, read into `buffer` (block_size bytes, which must stay as they are
  // until the block after it has been read); false at the end of the input.
  bool next(std::span<char> buffer, Block& block);

  int error() const { return error_; }  // errno of a failed read, else 0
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
  int error_ = 0;
  std::uint64_t bytes_read_ = 0;
};

}  // namespace keyline_check
