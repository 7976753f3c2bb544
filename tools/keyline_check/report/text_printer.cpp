// The text report: one readable line for each reported input line,
// "FILE:LINE: KEYLINE CHECK OUTCOME"; with --compute, each data part with its check
// character, and the lines without one named on standard error.

#include "tools/keyline_check/report/escaping.h"
#include "tools/keyline_check/report/printer.h"
#include "tools/keyline_check/report/quoting.h"

namespace keyline_check {
namespace {

constexpr auto tails = outcome_tails("\n");

// "FILE:"
char* put_file(char* to, std::string_view name) {
  to = put_text_escaped(to, name);
  *to++ = ':';
  return to;
}

class TextPrinter final : public Printer {
 public:
  TextPrinter(const ReportSettings& settings, OutputBuffer& out, OutputBuffer& messages)
      : Printer(settings, out, messages, put_file) {}

  void lines(const SettledLines& lines) override {
    if (mode_ == Mode::compute) {
      data_parts(lines);
    } else {
      each_reported(lines, [this](char* to, const SettledLine& line, LineNumber& number, std::string_view prefix) {
        return verified(to, line, number, prefix);
      });
    }
  }

 private:
  char* verified(char* to, const SettledLine& line, LineNumber& number, std::string_view prefix) const {
    to = put_prefix(to, prefix);
    to = number.put(to);
    *to++ = ':';
    *to++ = ' ';
    to = line.text_is_plain ? put_short(to, line.shown()) : put_text_escaped(to, line.shown());
    if (line.was_cut()) to = put_bytes(to, cut_mark);
    *to++ = ' ';
    *to++ = line.check_character != '\0' ? line.check_character : '-';
    *to++ = ' ';
    return put_tail(to, tails[static_cast<std::size_t>(line.outcome)]);
  }

  // Each data part with its check character. Those settled as they stand (keyline
  // characters, at most a data part's width) are copied as they stand, and only a line
  // settled apart is numbered, should it be named.
  void data_parts(const SettledLines& lines) {
    const SettledLine* apart = lines.settled_apart;
    std::size_t start = 0;
    in_claims(lines.count, [&](char* to, std::size_t k) {
      const std::size_t end = lines.ends[k];
      if ((lines.verdicts[k] & SettledLines::apart) == 0) {
        to = put_short(to, {lines.text + start, end - start});
        *to++ = lines.check_characters[k];
        *to++ = '\n';
      } else {
        number_.go_to(lines.first_number + k);
        to = computed(to, *apart++, number_);
      }
      start = end + 1;
      return to;
    });
  }

  // Standard output gets exactly one line per input line, so that it can be verified as
  // it is; a line without a check character stays empty there and is named on standard
  // error, unless it is a blank line that the run passes over.
  char* computed(char* to, const SettledLine& line, LineNumber& number) {
    if (line.outcome == LineOutcome::computed) {
      to = line.text_is_plain ? put_short(to, line.shown()) : put_text_escaped(to, line.shown());
      *to++ = line.check_character;
      *to++ = '\n';
      return to;
    }
    *to++ = '\n';
    if (!reports(line.outcome)) return to;
    // "keyline-check: FILE:LINE: DATA OUTCOME"
    messages_.put("keyline-check: ");
    put_quoted_file_name(messages_, file_name_);
    messages_.put(':');
    messages_.commit(number.put(messages_.claim(28)));
    messages_.put(": ");
    put_text_escaped(messages_, line.shown());
    if (line.was_cut()) messages_.put(cut_mark);
    messages_.put(' ');
    messages_.put(outcome_name(line.outcome));
    messages_.put('\n');
    return to;
  }
};

}  // namespace

std::unique_ptr<Printer> make_text_printer(const ReportSettings& settings, OutputBuffer& out, OutputBuffer& messages) {
  return std::make_unique<TextPrinter>(settings, out, messages);
}

}  // namespace keyline_check
