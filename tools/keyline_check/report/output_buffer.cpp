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
  const StopInterruptible interruptible;  // a writer waiting for a slow reader sees a stop
  bool stopping = false;
  while (error_ == 0) {
    // Checked before every write(2), and so after one that the signal cut short.
    if (!stopping && stop_signal() != 0) {
      stopping = true;
      text = rest_of_record(text);
    }
    if (text.empty()) break;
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
    note_written(text.substr(0, static_cast<std::size_t>(written)));
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  // A record longer than this piece goes on in the next one, which finishes it.
  if (stopping && written_end_ != WrittenEnd::record) fail(EINTR);
}

// What of `text` is still to be written once a stop is asked: up to the end of the record
// the output is in the middle of, if it is.
std::string_view OutputBuffer::rest_of_record(std::string_view text) const {
  if (written_end_ != WrittenEnd::record) return {};
  const std::size_t newline = text.find('\n');
  return newline == std::string_view::npos ? text : text.substr(0, newline + 1);
}

void OutputBuffer::note_written(std::string_view bytes) {
  const std::size_t newline = bytes.rfind('\n');
  if (newline != std::string_view::npos) {
    bytes.remove_prefix(newline + 1);
    written_end_ = WrittenEnd::line_end;
  }
  if (written_end_ == WrittenEnd::line_end && !bytes.empty())
    written_end_ = bytes.front() == '\r' ? WrittenEnd::redrawn_line : WrittenEnd::record;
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
  return !failed();
}

}  // namespace keyline_check
