/*
 * Cuts the bytes of a descriptor into lines inside one buffer that the caller owns. Between begin_
 * and end_ lie the bytes read but not yet handed out: next() takes lines from the front, and when
 * no newline is left it moves the rest to the start and reads behind it. A line that fills the
 * buffer goes to long_line(). The text of a line points into the buffer or into prefix_, so it
 * holds only until the following call of next().
 */
#include "tools/keyline_check/line_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace keyline_check {
namespace {

bool has_nul(const char* bytes, std::size_t count) {
  return count > 0 && std::memchr(bytes, '\0', count) != nullptr;
}

}  // namespace

LineReader::LineReader(int fd, std::span<char> buffer, std::size_t preloaded)
    : fd_(fd), buffer_(buffer), end_(preloaded) {
  note_nul_from(0);
}

bool LineReader::read_more(std::size_t at) {
  if (at_end_) return false;
  for (;;) {
    const ssize_t count = ::read(fd_, buffer_.data() + at, buffer_.size() - at);
    if (count > 0) {
      end_ = at + static_cast<std::size_t>(count);
      bytes_read_ += static_cast<std::uint64_t>(count);
      return true;
    }
    if (count < 0 && errno == EINTR) continue;
    // An error ends the input like an end of file: bytes already held still come out as a last
    // line, and error() tells the two apart.
    if (count < 0) error_ = errno;
    at_end_ = true;
    end_ = at;
    return false;
  }
}

void LineReader::note_nul_from(std::size_t from) {
  nul_in_buffer_ = nul_in_buffer_ || has_nul(buffer_.data() + from, end_ - from);
}

bool LineReader::next(Line& line) {
  for (;;) {
    const char* start = buffer_.data() + begin_;
    const std::size_t available = end_ - begin_;
    const void* newline = available > 0 ? std::memchr(start, '\n', available) : nullptr;
    if (newline != nullptr || (at_end_ && available > 0)) {
      const std::size_t length = newline != nullptr
                                     ? static_cast<std::size_t>(static_cast<const char*>(newline) - start)
                                     : available;
      line.text = {start, length};
      line.length = length;
      // The flag covers the whole buffer, so a line is searched only when some NUL is there.
      line.contains_nul = nul_in_buffer_ && has_nul(start, length);
      line.ends_with_cr = length > 0 && start[length - 1] == '\r';
      begin_ += newline != nullptr ? length + 1 : length;
      return true;
    }
    if (at_end_) return false;
    // With the buffer full there is no room to read into: a read of zero bytes would return 0 and
    // pass for the end of input.
    if (available == buffer_.size()) return long_line(line);
    // Keep the unfinished line at the front and fill the rest of the buffer behind it.
    std::memmove(buffer_.data(), start, available);
    begin_ = 0;
    end_ = available;
    nul_in_buffer_ = has_nul(buffer_.data(), available);
    if (read_more(available)) note_nul_from(available);
  }
}

// A line that fills the whole buffer: its first bytes are kept aside and the rest is
// only measured as it streams past.
bool LineReader::long_line(Line& line) {
  // Copied before the refills below overwrite it; the buffer must hold at least kept_prefix_width
  // bytes.
  std::memcpy(prefix_, buffer_.data(), kept_prefix_width);
  line.text = {prefix_, kept_prefix_width};
  line.length = buffer_.size();
  line.contains_nul = has_nul(buffer_.data(), buffer_.size());
  char last = buffer_[buffer_.size() - 1];
  begin_ = end_ = 0;
  nul_in_buffer_ = false;
  while (read_more(0)) {
    const void* newline = std::memchr(buffer_.data(), '\n', end_);
    const std::size_t length = newline != nullptr
                                   ? static_cast<std::size_t>(static_cast<const char*>(newline) - buffer_.data())
                                   : end_;
    line.length += length;
    line.contains_nul = line.contains_nul || has_nul(buffer_.data(), length);
    // Kept across refills: when the newline is the first byte of a refill, the CR before it was
    // the last byte of the previous one.
    if (length > 0) last = buffer_[length - 1];
    if (newline != nullptr) {
      begin_ = length + 1;
      note_nul_from(begin_);
      break;
    }
    begin_ = end_ = 0;
  }
  line.ends_with_cr = last == '\r';
  return true;
}

}  // namespace keyline_check
