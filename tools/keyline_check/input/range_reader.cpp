#include "tools/keyline_check/input/range_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

namespace keyline_check {

namespace {

// Reads from `offset` until `want` bytes, the end of the file or an error; the bytes read,
// or -1 with errno set.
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

// The lines that start in range `index`, from bytes that fetch(from, want) holds: the
// first `want` bytes from offset `from`, the byte before the range (fewer at the end of
// the file), or none after a read error. A range's last line mostly ends a few bytes past the range: that
// much is fetched first, and the rest of the margin only for a longer line.
template <class Fetch>
Stretch cut_range(const Ranges& ranges, std::uint64_t index, Fetch fetch) {
  const std::uint64_t input_start = ranges.start;
  const std::uint64_t begin = input_start + index * ranges.range_size;
  const std::uint64_t end = begin + ranges.range_size < ranges.file_size ? begin + ranges.range_size : ranges.file_size;
  Stretch range;
  range.whole = false;
  range.start = range.end = begin;
  // The byte before the range tells whether a line starts at its first byte.
  const std::uint64_t from = begin == input_start ? begin : begin - 1;
  const std::uint64_t there = ranges.file_size - from;
  std::uint64_t want = end - from + near_margin;
  std::optional<std::string_view> held = fetch(from, want);
  if (!held) {
    range.error = errno;
    return range;
  }
  // A file that has shrunk since it was measured is read on in order from here, which
  // ends where the file now ends, rather than leave a gap where the ranges ran short.
  if (held->size() < (want < there ? want : there)) return range;
  // From here the bytes hold the whole range, and the byte before it.
  const auto range_end = static_cast<std::size_t>(end - from);

  // The first line that starts in the range starts after the first newline from the byte
  // before it; with none up to the range's last byte, no line starts in the range.
  std::size_t first = 0;
  if (begin > input_start) {
    const std::size_t newline = newline_from(held->substr(0, range_end), 0);
    first = newline < range_end ? newline + 1 : range_end;
  }
  range.start = from + first;
  if (range.start >= end) {
    range.end = range.start;
    range.whole = true;
    return range;
  }
  // The last line that starts in the range ends at the first newline from its last byte.
  std::size_t newline = newline_from(*held, range_end - 1);
  if (newline == held->size() && held->size() == want) {
    want = end - from + range_margin;
    held = fetch(from, want);
    if (!held) {
      range.error = errno;
      return range;
    }
    if (held->size() < (want < there ? want : there)) return range;
    newline = newline_from(*held, newline);
  }
  std::size_t after = 0;
  if (newline < held->size()) {
    after = newline + 1;
  } else if (held->size() < want) {
    after = held->size();  // the end of the file: its last line has no newline
  } else {
    return range;  // a line longer than the margin: read on in order
  }
  range.block.text = held->substr(first, after - first);
  range.end = from + after;
  range.whole = true;
  return range;
}

// With how far into the input it reaches, for the progress line.
Stretch with_bytes_after(const Ranges& ranges, Stretch stretch) {
  stretch.bytes_after = stretch.end - ranges.start;
  return stretch;
}

}  // namespace

Stretch read_range(const Ranges& ranges, std::uint64_t index, std::span<char> buffer) {
  std::size_t got = 0;
  const auto fetch = [&](std::uint64_t from, std::uint64_t want) -> std::optional<std::string_view> {
    const long count = read_at(ranges.fd, buffer.data() + got, want - got, from + got);
    if (count < 0) return std::nullopt;
    got += static_cast<std::size_t>(count);
    return std::string_view(buffer.data(), got);
  };
  return with_bytes_after(ranges, cut_range(ranges, index, fetch));
}

Stretch map_range(const Ranges& ranges, std::uint64_t index, std::string_view input) {
  const auto fetch = [&](std::uint64_t from, std::uint64_t want) -> std::optional<std::string_view> {
    return input.substr(from - ranges.start, want);
  };
  return with_bytes_after(ranges, cut_range(ranges, index, fetch));
}

}  // namespace keyline_check
