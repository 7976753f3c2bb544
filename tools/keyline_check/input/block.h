#pragma once
// A block: whole lines of the input, as a source hands them on, or one line longer than a
// block buffer, of which only the first bytes are kept; and a stretch, a block with where
// it lies in the input.

#include <cstdint>
#include <string_view>

#include "tools/keyline_check/input/lines.h"

namespace keyline_check {

struct Block {
  // Whole lines, each with its newline but the last of the input, which may lack one.
  std::string_view text;
  bool is_long_line = false;  // then text is empty and long_line is the block's one line
  Line long_line{};
  char prefix[kept_prefix_width] = {};  // long_line.text points here
};

struct Stretch {
  Block block;
  std::uint64_t start = 0;        // the file offset of its first line (ranges)
  std::uint64_t end = 0;          // the file offset just after it (ranges)
  std::uint64_t bytes_after = 0;  // of the input, up to its end
  bool whole = true;              // false: it could not be cut here; the input is read on in order from `start`
  bool last = false;              // the input ended before it: it holds nothing
  int error = 0;                  // errno of a failed read, named even if reading on succeeds
};

}  // namespace keyline_check
