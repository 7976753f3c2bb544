// The JSON Lines report: one object for each reported input line.

#include <cstdint>

#include "tools/keyline_check/report.h"

namespace keyline_check {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";
constexpr char base64_digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// A plain char may be signed; without the cast a byte such as 0xE9 could turn negative and upset
// the range tests, shifts and table indexes.
constexpr unsigned byte_of(char c) { return static_cast<unsigned char>(c); }

// The length of the UTF-8 sequence starting at bytes[i], or 0 when none starts there:
// no overlong form, no surrogate, nothing past U+10FFFF.
std::size_t utf8_sequence(std::string_view bytes, std::size_t i) {
  const unsigned first = byte_of(bytes[i]);
  if (first < 0x80) return 1;
  std::size_t count = 0;
  unsigned low = 0x80, high = 0xBF;  // the range of the second byte
  // C0 and C1 are left out because they could only start overlong forms. E0, ED, F0 and F4 narrow
  // the second byte: ED allows 80 to 9F, so the surrogate ED A0 80 gives 0.
  if (first >= 0xC2 && first <= 0xDF) count = 2;
  else if (first >= 0xE0 && first <= 0xEF) count = 3, low = first == 0xE0 ? 0xA0 : 0x80, high = first == 0xED ? 0x9F : 0xBF;
  else if (first >= 0xF0 && first <= 0xF4) count = 4, low = first == 0xF0 ? 0x90 : 0x80, high = first == 0xF4 ? 0x8F : 0xBF;
  else return 0;
  // A sequence cut off by the end of the text counts as none, which also keeps the loop inside the
  // view.
  if (bytes.size() - i < count) return 0;
  for (std::size_t k = 1; k < count; ++k) {
    const unsigned next = byte_of(bytes[i + k]);
    if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return 0;
  }
  return count;
}

bool is_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t count = utf8_sequence(bytes, i);
    if (count == 0) return false;
    i += count;
  }
  return true;
}

// Expects valid UTF-8, which put_json_bytes checks first: bytes from 0x80 up pass through
// unchanged.
void put_json_string(OutputBuffer& out, std::string_view text) {
  out.put('"');
  for (char c : text) {
    out.reserve(6);
    if (c == '"' || c == '\\') {
      const char escaped[2] = {'\\', c};
      out.put(std::string_view(escaped, 2));
    } else if (byte_of(c) < 0x20 || c == 0x7F) {
      const char escaped[6] = {'\\', 'u', '0', '0', hex_digits[byte_of(c) >> 4], hex_digits[byte_of(c) & 15]};
      out.put(std::string_view(escaped, 6));
    } else {
      out.put(c);
    }
  }
  out.put('"');
}

void put_base64(OutputBuffer& out, std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t count = bytes.size() - i < 3 ? bytes.size() - i : 3;
    std::uint32_t group = byte_of(bytes[i]) << 16;
    if (count > 1) group |= byte_of(bytes[i + 1]) << 8;
    if (count > 2) group |= byte_of(bytes[i + 2]);
    // The 24-bit group is cut into four 6-bit digits, with '=' where a byte is missing. The single
    // byte 0xFF gives 63, 48 and two pads: /w==.
    const char digits[4] = {base64_digits[group >> 18 & 63], base64_digits[group >> 12 & 63],
                            count > 1 ? base64_digits[group >> 6 & 63] : '=', count > 2 ? base64_digits[group & 63] : '='};
    out.reserve(4);
    out.put(std::string_view(digits, 4));
  }
}

}  // namespace

// A JSON string cannot carry bytes that are not UTF-8, so those become an object with base64. A
// kept prefix that ends inside a multibyte character takes this form too.
void put_json_bytes(OutputBuffer& out, std::string_view bytes) {
  if (is_utf8(bytes)) return put_json_string(out, bytes);
  out.put("{\"bytes\":\"");
  put_base64(out, bytes);
  out.put("\"}");
}

void Report::write_json(std::string_view file_name, std::uint64_t number, const Line& line,
                        const LineVerdict& verdict) {
  const bool compute = settings_.mode == Mode::compute;
  if (file_prefix_.empty()) {
    out_.put("{\"file\":");
    put_json_bytes(out_, file_name);
    out_.put(",\"line\":");
  } else {
    // The prefix has to end just where the number begins, as the other branch does.
    out_.put(file_prefix_);
  }
  out_.put(line_number_text(number));
  // "keyline" is the keyline the line stands for in every mode: the line as read when
  // verifying, the data part with its computed check character when computing.
  if (compute) {
    out_.put(",\"data\":");
    put_json_bytes(out_, verdict.text);
    out_.put(",\"keyline\":");
    if (verdict.kind == LineKind::computed) {
      // A computed line was at most 15 bytes long, so the data and its check character take at
      // most 16 here, and copy() stops at the end of the text.
      char keyline[kept_prefix_width + 1];
      verdict.text.copy(keyline, kept_prefix_width);
      keyline[verdict.text.size()] = verdict.check_character;
      put_json_bytes(out_, std::string_view(keyline, verdict.text.size() + 1));
    } else {
      out_.put("null");
    }
  } else {
    out_.put(",\"keyline\":");
    put_json_bytes(out_, verdict.text);
  }
  out_.put(",\"length\":");
  // The full length in bytes, even when the text above was cut: a line of 40 bytes shows 16 and
  // says 40.
  out_.put_number(line.length);
  out_.put(",\"check\":");
  if (verdict.check_character != '\0') put_json_bytes(out_, std::string_view(&verdict.check_character, 1));
  else out_.put("null");
  out_.put(",\"outcome\":\"");
  out_.put(outcome_name(outcome_index(verdict)));
  out_.put("\"}\n");
}

}  // namespace keyline_check
