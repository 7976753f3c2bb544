#pragma once
// The printers: each reported line as text for people or as JSON Lines for programs. The
// format is chosen once, when a printer is made; a printer writes into the buffers it is
// given (the run's own, or a block's), and counts nothing: the tally does.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "tools/keyline_check/line_verdict.h"
#include "tools/keyline_check/output_buffer.h"

namespace keyline_check {

enum class Mode : std::uint8_t { verify, compute };
enum class Format : std::uint8_t { text, json };

struct ReportSettings {
  Mode mode;
  Format format;
  bool quiet;   // verify mode: report only the lines that did not pass
  bool silent;  // --status: report no line and no summary, only count

  bool reports(LineOutcome outcome) const { return !silent && !(quiet && is_success(outcome)); }
};

class Progress;

class Printer {
 public:
  virtual ~Printer() = default;
  // The file whose lines follow; its name is escaped once here, not on every line.
  virtual void begin_file(std::string_view name) = 0;
  // One line's report: the line as read, and what was found.
  virtual void line(std::uint64_t number, const Line& line, const LineVerdict& verdict) = 0;
  // The progress line to clear before a message goes to standard error, if any.
  void show_progress_on(Progress* progress) { progress_ = progress; }

 protected:
  Printer(OutputBuffer& out, OutputBuffer& messages) : out_(out), messages_(messages) {}

  // The line number as digits, counted on in place from the last one.
  std::string_view line_number_text(std::uint64_t number) {
    if (number == last_number_ + 1 && number_width_ > 0 && number_digits_[number_digits_.size() - 1] != '9') {
      ++number_digits_[number_digits_.size() - 1];  // the common case: no carry
      last_number_ = number;
      return {number_digits_.data() + number_digits_.size() - number_width_, number_width_};
    }
    return line_number_text_anew(number);
  }
  std::string_view line_number_text_anew(std::uint64_t number);
  // The file's prefix, made by `make` into an area of its own; empty for a name too long
  // for the area, which is then written on every line.
  template <class Make>
  void set_prefix(std::string_view name, Make make);
  // Room enough for any one record after the prefix.
  std::size_t record_room() const { return file_prefix_.size() + 512; }

  OutputBuffer& out_;
  OutputBuffer& messages_;
  Progress* progress_ = nullptr;
  std::string_view file_name_;
  std::string_view file_prefix_;

 private:
  std::array<char, 4096> file_prefix_area_{};
  std::array<char, 20> number_digits_{};
  std::size_t number_width_ = 0;
  std::uint64_t last_number_ = 0;
};

template <class Make>
void Printer::set_prefix(std::string_view name, Make make) {
  file_name_ = name;
  file_prefix_ = {};
  // Escaped, a byte takes at most six; the rest of the prefix is short.
  if (6 * name.size() + 48 > file_prefix_area_.size()) return;
  char* const end = make(file_prefix_area_.data());
  file_prefix_ = {file_prefix_area_.data(), static_cast<std::size_t>(end - file_prefix_area_.data())};
}

std::unique_ptr<Printer> make_printer(const ReportSettings& settings, OutputBuffer& out, OutputBuffer& messages);
std::unique_ptr<Printer> make_text_printer(Mode mode, OutputBuffer& out, OutputBuffer& messages);
std::unique_ptr<Printer> make_json_printer(Mode mode, OutputBuffer& out, OutputBuffer& messages);

inline constexpr std::string_view cut_mark = "...";

}  // namespace keyline_check
