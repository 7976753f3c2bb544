/*
 * Turns line numbers into digits when the inline path in the header can't just bump the last one,
 * and makes the JSON or text printer the settings ask for. The digits sit at the end of
 * number_digits_, so a returned view holds until the next number.
 */
#include "tools/keyline_check/printer.h"

namespace keyline_check {

std::string_view Printer::line_number_text_anew(std::uint64_t number) {
  const std::size_t size = number_digits_.size();
  if (number == last_number_ + 1 && number_width_ > 0) {
    // Count on from the last digit; a carry out of the first digit adds one in front.
    std::size_t i = size;
    while (i > size - number_width_ && number_digits_[i - 1] == '9') number_digits_[--i] = '0';
    if (i > size - number_width_) {
      ++number_digits_[i - 1];
    } else {
      ++number_width_;
      number_digits_[size - number_width_] = '1';
    }
  } else {
    std::uint64_t rest = number;
    number_width_ = 0;
    do {
      number_digits_[size - 1 - number_width_++] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    } while (rest != 0);
  }
  last_number_ = number;
  return {number_digits_.data() + size - number_width_, number_width_};
}

std::unique_ptr<Printer> make_printer(const ReportSettings& settings, OutputBuffer& out, OutputBuffer& messages) {
  if (settings.format == Format::json) return make_json_printer(settings.mode, out, messages);
  return make_text_printer(settings.mode, out, messages);
}

}  // namespace keyline_check
