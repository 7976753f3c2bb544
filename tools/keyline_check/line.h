#pragma once
// A line as the batch tool sees it: whole in memory, or (longer than a block) only its
// first bytes kept and the rest measured.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace keyline_check {

struct Line {
  // The line without its newline. A line longer than a block keeps only its first
  // kept_prefix_width bytes here; length always counts every byte.
  std::string_view text;
  std::uint64_t length;
  bool contains_nul;
  bool ends_with_cr;  // the byte before the newline (or before the end of input) is a CR
};

inline constexpr std::size_t kept_prefix_width = 16;

// A line held whole in memory, without its newline.
inline Line whole_line(std::string_view text) {
  return {text, text.size(), !text.empty() && std::memchr(text.data(), '\0', text.size()) != nullptr,
          !text.empty() && text.back() == '\r'};
}

}  // namespace keyline_check
