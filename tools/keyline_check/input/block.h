#pragma once
// A block: whole lines of the input, as a source hands them on, or one line longer than a
// block buffer, of which only the first bytes are kept.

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

}  // namespace keyline_check
