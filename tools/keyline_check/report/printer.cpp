#include "tools/keyline_check/report/printer.h"

namespace keyline_check {

char* Printer::put_line_number_anew(char* to, std::uint64_t number) {
  char digits[20];
  unsigned count = 0;
  std::uint64_t rest = number;
  do {
    digits[sizeof digits - 1 - count++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  last_number_ = number;
  digit_count_ = 0;
  if (count <= 8) {
    digits_ = 0;
    for (unsigned i = 0; i < count; ++i)
      digits_ |= std::uint64_t{static_cast<unsigned char>(digits[sizeof digits - 1 - i])} << (8 * (7 - i));
    digit_count_ = count;
  }
  std::memcpy(to, digits + sizeof digits - count, count);
  return to + count;
}

void Printer::summary(const Tally&, int) {}

void Printer::computed_lines(std::uint64_t number, const ComputedLines& lines) {
  std::size_t start = lines.start;
  for (std::size_t k = 0; k < lines.count; ++k) {
    const std::string_view text = lines.text.substr(start, lines.ends[k] - start);
    line(number + k, {text, text.size(), false}, {LineOutcome::computed, lines.check_characters[k], text, true});
    start = lines.ends[k] + 1;
  }
}

std::unique_ptr<Printer> make_printer(const ReportSettings& settings, OutputBuffer& out, OutputBuffer& messages) {
  if (settings.format == Format::json) return make_json_printer(settings.mode, out, messages);
  return make_text_printer(settings.mode, out, messages);
}

}  // namespace keyline_check
