#include "tools/keyline_check/input/block_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/keyline_check/signals/stop_signals.h"

namespace keyline_check {

std::size_t BlockReader::fill(std::span<char> buffer, std::size_t held, std::size_t search_from) {
  while (!at_end_ && held < buffer.size()) {
    const ssize_t count = read_unless_stopped(fd_, buffer.data() + held, buffer.size() - held);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      if (count < 0) error_ = errno;
      at_end_ = true;
      break;
    }
    held += static_cast<std::size_t>(count);
    bytes_read_ += static_cast<std::uint64_t>(count);
    // A pipe gives what it has: the lines it completed are taken on at once.
    if (newline_from({buffer.data(), held}, search_from) < held) break;
    search_from = held;
  }
  return held;
}

bool BlockReader::line_cut_off() {
  if (error_ != 0) return true;
  if (shrank()) cut_short_ = true;
  return cut_short_;
}

bool BlockReader::next(std::span<char> buffer, Block& block) {
  block.is_long_line = false;
  // The carried bytes may stand in this very buffer (a reader with one buffer).
  if (carried_size_ > 0) std::memmove(buffer.data(), carried_, carried_size_);
  std::size_t held = carried_size_;
  carried_size_ = 0;
  held = fill(buffer, held, held);
  const std::size_t size = whole_lines_size({buffer.data(), held});
  if (size == 0) {
    if (held == buffer.size()) return long_line(buffer, block);
    // The end of the input: a last line without a newline is a line, unless a read error
    // or the file's shrinking cut it off.
    if (held == 0 || line_cut_off()) return false;
    block.text = {buffer.data(), held};
    return true;
  }
  block.text = {buffer.data(), size};
  if (size < held && at_end_ && !line_cut_off()) {
    block.text = {buffer.data(), held};  // the last line, without a newline
  } else {
    carried_ = buffer.data() + size;
    carried_size_ = at_end_ ? 0 : held - size;  // a line cut off at the end is dropped
  }
  return true;
}

// The buffer holds the first block_size bytes of a line: keep its first bytes aside and
// measure the rest as it streams past.
bool BlockReader::long_line(std::span<char> buffer, Block& block) {
  Line& line = block.long_line;
  std::memcpy(block.prefix, buffer.data(), kept_prefix_width);
  line.text = {block.prefix, kept_prefix_width};
  line.length = buffer.size();
  line.contains_nul = contains_nul({buffer.data(), buffer.size()});
  char last = buffer[buffer.size() - 1];
  for (;;) {
    const std::size_t held = fill(buffer, 0, 0);
    const std::size_t length = newline_from({buffer.data(), held}, 0);
    line.length += length;
    line.contains_nul = line.contains_nul || contains_nul({buffer.data(), length});
    if (length > 0) last = buffer[length - 1];
    if (length < held) {
      carried_ = buffer.data() + length + 1;
      carried_size_ = held - length - 1;
      break;
    }
    if (at_end_) {
      if (line_cut_off()) return false;  // no verdict
      break;
    }
  }
  if (last == '\r') --line.length;  // the CR of a CR LF is the line's end, not the line
  block.is_long_line = true;
  block.text = {};
  return true;
}

}  // namespace keyline_check
