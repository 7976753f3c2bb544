#include "tools/keyline_check/verdict/block_check.h"

#include <optional>

#include "tools/keyline_check/verdict/line_verdict.h"

namespace keyline_check {
namespace {

// Lines given to the kernel at a time: its outcomes and line ends stay in the cache.
constexpr std::size_t kernel_lines = 1024;
// Bytes asked at a time whether all their lines pass: a stretch with a line that does not
// is then verified line by line, so a failing line costs at most this much twice.
constexpr std::size_t all_pass_stretch = std::size_t{16} << 10;

// A line the kernel settled: it holds keyline characters only, so no NUL and no CR.
constexpr Line settled_line(std::string_view text) { return {text, text.size(), false}; }

inline void report(Printer& printer, const ReportSettings& settings, Tally& tally, std::uint64_t number,
                   const Line& line, const LineVerdict& verdict) {
  tally.count(verdict.outcome);
  if (settings.reports(verdict.outcome)) printer.line(number, line, verdict);
}

// Verifies the lines of `text` from its start, numbered from `number`.
void verify_stretch(const BlockRun& run, std::string_view text, std::uint64_t number, Printer& printer, Tally& tally) {
  keyline::Outcome outcomes[kernel_lines];
  char checks[kernel_lines];
  std::size_t ends[kernel_lines];
  const bool reports_passed = run.settings.reports(LineOutcome::passed);
  while (!text.empty()) {
    const keyline::LinesVerified verified = keyline::verify_lines(run.scheme, text, outcomes, checks, ends, kernel_lines);
    std::uint64_t passed = 0;  // counted here, not in memory line by line
    std::size_t start = 0;
    for (std::size_t i = 0; i < verified.lines; ++i, ++number) {
      const std::string_view line = text.substr(start, ends[i] - start);
      start = next_line_start(text, ends[i]);
      // Passed by the kernel means no NUL, no CR, not blank; the tool's own rule of 16
      // bytes counts trailing spaces as well.
      if (outcomes[i] == keyline::Outcome::passed && line.size() <= keyline::keyline_width) {
        if (reports_passed) printer.line(number, settled_line(line), {LineOutcome::passed, checks[i], line, true});
        ++passed;
      } else {
        // Without the CR of a CR LF the line is another: the kernel's verdict was on it
        // with its CR.
        const Line whole = whole_line(line);
        report(printer, run.settings, tally, number, whole,
               ends_with_cr(line) ? keyline_verdict(run.scheme, whole)
                                  : keyline_verdict(whole, outcomes[i], checks[i]));
      }
    }
    tally.count(LineOutcome::passed, passed);
    text.remove_prefix(verified.bytes);
  }
}

// Computes the check characters of the lines of `text`, numbered from `number`.
void compute_stretch(const BlockRun& run, std::string_view text, std::uint64_t number, Printer& printer,
                     Tally& tally) {
  char checks[kernel_lines];
  std::size_t ends[kernel_lines];
  while (!text.empty()) {
    const keyline::LinesVerified done = keyline::check_characters_of_lines(run.scheme, text, checks, ends, kernel_lines);
    std::size_t start = 0;
    for (std::size_t i = 0; i < done.lines;) {
      // A check character means a data part of keyline characters alone; an empty line
      // has one too, but is blank here. Such lines go to the printer a run at a time.
      std::size_t run_end = i;
      for (std::size_t at = start; run_end < done.lines && checks[run_end] != '\0' && ends[run_end] > at;)
        at = ends[run_end++] + 1;
      if (run_end > i) {
        printer.computed_lines(number + i, {text, start, ends + i, checks + i, run_end - i});
        tally.count(LineOutcome::computed, run_end - i);
        start = next_line_start(text, ends[run_end - 1]);
        i = run_end;
        continue;
      }
      const Line whole = whole_line(text.substr(start, ends[i] - start));
      report(printer, run.settings, tally, number + i, whole, data_part_verdict(run.scheme, whole));
      start = next_line_start(text, ends[i]);
      ++i;
    }
    number += done.lines;
    text.remove_prefix(done.bytes);
  }
}

// The next stretch of `text`: about all_pass_stretch bytes, ending after a newline, or
// all of it.
std::string_view stretch_of(std::string_view text) {
  if (text.size() <= all_pass_stretch) return text;
  const std::size_t whole = whole_lines_size(text.substr(0, all_pass_stretch));
  return whole > 0 ? text.substr(0, whole) : text.substr(0, newline_from(text, all_pass_stretch) + 1);
}

}  // namespace

std::optional<std::uint64_t> lines_if_nothing_to_report(const BlockRun& run, const Block& block) {
  if (block.is_long_line || !run.settings.counts_passed_lines_only()) return std::nullopt;
  const std::optional<std::size_t> lines = keyline::count_lines_if_all_pass(run.scheme, block.text);
  if (!lines) return std::nullopt;
  return *lines;
}

std::uint64_t lines_in(const Block& block) {
  return block.is_long_line ? 1 : keyline::count_lines(block.text);
}

std::uint64_t check_block(const BlockRun& run, const Block& block, std::uint64_t first_line, Printer& printer,
                          Tally& tally, const OutputBuffer& out) {
  if (block.is_long_line) {
    const Line& line = block.long_line;
    report(printer, run.settings, tally, first_line, line,
           run.settings.mode == Mode::compute ? data_part_verdict(run.scheme, line) : keyline_verdict(run.scheme, line));
    return 1;
  }
  const bool counts_passed_only = run.settings.counts_passed_lines_only();
  std::string_view text = block.text;
  std::uint64_t number = first_line;
  while (!text.empty() && !out.failed()) {
    const std::string_view piece = stretch_of(text);
    const std::uint64_t lines_before = tally.lines();
    std::optional<std::size_t> all_passed;
    if (counts_passed_only) all_passed = keyline::count_lines_if_all_pass(run.scheme, piece);
    if (all_passed) tally.count(LineOutcome::passed, *all_passed);
    else if (run.settings.mode == Mode::compute) compute_stretch(run, piece, number, printer, tally);
    else verify_stretch(run, piece, number, printer, tally);
    number += tally.lines() - lines_before;
    text.remove_prefix(piece.size());
  }
  return number - first_line;
}

}  // namespace keyline_check
