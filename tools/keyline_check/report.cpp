#include "tools/keyline_check/report.h"

#include <cstring>

namespace keyline_check {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";

constexpr bool is_plain(char c) { return c >= ' ' && c <= '~' && c != '\\' && c != '"'; }

constexpr bool all_plain(std::string_view bytes) {
  for (char c : bytes)
    if (!is_plain(c)) return false;
  return true;
}

constexpr unsigned byte_of(char c) { return static_cast<unsigned char>(c); }

// A shortened too-long line is marked so that nobody takes the prefix for the line.
constexpr std::string_view cut_mark = "...";

bool was_cut(const Line& line, const LineVerdict& verdict) {
  const std::uint64_t reported = verdict.text.size() + (line.ends_with_cr ? 1U : 0U);
  return line.length > reported;
}

}  // namespace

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

void put_json_escaped(OutputBuffer& out, std::string_view bytes) {
  if (all_plain(bytes)) return out.put(bytes);
  for (char c : bytes) {
    if (c == '\\') {
      out.put("\\\\");
    } else if (c == '"') {
      out.put("\\\"");
    } else if (is_plain(c)) {
      out.put(c);
    } else {
      const char escaped[6] = {'\\', 'u', '0', '0', hex_digits[byte_of(c) >> 4], hex_digits[byte_of(c) & 15]};
      out.put(std::string_view(escaped, 6));
    }
  }
}

void Report::begin_file(std::string_view file_name) {
  file_name_ = file_name;
  file_prefix_ = {};
  // Escaped, a byte takes at most six; the rest of the prefix is short.
  if (6 * file_name.size() + 32 > file_prefix_area_.size()) return;
  OutputBuffer prefix(-1, file_prefix_area_);
  if (settings_.format == Format::json) {
    prefix.put("{\"file\":\"");
    put_json_escaped(prefix, file_name);
    prefix.put("\",\"line\":");
  } else {
    put_text_escaped(prefix, file_name);
    prefix.put(':');
  }
  file_prefix_ = prefix.held();
}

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
    do {
      number_digits_[size - 1 - number_width_++] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    } while (rest != 0);
  }
  last_number_ = number;
  return {number_digits_.data() + size - number_width_, number_width_};
}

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

void Report::write_line(std::string_view file_name, std::uint64_t number, const Line& line,
                        const LineVerdict& verdict) {
  if (settings_.format == Format::json) return write_json(file_name, number, line, verdict);
  write_text(file_name, number, line, verdict);
}

void Report::write_text(std::string_view file_name, std::uint64_t number, const Line& line,
                        const LineVerdict& verdict) {
  if (settings_.mode == Mode::compute) {
    // Standard output gets exactly one line per input line, so that it can be verified
    // as it is; a line without a check character stays empty there and is named here.
    if (verdict.kind == LineKind::computed) {
      put_text_escaped(out_, verdict.text);
      out_.put(verdict.check_character);
      out_.put('\n');
      return;
    }
    out_.put('\n');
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

void Report::write_json(std::string_view file_name, std::uint64_t number, const Line& line,
                        const LineVerdict& verdict) {
  const bool compute = settings_.mode == Mode::compute;
  if (file_prefix_.empty()) {
    out_.put("{\"file\":\"");
    put_json_escaped(out_, file_name);
    out_.put("\",\"line\":");
  } else {
    out_.put(file_prefix_);
  }
  out_.put(line_number_text(number));
  out_.put(compute ? ",\"data\":\"" : ",\"keyline\":\"");
  put_json_escaped(out_, verdict.text);
  out_.put("\",\"length\":");
  out_.put_number(line.length);
  out_.put(",\"check\":");
  if (verdict.check_character != '\0') {
    out_.put('"');
    put_json_escaped(out_, std::string_view(&verdict.check_character, 1));
    out_.put('"');
  } else {
    out_.put("null");
  }
  if (compute) {
    out_.put(",\"keyline\":");
    if (verdict.kind == LineKind::computed) {
      out_.put('"');
      put_json_escaped(out_, verdict.text);
      out_.put(verdict.check_character);
      out_.put('"');
    } else {
      out_.put("null");
    }
  }
  out_.put(",\"outcome\":\"");
  out_.put(outcome_name(outcome_index(verdict)));
  out_.put("\"}\n");
}

}  // namespace keyline_check
