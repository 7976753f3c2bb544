#pragma once
// The printers: each reported line as text for people or as JSON Lines for programs. The
// format is chosen once, when a printer is made; a printer writes into the buffers it is
// given (the run's own, or a block's), and counts nothing: the tally does.

#include <array>
#include <bit>
#include <cstring>
#include <cstdint>
#include <memory>
#include <string_view>

#include "tools/keyline_check/verdict/settings.h"
#include "tools/keyline_check/verdict/line_verdict.h"
#include "tools/keyline_check/report/output_buffer.h"
#include "tools/keyline_check/verdict/tally.h"

namespace keyline_check {

class Progress;

// Lines whose check characters were computed, one after another in a text: line k ends
// at ends[k] (its newline), the first starts at `start`.
struct ComputedLines {
  std::string_view text;
  std::size_t start;
  const std::size_t* ends;
  const char* check_characters;
  std::size_t count;
};

class Printer {
 public:
  virtual ~Printer() = default;
  // The file whose lines follow; its name is escaped once here, not on every line.
  virtual void begin_file(std::string_view name) = 0;
  // One line's report: the line as read, and what was found.
  virtual void line(std::uint64_t number, const Line& line, const LineVerdict& verdict) = 0;
  // Lines that got their check characters, numbered from `number`: each as line() would
  // report it, or the same bytes sooner.
  virtual void computed_lines(std::uint64_t number, const ComputedLines& lines);
  // The end of the run, with its counts and the exit status it will give; the text
  // report's summary goes to standard error instead, so this writes nothing there.
  virtual void summary(const Tally& tally, int exit_status);
  // The progress line to clear before a message goes to standard error, if any.
  void show_progress_on(Progress* progress) { progress_ = progress; }

 protected:
  Printer(OutputBuffer& out, OutputBuffer& messages) : out_(out), messages_(messages) {}

  // Writes the line number at `to`, which has room for 20 digits and 8 bytes more.
  char* put_line_number(char* to, std::uint64_t number) {
    if (number == last_number_ + 1 && count_on()) {
      last_number_ = number;
      // The digits stand in the word's highest bytes, the last one highest: moved down to
      // its lowest, they are stored as one word.
      const std::uint64_t first_at_lowest = digits_ >> (8 * (8 - digit_count_));
      std::memcpy(to, &first_at_lowest, 8);
      return to + digit_count_;
    }
    return put_line_number_anew(to, number);
  }

  // The file's prefix, made by `make` into an area of its own; empty for a name too long
  // for the area, which is then written on every line.
  template <class Make>
  void set_prefix(std::string_view name, Make make);
  // The prefix at `to`, 32 bytes at a time: the bytes written past it are written over by
  // what follows, within the record's room.
  char* put_prefix(char* to) const {
    for (std::size_t i = 0; i < file_prefix_.size(); i += 32) std::memcpy(to + i, file_prefix_.data() + i, 32);
    return to + file_prefix_.size();
  }
  // Room enough for any one record after the prefix.
  std::size_t record_room() const { return file_prefix_.size() + 512; }

  OutputBuffer& out_;
  OutputBuffer& messages_;
  Progress* progress_ = nullptr;
  std::string_view file_name_;
  std::string_view file_prefix_;

 private:
  // With 32 bytes to spare after any prefix, so that it is copied 32 bytes at a time.
  std::array<char, 4096 + 32> file_prefix_area_{};
  // The last line number, when it has at most eight digits, as the ASCII digits in the
  // highest digit_count_ bytes of a word, the last digit in its highest byte, as memory
  // holds a word on a little-endian machine. The next number is counted on in the word
  // itself: digits built byte by byte and then copied a word at a time would make every
  // copy wait for the narrow stores to reach memory.
  bool count_on() {
    if (digit_count_ == 0) return false;
    // The nines at the end turn to zeros and the digit before them goes up by one; a
    // number of nines alone gains a digit, which the long way writes.
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t lows = 0x7F7F7F7F7F7F7F7F;
    const std::uint64_t others = digits_ ^ ('9' * ones);
    const std::uint64_t nines = ~(((others & lows) + lows) | others | lows);  // 0x80 in each
    const auto trailing_nines = static_cast<unsigned>(std::countl_one(nines | lows)) / 8;
    if (trailing_nines >= digit_count_) return false;
    const std::uint64_t nine_bytes = trailing_nines == 0 ? 0 : ~std::uint64_t{0} << (64 - 8 * trailing_nines);
    digits_ = digits_ - (9 * ones & nine_bytes) + (std::uint64_t{1} << (8 * (7 - trailing_nines)));
    return true;
  }
  char* put_line_number_anew(char* to, std::uint64_t number);
  std::uint64_t digits_ = 0;
  unsigned digit_count_ = 0;  // 0: the last number is not held in the word
  std::uint64_t last_number_ = 0;
};

template <class Make>
void Printer::set_prefix(std::string_view name, Make make) {
  file_name_ = name;
  file_prefix_ = {};
  // Escaped, a byte takes at most six; the rest of the prefix is short.
  if (6 * name.size() + 48 > file_prefix_area_.size() - 32) return;
  char* const end = make(file_prefix_area_.data());
  file_prefix_ = {file_prefix_area_.data(), static_cast<std::size_t>(end - file_prefix_area_.data())};
}

std::unique_ptr<Printer> make_printer(const ReportSettings& settings, OutputBuffer& out, OutputBuffer& messages);
std::unique_ptr<Printer> make_text_printer(Mode mode, OutputBuffer& out, OutputBuffer& messages);
std::unique_ptr<Printer> make_json_printer(Mode mode, OutputBuffer& out, OutputBuffer& messages);

inline constexpr std::string_view cut_mark = "...";

// Each outcome's name with what ends a record after it, in a piece of a fixed size that is
// copied whole: one move, where the name's own length would take a call or a branch.
struct OutcomeTail {
  std::array<char, 32> bytes;
  std::size_t size;
};
template <std::size_t size>
constexpr std::array<OutcomeTail, line_outcome_count> outcome_tails(const char (&after)[size]) {
  std::array<OutcomeTail, line_outcome_count> tails{};
  for (std::size_t i = 0; i < line_outcome_count; ++i) {
    OutcomeTail& tail = tails[i];
    for (char c : outcome_name(static_cast<LineOutcome>(i))) tail.bytes[tail.size++] = c;
    for (std::size_t k = 0; k + 1 < size; ++k) tail.bytes[tail.size++] = after[k];
  }
  return tails;
}
inline char* put_tail(char* to, const OutcomeTail& tail) {
  std::memcpy(to, tail.bytes.data(), tail.bytes.size());
  return to + tail.size;
}

}  // namespace keyline_check
