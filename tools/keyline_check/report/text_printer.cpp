// The text report: one readable line for each reported input line,
// "FILE:LINE: KEYLINE CHECK OUTCOME"; with --compute, each data part with its check
// character, and the lines without one named on standard error.

#include "tools/keyline_check/report/escaping.h"
#include "tools/keyline_check/report/printer.h"
#include "tools/keyline_check/report/progress.h"

namespace keyline_check {
namespace {

constexpr auto tails = outcome_tails("\n");

class TextPrinter final : public Printer {
 public:
  TextPrinter(Mode mode, OutputBuffer& out, OutputBuffer& messages) : Printer(out, messages), mode_(mode) {}

  void begin_file(std::string_view name) override {
    set_prefix(name, [name](char* to) {
      to = put_text_escaped(to, name);
      *to++ = ':';
      return to;
    });
  }

  void line(std::uint64_t number, const Line& line, const LineVerdict& verdict) override {
    if (mode_ == Mode::compute) return computed(number, line, verdict);
    if (file_prefix_.empty()) {
      put_text_escaped(out_, file_name_);
      out_.put(':');
    }
    char* to = out_.claim(record_room());
    to = put_prefix(to);
    to = put_line_number(to, number);
    *to++ = ':';
    *to++ = ' ';
    to = verdict.text_is_plain ? put_short(to, verdict.text) : put_text_escaped(to, verdict.text);
    if (was_cut(line, verdict)) to = put_bytes(to, cut_mark);
    *to++ = ' ';
    *to++ = verdict.check_character != '\0' ? verdict.check_character : '-';
    *to++ = ' ';
    out_.commit(put_tail(to, tails[static_cast<std::size_t>(verdict.outcome)]));
  }

  // Each data part with its check character: the record of a line, without a call a line.
  void computed_lines(std::uint64_t number, const ComputedLines& lines) override {
    if (mode_ != Mode::compute) return Printer::computed_lines(number, lines);
    constexpr std::size_t record = keyline::data_part_width + 2;
    constexpr std::size_t at_a_time = 256;
    std::size_t start = lines.start;
    for (std::size_t k = 0; k < lines.count; k += at_a_time) {
      const std::size_t last = k + at_a_time < lines.count ? k + at_a_time : lines.count;
      char* to = out_.claim(at_a_time * record + 16);
      for (std::size_t i = k; i < last; ++i) {
        to = put_short(to, lines.text.substr(start, lines.ends[i] - start));
        *to++ = lines.check_characters[i];
        *to++ = '\n';
        start = lines.ends[i] + 1;
      }
      out_.commit(to);
    }
  }

 private:
  // Standard output gets exactly one line per input line, so that it can be verified as
  // it is; a line without a check character stays empty there and is named on standard
  // error.
  void computed(std::uint64_t number, const Line& line, const LineVerdict& verdict) {
    if (verdict.outcome == LineOutcome::computed) {
      char* const at = out_.claim(record_room());
      char* to = verdict.text_is_plain ? put_short(at, verdict.text) : put_text_escaped(at, verdict.text);
      *to++ = verdict.check_character;
      *to++ = '\n';
      out_.commit(to);
      return;
    }
    out_.put('\n');
    // "keyline-check: FILE:LINE: DATA OUTCOME", after the progress line has been cleared.
    if (progress_ != nullptr) progress_->clear();
    messages_.put("keyline-check: ");
    put_text_escaped(messages_, file_name_);
    messages_.put(':');
    messages_.put_number(number);
    messages_.put(": ");
    put_text_escaped(messages_, verdict.text);
    if (was_cut(line, verdict)) messages_.put(cut_mark);
    messages_.put(' ');
    messages_.put(outcome_name(verdict.outcome));
    messages_.put('\n');
  }

  Mode mode_;
};

}  // namespace

std::unique_ptr<Printer> make_text_printer(Mode mode, OutputBuffer& out, OutputBuffer& messages) {
  return std::make_unique<TextPrinter>(mode, out, messages);
}

}  // namespace keyline_check
