#pragma once
// The report of each line, as text for people or JSON Lines for programs, and the counts
// per outcome for the summary.

#include <array>
#include <cstdint>
#include <string_view>

#include "tools/keyline_check/line_check.h"
#include "tools/keyline_check/output_buffer.h"

namespace keyline_check {

enum class Mode : std::uint8_t { verify, compute };
enum class Format : std::uint8_t { text, json };

struct ReportSettings {
  Mode mode;
  Format format;
  bool quiet;   // verify mode: report only the lines that did not pass
  bool silent;  // --status: report no line and no summary, only count
};

class Progress;

class Report {
 public:
  Report(ReportSettings settings, OutputBuffer& out, OutputBuffer& messages)
      : settings_(settings), out_(out), messages_(messages) {}
  Report(const Report&) = delete;  // file_prefix_ points into the object itself
  Report& operator=(const Report&) = delete;

  // The file whose lines follow; its name is escaped once here, not on every line.
  void begin_file(std::string_view file_name);

  void line(std::string_view file_name, std::uint64_t number, const Line& line, const LineVerdict& verdict) {
    const std::size_t outcome = outcome_index(verdict);
    ++counts_[outcome];
    if (settings_.silent || (settings_.quiet && is_success(outcome))) return;
    write_line(file_name, number, line, verdict);
  }
  // A line the batch kernel passed, of at most 16 bytes: no special line, so its verdict
  // is known without looking at it again.
  void passed_line(std::string_view file_name, std::uint64_t number, std::string_view text) {
    ++counts_[outcome_index(LineKind::keyline, keyline::Outcome::passed)];
    if (settings_.quiet || settings_.silent) return;
    const std::string_view typed = keyline::without_trailing_spaces(text);
    const LineVerdict verdict{LineKind::keyline, keyline::Outcome::passed, typed.back(), text};
    write_line(file_name, number, whole_line(text), verdict);
  }
  // Lines the kernel passed that need no record: counted only.
  bool records_passed_lines() const { return !settings_.quiet && !settings_.silent; }
  void count_passed(std::uint64_t lines) { counts_[outcome_index(LineKind::keyline, keyline::Outcome::passed)] += lines; }
  // Whether a report into a buffer that only gathers (a worker's) still has room for the
  // largest record; a buffer that writes to a file always has.
  bool has_room() const { return !out_.gathers() || out_.room() >= largest_record(); }
  bool output_failed() const { return out_.failed(); }
  // The progress line to clear before a message goes to standard error, if any.
  void show_progress_on(Progress* progress) { progress_ = progress; }

  // The most one reported line can write after begin_file: the line's own text is at most
  // kept_prefix_width bytes once it has passed the special lines.
  std::size_t largest_record() const { return file_prefix_.size() + 6 * file_name_.size() + 400; }

  void clear_counts() { counts_.fill(0); }
  void add_counts(const Report& other) {
    for (std::size_t i = 0; i < counts_.size(); ++i) counts_[i] += other.counts_[i];
  }
  bool all_succeeded() const;
  // "12 lines: 10 passed, 2 invalid-check-digit", without a newline.
  void write_summary(OutputBuffer& to) const;

 private:
  void write_line(std::string_view file_name, std::uint64_t number, const Line& line, const LineVerdict& verdict);
  void write_text(std::string_view file_name, std::uint64_t number, const Line& line, const LineVerdict& verdict);
  void write_json(std::string_view file_name, std::uint64_t number, const Line& line, const LineVerdict& verdict);
  void write_compute_message(std::string_view file_name, std::uint64_t number, const Line& line,
                             const LineVerdict& verdict);

  std::string_view line_number_text(std::uint64_t number);

  ReportSettings settings_;
  OutputBuffer& out_;
  OutputBuffer& messages_;
  Progress* progress_ = nullptr;
  std::array<std::uint64_t, line_outcome_count> counts_{};
  std::string_view file_name_;
  // The escaped name and what follows it up to the line number; left empty for a name too
  // long to hold, which is then escaped on every line.
  std::string_view file_prefix_;
  std::array<char, 4096> file_prefix_area_{};
  // The last line number written, as digits, counted on in place for the next line.
  std::array<char, 20> number_digits_{};
  std::size_t number_width_ = 0;
  std::uint64_t last_number_ = 0;
};

// Text output shows every byte that is not printable ASCII, and the backslash, as \xHH
// (a backslash as \\), so that each report stays one readable line.
void put_text_escaped(OutputBuffer& out, std::string_view bytes);

// "keyline-check: NAME: what went wrong", the name escaped like a keyline.
void put_file_error(OutputBuffer& messages, std::string_view name, int error_number);
// A JSON value for bytes: a string when they are valid UTF-8 (a quote, a backslash and the
// control characters escaped), else {"bytes":"BASE64"} with every byte as it was, so that
// any input is carried without loss and the output stays valid UTF-8.
void put_json_bytes(OutputBuffer& out, std::string_view bytes);

// Whether the file name or line must be told apart from text that cuts it short.
bool was_cut(const Line& line, const LineVerdict& verdict);
inline constexpr std::string_view cut_mark = "...";

}  // namespace keyline_check
