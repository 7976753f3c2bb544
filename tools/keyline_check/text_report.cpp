// The text report: one readable line for each reported input line.

#include "tools/keyline_check/progress.h"
#include "tools/keyline_check/report.h"

namespace keyline_check {

void Report::write_text(std::string_view file_name, std::uint64_t number, const Line& line,
                        const LineVerdict& verdict) {
  if (settings_.mode == Mode::compute) {
    // Standard output gets exactly one line per input line, so that it can be verified
    // as it is; a line without a check character stays empty there and is named on
    // standard error.
    if (verdict.kind == LineKind::computed) {
      put_text_escaped(out_, verdict.text);
      out_.put(verdict.check_character);
      out_.put('\n');
      return;
    }
    out_.put('\n');
    write_compute_message(file_name, number, line, verdict);
    return;
  }
  if (file_prefix_.empty()) {
    put_text_escaped(out_, file_name);
    out_.put(':');
  } else {
    out_.put(file_prefix_);
  }
  out_.reserve(OutputBuffer::small_piece);
  out_.put(line_number_text(number));
  out_.put(": ");
  put_text_escaped(out_, verdict.text);
  if (was_cut(line, verdict)) out_.put(cut_mark);
  out_.reserve(OutputBuffer::small_piece);
  out_.put(' ');
  out_.put(verdict.check_character != '\0' ? verdict.check_character : '-');
  out_.put(' ');
  out_.put(outcome_name(outcome_index(verdict)));
  out_.put('\n');
}

// "keyline-check: FILE:LINE: DATA OUTCOME" on standard error, after the progress line has
// been cleared away.
void Report::write_compute_message(std::string_view file_name, std::uint64_t number, const Line& line,
                                   const LineVerdict& verdict) {
  if (progress_ != nullptr) progress_->clear();
  messages_.put("keyline-check: ");
  put_text_escaped(messages_, file_name);
  messages_.put(':');
  messages_.put_number(number);
  messages_.put(": ");
  put_text_escaped(messages_, verdict.text);
  if (was_cut(line, verdict)) messages_.put(cut_mark);
  messages_.put(' ');
  messages_.put(outcome_name(outcome_index(verdict)));
  messages_.put('\n');
}

}  // namespace keyline_check
