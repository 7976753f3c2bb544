#pragma once
// Between the verdicts and the reports: the lines of a file come to a sink settled, a run
// of them at a time, each with what its report shows. A sink (the text and JSON printers)
// writes a whole run in one loop of its own, and knows nothing of where the
// lines were read from.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/keyline_check/verdict/line_outcome.h"

namespace keyline_check {

// The most bytes of a line that a report shows: a keyline's width.
inline constexpr std::size_t kept_text_width = 16;

// Printable ASCII but the backslash and the quote: what text and JSON reports both carry
// as it is.
constexpr bool is_plain(char c) { return c >= ' ' && c <= '~' && c != '\\' && c != '"'; }

// What a report shows of one line: the text is the line without its end (a newline, or a
// CR and a newline), cut to its first kept_text_width bytes where it is longer and
// refused; with --compute, the data part without its trailing spaces.
struct SettledLine {
  std::uint64_t length;  // of the whole line, without its end
  const char* text;
  std::uint8_t text_size;  // at most kept_text_width
  LineOutcome outcome;
  char check_character;  // computed; '\0' when there is none
  bool text_is_plain;    // every byte is_plain, so that no report needs to escape it

  std::string_view shown() const { return {text, text_size}; }
  // Whether the report shows only the first bytes of a longer line, and must say so.
  bool was_cut() const { return text_size == kept_text_width && length > kept_text_width; }
};

// Consecutive lines, numbered from first_number. Most lines are settled in a byte, their
// verdict: line k is the text from the end of line k - 1 (its newline) to ends[k], and its
// check character check_characters[k]. The others, a line whose report shows other than
// the line as it stands, are settled apart, in order.
struct SettledLines {
  static constexpr std::uint8_t outcome_bits = 7;
  static constexpr std::uint8_t plain = 8;  // its text is_plain throughout
  static constexpr std::uint8_t apart = 16;

  std::uint64_t first_number;
  std::size_t count;
  const std::uint8_t* verdicts;  // the outcome, and plain or apart
  const char* text;              // where the first line starts
  const std::size_t* ends;
  const char* check_characters;
  const SettledLine* settled_apart;

  static constexpr LineOutcome outcome_of(std::uint8_t verdict) {
    return static_cast<LineOutcome>(verdict & outcome_bits);
  }
  // One line, settled apart.
  static SettledLines one(std::uint64_t number, const SettledLine& line) {
    static constexpr std::size_t no_end = 0;
    return {number, 1, &apart, nullptr, &no_end, nullptr, &line};
  }
};
static_assert(line_outcome_count <= SettledLines::outcome_bits + 1, "an outcome fits in a verdict");

class Sink {
 public:
  virtual ~Sink() = default;
  // The file whose lines follow.
  virtual void begin_file(std::string_view name) = 0;
  // Lines of the file, in order; the sink reports those its settings report.
  virtual void lines(const SettledLines& lines) = 0;
  // About the bytes a reported line's report takes, most often: what a reader sizes its
  // blocks by, so that their reports fit where they are gathered.
  virtual std::size_t bytes_per_line() const = 0;

  // Where the reports held so far end, to take back the reports after it.
  struct Mark {
    std::size_t out;
    std::size_t messages;
  };
  // Makes room for the reports of up to `lines` lines (fewer where they would not fit, at
  // least one), so that none of them is written out before the next call; gives the lines
  // it has room for. What was held before may be written out now.
  virtual std::size_t hold(std::size_t lines) = 0;
  virtual Mark mark() const = 0;
  virtual void take_back(Mark mark) = 0;
};

}  // namespace keyline_check
