/*
 * Decides how input bytes appear in text and JSON, and writes them so. Both forms first ask
 * all_plain, which tests eight bytes at a time, and copy plain bytes as they are; the rest goes
 * byte by byte through escapes or, for JSON that is not valid UTF-8, base64. The pointer forms
 * check no bounds, so the caller provides room for the worst case; the OutputBuffer form claims
 * that room piece by piece.
 */
#include "tools/keyline_check/report/escaping.h"

#include <cstdint>
#include <cstring>

#include "tools/keyline_check/verdict/sink.h"

namespace keyline_check {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";
constexpr char base64_digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr unsigned byte_of(char c) { return static_cast<unsigned char>(c); }

// Eight bytes at a time, each tested for a high bit, for being below ' ', and for being
// DEL, a backslash or a quote, all in one word.
constexpr std::uint64_t ones = 0x0101010101010101;
constexpr std::uint64_t highs = 0x8080808080808080;
// A borrow out of a zero byte can also mark a 0x01 just above it, so the marks do not say which
// byte matched. Whether the result is zero is still exact, and that is all eight_plain uses.
constexpr std::uint64_t zero_bytes(std::uint64_t word) { return (word - ones) & ~word & highs; }
constexpr bool eight_plain(std::uint64_t word) {
  // Subtracting 0x20 sets the high bit for bytes below a space, but also for those from 0xA0 up;
  // ~word drops the latter, which the word & highs test catches.
  const std::uint64_t below_space = (word - ' ' * ones) & ~word & highs;
  const std::uint64_t odd =
      zero_bytes(word ^ (0x7F * ones)) | zero_bytes(word ^ ('\\' * ones)) | zero_bytes(word ^ ('"' * ones));
  return ((word & highs) | below_space | odd) == 0;
}
static_assert(eight_plain(0x2041415A5A302F7E) && !eight_plain(0x2041415A5A302F7F) && !eight_plain(0x2041415A5A5C2F7E) &&
              !eight_plain(0x1F41415A5A302F7E) && !eight_plain(0x2041415A5A302280) && !eight_plain(0x2041C15A5A302F7E));

// memcpy allows any alignment, and byte order does not matter because each byte gets the same
// tests.
std::uint64_t eight_at(const char* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, 8);
  return word;
}

// The length of the UTF-8 sequence starting at bytes[i], or 0 when none starts there:
// no overlong form, no surrogate, nothing past U+10FFFF.
std::size_t utf8_sequence(std::string_view bytes, std::size_t i) {
  const unsigned first = byte_of(bytes[i]);
  if (first < 0x80) return 1;
  std::size_t count = 0;
  unsigned low = 0x80, high = 0xBF;  // the range of the second byte
  // 0xC0 and 0xC1 could only start overlong forms, so they fall through to 0, as do stray
  // continuation bytes.
  if (first >= 0xC2 && first <= 0xDF) {
    count = 2;
  } else if (first >= 0xE0 && first <= 0xEF) {
    count = 3;
    low = first == 0xE0 ? 0xA0 : 0x80;
    // ED A0 80 would be the surrogate U+D800: its second byte is above 0x9F, so the result is 0.
    high = first == 0xED ? 0x9F : 0xBF;
  } else if (first >= 0xF0 && first <= 0xF4) {
    count = 4;
    low = first == 0xF0 ? 0x90 : 0x80;
    high = first == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the bytes is invalid; this must come before the loop, which
  // reads count - 1 bytes ahead.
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

// {"text":"..."}
char* put_json_string(char* to, std::string_view text) {
  to = put_bytes(to, "{\"text\":\"");
  for (char c : text) {
    if (c == '"' || c == '\\') {
      *to++ = '\\';
      *to++ = c;
    } else if (byte_of(c) < 0x20 || c == 0x7F) {
      // One byte becomes six here, the most any byte takes in JSON. Bytes from 0x80 up are copied,
      // as is_utf8 has already accepted them.
      const char escaped[6] = {'\\', 'u', '0', '0', hex_digits[byte_of(c) >> 4], hex_digits[byte_of(c) & 15]};
      to = put_bytes(to, {escaped, 6});
    } else {
      *to++ = c;
    }
  }
  return put_bytes(to, "\"}");
}

char* put_base64(char* to, std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t count = bytes.size() - i < 3 ? bytes.size() - i : 3;
    // Missing bytes of the last group stay zero and their digits become '=': the single byte 0x4D
    // gives "TQ==".
    std::uint32_t group = byte_of(bytes[i]) << 16;
    if (count > 1) group |= byte_of(bytes[i + 1]) << 8;
    if (count > 2) group |= byte_of(bytes[i + 2]);
    *to++ = base64_digits[group >> 18 & 63];
    *to++ = base64_digits[group >> 12 & 63];
    *to++ = count > 1 ? base64_digits[group >> 6 & 63] : '=';
    *to++ = count > 2 ? base64_digits[group & 63] : '=';
  }
  return to;
}

// Bytes of any length are escaped in pieces that each fit what one claim may ask for.
constexpr std::size_t piece_size = 256;

}  // namespace

bool all_plain(std::string_view bytes) {
  const char* const data = bytes.data();
  const std::size_t n = bytes.size();
  if (n < 8) {
    for (char c : bytes)
      if (!is_plain(c)) return false;
    return true;
  }
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8)
    if (!eight_plain(eight_at(data + i))) return false;
  // The tail is tested by a word that ends at the last byte: for 13 bytes the loop covers 0 to 7
  // and this covers 5 to 12. The short case above ensures that n - 8 does not wrap.
  return i == n || eight_plain(eight_at(data + n - 8));  // the last, overlapping
}

char* put_text_escaped(char* to, std::string_view bytes) {
  if (all_plain(bytes)) return put_piece(to, bytes);
  for (char c : bytes) {
    if (c == '\\') {
      *to++ = '\\';
      *to++ = '\\';
    } else if (is_plain(c) || c == '"') {
      *to++ = c;
    } else {
      const char escaped[4] = {'\\', 'x', hex_digits[byte_of(c) >> 4], hex_digits[byte_of(c) & 15]};
      to = put_bytes(to, {escaped, 4});
    }
  }
  return to;
}

// Plain bytes, and so empty ones, skip the UTF-8 check. A lone 0xE9 is not UTF-8 and becomes
// {"bytes":"6Q=="}.
char* put_json_bytes(char* to, std::string_view bytes) {
  if (all_plain(bytes)) return put_json_plain(to, bytes);
  if (is_utf8(bytes)) return put_json_string(to, bytes);
  to = put_bytes(to, "{\"bytes\":\"");
  to = put_base64(to, bytes);
  return put_bytes(to, "\"}");
}

void put_text_escaped(OutputBuffer& out, std::string_view bytes) {
  while (!bytes.empty()) {
    const std::string_view piece = bytes.substr(0, piece_size);
    // Each claim is for four bytes per input byte, at most 1024, and commit receives the end
    // actually reached. A piece may split a UTF-8 sequence without harm, since text escapes every
    // byte on its own.
    out.commit(put_text_escaped(out.claim(most_text_escaped(piece.size())), piece));
    bytes.remove_prefix(piece.size());
  }
}

}  // namespace keyline_check
