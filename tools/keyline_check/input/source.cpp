#include "tools/keyline_check/input/source.h"

namespace keyline_check {
void PipeSource::take(std::uint64_t sequence, std::span<char> buffer, Stretch& stretch) {
  std::unique_lock lock(mutex_);
  turn_.wait(lock, [&] { return next_ == sequence; });
  stretch = Stretch{};
  const bool paused = pause_after_ != 0 && reader_.bytes_read() >= pause_after_;
  stretch.last = paused || !reader_.next(buffer.first(block_bytes_), stretch.block);
  stretch.bytes_after = bytes_before_ + reader_.bytes_read();
  ++next_;
  lock.unlock();
  turn_.notify_all();
}

void RangeSource::take(std::uint64_t sequence, std::span<char> buffer, Stretch& stretch) {
  stretch = read_range(ranges_, sequence, buffer);
}

// A range is read from the byte before it, so the page that holds the byte before the
// next range stays: read again once let go, it would bring back with it as much of the
// file as the kernel maps at a fault, and the pages let go would never leave.
void MappedSource::written_up_to(std::uint64_t end) {
  const std::uint64_t boundary = (end - ranges_.start) / ranges_.range_size * ranges_.range_size;
  if (boundary > 0) map_.let_go(boundary - 1, let_go_);
}

void MappedSource::take(std::uint64_t sequence, std::span<char>, Stretch& stretch) {
  stretch = map_range(ranges_, sequence, map_.bytes());
}

}  // namespace keyline_check
