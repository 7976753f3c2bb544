/*
 * Keeps the count per outcome and writes what surrounds the records: the escaped file prefix, the
 * line number, error messages and the closing summary. begin_file must come before a file's lines,
 * since it sets the prefix and the name size that largest_record relies on. The prefix and the
 * number's digits are kept in the Report and handed out as views.
 */
#include "tools/keyline_check/report.h"

#include <cstring>

namespace keyline_check {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";

// The quote is excluded because JSON must escape it; text output lets it through again in
// put_text_escaped.
constexpr bool is_plain(char c) { return c >= ' ' && c <= '~' && c != '\\' && c != '"'; }

constexpr bool all_plain(std::string_view bytes) {
  for (char c : bytes)
    if (!is_plain(c)) return false;
  return true;
}

// A plain char may be negative from 0x80 up, and would then index hex_digits out of range.
constexpr unsigned byte_of(char c) { return static_cast<unsigned char>(c); }

}  // namespace

// A shortened too-long line is marked so that nobody takes the prefix for the line.
bool was_cut(const Line& line, const LineVerdict& verdict) {
  // A final CR counts in line.length but not in verdict.text: with 16 bytes of text and a CR,
  // length 17 is whole and 18 is cut.
  const std::uint64_t reported = verdict.text.size() + (line.ends_with_cr ? 1U : 0U);
  return line.length > reported;
}

void put_text_escaped(OutputBuffer& out, std::string_view bytes) {
  if (all_plain(bytes)) return out.put(bytes);
  for (char c : bytes) {
    out.reserve(4);
    if (c == '\\') {
      out.put("\\\\");
    } else if (is_plain(c) || c == '"') {
      out.put(c);
    } else {
      const char escaped[4] = {'\\', 'x', hex_digits[byte_of(c) >> 4], hex_digits[byte_of(c) & 15]};
      out.put(std::string_view(escaped, 4));
    }
  }
}

void put_file_error(OutputBuffer& messages, std::string_view name, int error_number) {
  messages.put("keyline-check: ");
  put_text_escaped(messages, name);
  messages.put(": ");
  messages.put(std::strerror(error_number));
  messages.put('\n');
}

void Report::begin_file(std::string_view file_name) {
  file_name_ = file_name;
  // Cleared before the size test, so that a name too long for the area does not leave the previous
  // file's prefix in use. The longest name that fits has 674 bytes: 6 * 674 + 48 = 4092.
  file_prefix_ = {};
  // Escaped, a byte takes at most six; the rest of the prefix is short.
  if (6 * file_name.size() + 48 > file_prefix_area_.size()) return;
  OutputBuffer prefix(-1, file_prefix_area_);
  if (settings_.format == Format::json) {
    prefix.put("{\"file\":");
    put_json_bytes(prefix, file_name);
    prefix.put(",\"line\":");
  } else {
    put_text_escaped(prefix, file_name);
    prefix.put(':');
  }
  file_prefix_ = prefix.held();
}

// The digits are right-aligned, and 20 places hold any 64-bit number. From 199 to 200 both nines
// become 0 and the 1 is raised; from 999 to 1000 no digit is left to raise, so the width grows to
// 4. The view is overwritten by the next call.
std::string_view Report::line_number_text(std::uint64_t number) {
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
    // The body runs once even for 0, which gives "0" rather than no digits.
    do {
      number_digits_[size - 1 - number_width_++] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    } while (rest != 0);
  }
  last_number_ = number;
  return {number_digits_.data() + size - number_width_, number_width_};
}

// True as well when nothing was counted, as for an empty input.
bool Report::all_succeeded() const {
  for (std::size_t i = 0; i < counts_.size(); ++i)
    if (counts_[i] != 0 && !is_success(i)) return false;
  return true;
}

void Report::write_summary(OutputBuffer& to) const {
  std::uint64_t total = 0;
  for (std::uint64_t count : counts_) total += count;
  to.put_number(total);
  to.put(total == 1 ? " line" : " lines");
  // Successes first, then the scheme's failures, then the special lines.
  using keyline::Outcome;
  // The total above adds up all of counts_, but an outcome is named only if it is listed here; a
  // new one must be added, or the parts no longer sum to the total.
  constexpr std::size_t order[] = {
      outcome_index(LineKind::keyline, Outcome::passed),       outcome_index(LineKind::computed, Outcome::passed),
      outcome_index(LineKind::keyline, Outcome::invalid_check_digit),
      outcome_index(LineKind::keyline, Outcome::invalid_characters),
      outcome_index(LineKind::keyline, Outcome::too_long),     outcome_index(LineKind::keyline, Outcome::blank),
      outcome_index(LineKind::contains_nul, Outcome::passed),  outcome_index(LineKind::ends_with_cr, Outcome::passed)};
  char separator = ':';
  for (std::size_t outcome : order) {
    const std::uint64_t count = counts_[outcome];
    if (count == 0) continue;
    to.put(separator);
    to.put(' ');
    to.put_number(count);
    to.put(' ');
    to.put(outcome_name(outcome));
    separator = ',';
  }
}

// line and passed_line have already counted the line and applied quiet and silent.
void Report::write_line(std::string_view file_name, std::uint64_t number, const Line& line,
                        const LineVerdict& verdict) {
  if (settings_.format == Format::json) return write_json(file_name, number, line, verdict);
  write_text(file_name, number, line, verdict);
}

}  // namespace keyline_check
