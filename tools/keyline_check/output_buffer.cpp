/*
 * Turns numbers into digits and drains the buffer to its descriptor; flush() and pieces too large
 * to hold share one write loop, which the first error ends for good.
 */
#include "tools/keyline_check/output_buffer.h"

#include <unistd.h>

#include <cerrno>

namespace keyline_check {

void OutputBuffer::put_number(std::uint64_t number) {
  // The largest 64-bit value has 20 digits.
  char digits[20];
  std::size_t count = 0;
  do {
    // Filled from the end: 407 stores '7', '0', '4' in digits[19], [18], [17].
    digits[sizeof digits - 1 - count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  put(std::string_view(digits + sizeof digits - count, count));
}

void OutputBuffer::write_through(std::string_view text) {
  while (!text.empty() && error_ == 0) {
    const ssize_t written = ::write(fd_, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      error_ = errno;
      return;
    }
    // write(2) may take only part; the rest goes round again.
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

bool OutputBuffer::flush() {
  write_through({buffer_.data(), used_});
  // Emptied even after a failure, so later puts still find room.
  used_ = 0;
  return error_ == 0;
}

}  // namespace keyline_check
