#pragma once
// Line arithmetic, in one place: where a line ends, where the last whole line of some
// bytes ends, and a line as the tool sees it, whole in memory or (longer than a block)
// only its first bytes kept and the rest measured.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "keyline/keyline.h"

namespace keyline_check {

// A line ends as the keyline library has it (keyline::line_content): with its newline,
// or with a CR and the newline (as lines of a file written on Windows do), or at the end
// of the input, which a CR may stand before as well; the line itself is what comes
// before that end.
struct Line {
  // The line without its end. A line longer than a block keeps only its first
  // kept_prefix_width bytes here; length always counts every byte.
  std::string_view text;
  std::uint64_t length;
  bool contains_nul;
};

inline constexpr std::size_t kept_prefix_width = 16;

// Whether the text holds a NUL; a short one, as a keyline is, a word at a time.
inline bool contains_nul(std::string_view text) {
  constexpr std::uint64_t lows = 0x7F7F7F7F7F7F7F7F;
  const auto has_zero = [](const char* at) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, 8);
    return ~(((word & lows) + lows) | word | lows) != 0;
  };
  const std::size_t n = text.size();
  if (n < 8) return text.find('\0') != std::string_view::npos;
  if (n <= 16) return has_zero(text.data()) || has_zero(text.data() + n - 8);
  return std::memchr(text.data(), '\0', n) != nullptr;
}

// A line held whole in memory, from the text between two newlines.
inline Line whole_line(std::string_view text) {
  text = keyline::line_content(text);
  return {text, text.size(), contains_nul(text)};
}

// The offset of the first newline in text from `from` on, or text.size() if none.
inline std::size_t newline_from(std::string_view text, std::size_t from) {
  const void* newline = std::memchr(text.data() + from, '\n', text.size() - from);
  return newline != nullptr ? static_cast<std::size_t>(static_cast<const char*>(newline) - text.data()) : text.size();
}

// The bytes of text up to and with its last newline; 0 when it has none.
inline std::size_t whole_lines_size(std::string_view text) {
  if (text.empty()) return 0;
  const void* newline = ::memrchr(text.data(), '\n', text.size());
  return newline != nullptr ? static_cast<std::size_t>(static_cast<const char*>(newline) - text.data()) + 1 : 0;
}

}  // namespace keyline_check
