#include "tools/keyline_check/range_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace keyline_check {
namespace {

// Reads until `want` bytes, the end of the file or an error; the bytes read, or -1.
long read_at(int fd, char* into, std::size_t want, std::uint64_t offset) {
  std::size_t got = 0;
  while (got < want) {
    const ssize_t count = ::pread(fd, into + got, want - got, static_cast<off_t>(offset + got));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return -1;
    if (count == 0) break;
    got += static_cast<std::size_t>(count);
  }
  return static_cast<long>(got);
}

}  // namespace

RangeBlock read_range(const Ranges& ranges, std::uint64_t index, std::span<char> buffer) {
  const std::uint64_t input_start = ranges.start;
  const std::uint64_t begin = input_start + index * ranges.range_size;
  const std::uint64_t end = begin + ranges.range_size < ranges.file_size ? begin + ranges.range_size : ranges.file_size;
  RangeBlock range;
  range.start = range.end = begin;
  // The byte before the range tells whether a line starts at its first byte.
  const std::uint64_t from = begin == input_start ? begin : begin - 1;
  // A range's last line mostly ends a few bytes past the range: that much is read with
  // it, and the rest of the margin only for a longer line.
  std::uint64_t want = end - from + near_margin;
  const std::uint64_t there = ranges.file_size - from;
  const long got = read_at(ranges.fd, buffer.data(), want, from);
  if (got < 0) {
    range.error = errno;
    return range;
  }
  // A file that has shrunk since it was measured is read on in order from here, which
  // ends where the file now ends, rather than leave a gap where the ranges ran short.
  if (static_cast<std::uint64_t>(got) < (want < there ? want : there)) return range;
  // From here the buffer holds the whole range, and the byte before it.
  const char* bytes = buffer.data();
  auto held = static_cast<std::size_t>(got);
  const auto range_end = static_cast<std::size_t>(end - from);

  // The first line that starts in the range starts after the first newline from the byte
  // before it; with none up to the range's last byte, no line starts in the range.
  std::size_t first = 0;
  if (begin > input_start) {
    const void* newline = std::memchr(bytes, '\n', range_end);
    first = newline != nullptr ? static_cast<std::size_t>(static_cast<const char*>(newline) - bytes) + 1 : range_end;
  }
  range.start = from + first;
  if (range.start >= end) {
    range.end = range.start;
    range.cut = true;
    return range;
  }
  // The last line that starts in the range ends at the first newline from its last byte.
  const void* newline = std::memchr(bytes + range_end - 1, '\n', held - (range_end - 1));
  if (newline == nullptr && held == want) {
    const std::size_t searched = held;
    const std::uint64_t more = range_margin - near_margin;
    const long extra = read_at(ranges.fd, buffer.data() + held, more, from + held);
    if (extra < 0) {
      range.error = errno;
      return range;
    }
    if (static_cast<std::uint64_t>(extra) < (more < there - held ? more : there - held)) return range;
    held += static_cast<std::size_t>(extra);
    want += more;
    newline = std::memchr(bytes + searched, '\n', held - searched);
  }
  std::size_t after = 0;
  if (newline != nullptr) {
    after = static_cast<std::size_t>(static_cast<const char*>(newline) - bytes) + 1;
  } else if (held < want) {
    after = held;  // the end of the file: its last line has no newline
  } else {
    return range;  // a line longer than the margin: read on in order
  }
  range.block.text = {bytes + first, after - first};
  range.end = from + after;
  range.cut = true;
  return range;
}

}  // namespace keyline_check
