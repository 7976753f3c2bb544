#pragma once
// A progress line on standard error for large inputs, shown only when standard error is a
// terminal that standard output is not writing to, and rewritten in place.

#include <cstdint>
#include <string_view>

#include "tools/keyline_check/report/output_buffer.h"

namespace keyline_check {

inline constexpr std::uint64_t large_input_bytes = std::uint64_t{64} << 20;  // 64 MiB
inline constexpr std::uint64_t progress_step_bytes = std::uint64_t{16} << 20;

class Progress {
 public:
  // total_bytes is 0 when the size is not known (a pipe).
  Progress(bool shown, std::string_view file_name, std::uint64_t total_bytes, OutputBuffer& messages);

  void update(std::uint64_t bytes_read, std::uint64_t lines) {
    if (shown_ && bytes_read >= next_) draw(bytes_read, lines);
  }
  // Clears the progress line, if one is drawn: at the end of a file, and before any message
  // goes to standard error; the next update draws it again.
  void clear();

 private:
  void draw(std::uint64_t bytes_read, std::uint64_t lines);

  bool shown_;
  bool drawn_ = false;
  std::string_view file_name_;
  std::uint64_t total_;
  std::uint64_t next_;
  OutputBuffer& messages_;
};

// Whether progress may be drawn at all in this run.
bool progress_wanted();

}  // namespace keyline_check
