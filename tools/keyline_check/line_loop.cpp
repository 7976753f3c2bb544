#include "tools/keyline_check/line_loop.h"

#include <cstring>
#include <optional>

#include "tools/keyline_check/line_check.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace keyline_check {
namespace {

// Lines given to the kernel at a time: its outcomes and line ends stay in the cache.
constexpr std::size_t kernel_lines = 1024;

// Whether the lines are all no longer than the field, from their ends: no end stands
// more than the field and a newline after the one before it. Two ends at a time where
// SSE2 is there (every x86-64).
bool all_fit(const std::size_t* ends, std::size_t count) {
  constexpr std::size_t farthest = keyline::keyline_width + 1;
  if (ends[0] > keyline::keyline_width) return false;
  std::size_t i = 1;
#if defined(__SSE2__)
  static_assert(sizeof(std::size_t) == 8);
  // A gap beyond the farthest leaves gap - (farthest + 1) without its sign bit.
  const __m128i nearest_too_far = _mm_set1_epi64x(static_cast<long long>(farthest + 1));
  __m128i too_far = _mm_setzero_si128();
  for (; i + 2 <= count; i += 2) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ends + i));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ends + i - 1));
    too_far = _mm_or_si128(too_far, _mm_andnot_si128(_mm_sub_epi64(_mm_sub_epi64(here, before), nearest_too_far),
                                                     _mm_set1_epi64x(-1)));
  }
  if ((_mm_movemask_pd(_mm_castsi128_pd(too_far)) & 3) != 0) return false;
#endif
  for (; i < count; ++i)
    if (ends[i] - ends[i - 1] > farthest) return false;
  return true;
}

// Whether every line passed and fits the field (the tool's rule of 16 bytes counts
// trailing spaces as well). Most often all of them do, and then they need nothing more
// than their count: this asks it of the whole lot at once, without a branch a line.
bool all_passed_and_fit(const keyline::Outcome* outcomes, const std::size_t* ends, std::size_t count) {
  static_assert(sizeof(keyline::Outcome) == 1);
  static_assert(static_cast<unsigned>(keyline::Outcome::passed) == 0);
  if (count == 0) return true;
  std::uint64_t any_other = 0;  // eight outcomes at a time
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, outcomes + i, 8);
    any_other |= eight;
  }
  for (; i < count; ++i) any_other |= static_cast<std::uint64_t>(outcomes[i]);
  return any_other == 0 && all_fit(ends, count);
}

}  // namespace

std::optional<std::uint64_t> lines_if_all_pass(keyline::Scheme scheme, const Block& block) {
  if (block.is_long_line) return std::nullopt;
  keyline::Outcome outcomes[kernel_lines];
  std::size_t ends[kernel_lines];
  std::string_view rest = block.text;
  std::uint64_t lines = 0;
  while (!rest.empty()) {
    const keyline::LinesVerified verified = keyline::verify_lines(scheme, rest, outcomes, ends, kernel_lines);
    if (!all_passed_and_fit(outcomes, ends, verified.lines)) return std::nullopt;
    lines += verified.lines;
    rest.remove_prefix(verified.bytes);
  }
  return lines;
}

namespace {

LinesDone verify_lines(const FileRun& run, std::string_view text, std::size_t from, std::uint64_t first_line,
                       Report& report) {
  keyline::Outcome outcomes[kernel_lines];
  std::size_t ends[kernel_lines];
  std::size_t offset = from;
  std::uint64_t number = first_line;
  while (offset < text.size() && report.has_room() && !report.output_failed()) {
    const std::string_view rest = text.substr(offset);
    const keyline::LinesVerified verified = keyline::verify_lines(run.scheme, rest, outcomes, ends, kernel_lines);
    const bool records_passed = report.records_passed_lines();
    if (!records_passed && all_passed_and_fit(outcomes, ends, verified.lines)) {
      report.count_passed(verified.lines);
      number += verified.lines;
      offset += verified.bytes;
      continue;
    }
    std::uint64_t passed = 0;  // counted here, not in memory line by line
    std::size_t start = 0;
    for (std::size_t i = 0; i < verified.lines; ++i) {
      const std::size_t length = ends[i] - start;
      // Passed by the kernel means no NUL, no CR, not blank; the tool's own rule of 16
      // bytes counts trailing spaces as well.
      if (outcomes[i] == keyline::Outcome::passed && length <= keyline::keyline_width && !records_passed) {
        ++passed;
      } else {
        const std::string_view line = rest.substr(start, length);
        if (outcomes[i] == keyline::Outcome::passed && length <= keyline::keyline_width) {
          report.passed_line(run.name, number, line);
        } else {
          const Line whole = whole_line(line);
          report.line(run.name, number, whole, verify_line(run.scheme, whole));
        }
        if (!report.has_room()) {
          report.count_passed(passed);
          ++number;
          start = ends[i] + 1;
          return {offset + (start < rest.size() ? start : rest.size()), number - first_line};
        }
      }
      ++number;
      start = ends[i] + 1;
    }
    report.count_passed(passed);
    offset += verified.bytes;
  }
  return {offset, number - first_line};
}

LinesDone compute_lines(const FileRun& run, std::string_view text, std::size_t from, std::uint64_t first_line,
                        Report& report) {
  std::size_t offset = from;
  std::uint64_t number = first_line;
  while (offset < text.size() && report.has_room() && !report.output_failed()) {
    const void* newline = std::memchr(text.data() + offset, '\n', text.size() - offset);
    const std::size_t end =
        newline != nullptr ? static_cast<std::size_t>(static_cast<const char*>(newline) - text.data()) : text.size();
    const Line line = whole_line(text.substr(offset, end - offset));
    report.line(run.name, number++, line, compute_line(run.scheme, line));
    offset = newline != nullptr ? end + 1 : end;
  }
  return {offset, number - first_line};
}

}  // namespace

LinesDone check_lines(const FileRun& run, const Block& block, std::size_t from, std::uint64_t first_line,
                      Report& report) {
  if (block.is_long_line) {
    if (from > 0 || !report.has_room()) return {from, 0};
    const Line& line = block.long_line;
    report.line(run.name, first_line, line,
                run.mode == Mode::compute ? compute_line(run.scheme, line) : verify_line(run.scheme, line));
    return {1, 1};
  }
  return run.mode == Mode::compute ? compute_lines(run, block.text, from, first_line, report)
                                   : verify_lines(run, block.text, from, first_line, report);
}

}  // namespace keyline_check
