#include "tools/keyline_check/report/output_buffer.h"

#include <unistd.h>

#include <cerrno>

namespace keyline_check {

char* put_decimal(char* to, std::uint64_t number) {
  char digits[20];
  std::size_t count = 0;
  do {
    digits[sizeof digits - 1 - count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  std::memcpy(to, digits + sizeof digits - count, count);
  return to + count;
}

void OutputBuffer::write_through(std::string_view text) {
  while (!text.empty() && error_ == 0) {
    const ssize_t written = ::write(fd_, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      error_ = errno;
      return;
    }
    // A write that takes nothing would be tried again for ever: the device is full, as
    // other tools take it.
    if (written == 0) {
      error_ = ENOSPC;
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

void OutputBuffer::put_in_pieces(std::string_view text) {
  while (!text.empty() && error_ == 0) {
    if (used_ == buffer_.size()) flush();
    const std::size_t piece = text.size() < buffer_.size() - used_ ? text.size() : buffer_.size() - used_;
    std::memcpy(buffer_.data() + used_, text.data(), piece);
    used_ += piece;
    text.remove_prefix(piece);
  }
}

bool OutputBuffer::flush() {
  if (error_ != 0) {
    used_ = 0;
    return false;
  }
  if (fd_ < 0) {
    if (overflow_ != nullptr) overflow_->make_room(*this);
    else fail(ENOBUFS);  // a buffer that only gathers was given more than it holds
    return error_ == 0;
  }
  write_through({buffer_.data(), used_});
  used_ = 0;
  return error_ == 0;
}

}  // namespace keyline_check
