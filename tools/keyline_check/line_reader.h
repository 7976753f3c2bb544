#pragma once
// Splits the bytes of an open file into lines through one fixed buffer, so that memory
// stays the same however large the input and however long a line.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace keyline_check {

struct Line {
  // The line without its newline. A line longer than the buffer keeps only its first
  // kept_prefix_width bytes here; length always counts every byte.
  std::string_view text;
  std::uint64_t length;
  bool contains_nul;
  bool ends_with_cr;  // the byte before the newline (or before the end of input) is a CR
};

inline constexpr std::size_t kept_prefix_width = 16;

// A line held whole in memory, without its newline; may_hold_nul false skips the search.
inline Line whole_line(std::string_view text, bool may_hold_nul) {
  return {text, text.size(), may_hold_nul && std::memchr(text.data(), '\0', text.size()) != nullptr,
          !text.empty() && text.back() == '\r'};
}

class LineReader {
 public:
  // The buffer must outlive the reader; its size is the longest line kept whole. Its first
  // `preloaded` bytes were already read from the file and come first.
  LineReader(int fd, std::span<char> buffer, std::size_t preloaded = 0);

  // The next line; false at the end of the input or on a read error (see error()).
  bool next(Line& line);

  int error() const { return error_; }  // errno of a failed read, else 0
  std::uint64_t bytes_read() const { return bytes_read_; }

 private:
  bool read_more(std::size_t at);  // reads into buffer_[at..]; false at end of input or error
  void note_nul_from(std::size_t from);
  bool long_line(Line& line);

  int fd_;
  std::span<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool nul_in_buffer_ = false;  // some NUL between begin_ and end_: only then is each line searched
  bool at_end_ = false;
  int error_ = 0;
  std::uint64_t bytes_read_ = 0;
  char prefix_[kept_prefix_width] = {};
};

}  // namespace keyline_check
