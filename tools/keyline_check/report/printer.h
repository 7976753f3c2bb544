#pragma once
// The printers: the sinks that report lines as text for people or as JSON Lines for
// programs. The format is chosen once, when a printer is made; a printer writes into the
// buffers it is given (the run's own, or a block's), and counts nothing: the tally does.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "keyline/keyline.h"
#include "tools/keyline_check/report/line_number.h"
#include "tools/keyline_check/report/output_buffer.h"
#include "tools/keyline_check/report/quoting.h"
#include "tools/keyline_check/verdict/settings.h"
#include "tools/keyline_check/verdict/sink.h"
#include "tools/keyline_check/verdict/tally.h"

namespace keyline_check {

class Printer : public Sink {
 public:
  // The end of the run, with its counts and the exit status it will give; the text
  // report's summary goes to standard error instead, so this writes nothing there.
  virtual void summary(const Tally& tally, int exit_status);
  // The file's prefix, made into an area of its own; none for a name too long for the
  // area, which is then written on every line.
  void begin_file(std::string_view name) final;
  std::size_t hold(std::size_t lines) final;
  // A record for a keyline of 16 characters: the prefix and the rest, or (a data part
  // computed as text) only its line and the check character.
  std::size_t bytes_per_line() const final {
    return mode_ == Mode::compute && text_ ? keyline::keyline_width + 2 : file_prefix_.size() + (text_ ? 50 : 120);
  }
  Mark mark() const final { return {out_.held().size(), messages_.held().size()}; }
  void take_back(Mark mark) final {
    out_.take_back(mark.out);
    messages_.take_back(mark.messages);
  }

 protected:
  // What starts each record of a file: its name, in the printer's format.
  using FilePrefix = char* (*)(char* to, std::string_view name);
  Printer(const ReportSettings& settings, OutputBuffer& out, OutputBuffer& messages, FilePrefix put_file);

  // Whether the settings report a line of this outcome.
  bool reports(LineOutcome outcome) const { return (reported_ >> static_cast<unsigned>(outcome) & 1) != 0; }

  // Calls write(to, k) for each k below `count`, which writes at most record_room() bytes
  // at `to` and gives where it ended: room is claimed for many records at once.
  template <class Write>
  void in_claims(std::size_t count, Write write) {
    const std::size_t room = record_room();
    const std::size_t at_a_time = out_.capacity() / 2 / room > 0 ? out_.capacity() / 2 / room : 1;
    for (std::size_t k = 0; k < count;) {
      const std::size_t last = count - k > at_a_time ? k + at_a_time : count;
      char* to = out_.claim((last - k) * room);
      for (; k < last; ++k) to = write(to, k);
      out_.commit(to);
    }
  }

  // Writes the report of each line the settings report with `record(to, line, number,
  // prefix)`, as in_claims does. The number and the file's prefix are copies of their
  // own, so that they stay in registers while the records are written.
  template <class Record>
  void each_reported(const SettledLines& lines, Record record) {
    number_.go_to(lines.first_number);
    LineNumber number = number_;
    const std::string_view prefix = file_prefix_;
    const SettledLine* apart = lines.settled_apart;
    std::size_t start = 0;
    in_claims(lines.count, [&](char* to, std::size_t k) {
      const std::uint8_t verdict = lines.verdicts[k];
      SettledLine line;
      if ((verdict & SettledLines::apart) != 0) {
        line = *apart++;
      } else {
        const std::size_t end = lines.ends[k];
        line.length = end - start;
        line.text = lines.text + start;
        line.text_size = static_cast<std::uint8_t>(end - start);
        line.outcome = SettledLines::outcome_of(verdict);
        line.check_character = lines.check_characters[k];
        line.text_is_plain = (verdict & SettledLines::plain) != 0;
      }
      start = lines.ends[k] + 1;
      if (reports(line.outcome)) to = record(to, line, number, prefix);
      number.step();
      return to;
    });
    number_ = number;
  }

  // The prefix at `to`, 32 bytes at a time: the bytes written past it are written over by
  // what follows, within the record's room. Without a prefix, it is written out.
  char* put_prefix(char* to, std::string_view prefix) const {
    if (prefix.empty()) return put_file_(to, file_name_);
    std::memcpy(to, prefix.data(), 32);
    for (std::size_t i = 32; i < prefix.size(); i += 32) std::memcpy(to + i, prefix.data() + i, 32);
    return to + prefix.size();
  }
  // Room enough for any one record after the prefix, and for any one message.
  std::size_t record_room() const {
    return (file_prefix_.empty() ? 6 * file_name_.size() + 48 : file_prefix_.size()) + 512;
  }
  // Only a data part without a check character, in the text report, is named on
  // standard error, line by line.
  std::size_t message_room() const {
    return mode_ == Mode::compute && text_ ? most_quoted(file_name_.size()) + 256 : 0;
  }

  ReportSettings settings_;  // for the summary, which counts blank lines by them
  Mode mode_;
  bool text_;
  OutputBuffer& out_;
  OutputBuffer& messages_;
  LineNumber number_;
  std::string_view file_name_;
  std::string_view file_prefix_;

 private:
  unsigned reported_;  // a bit for each outcome the settings report
  FilePrefix put_file_;
  // With 32 bytes to spare after any prefix, so that it is copied 32 bytes at a time.
  std::array<char, 4096 + 32> file_prefix_area_{};
};

std::unique_ptr<Printer> make_printer(const ReportSettings& settings, OutputBuffer& out, OutputBuffer& messages);
// The same as a sink, as a block's report area is given one.
std::unique_ptr<Sink> make_sink(const ReportSettings& settings, OutputBuffer& out, OutputBuffer& messages);
std::unique_ptr<Printer> make_text_printer(const ReportSettings& settings, OutputBuffer& out, OutputBuffer& messages);
std::unique_ptr<Printer> make_json_printer(const ReportSettings& settings, OutputBuffer& out, OutputBuffer& messages);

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
