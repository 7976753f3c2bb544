#pragma once
// How bytes from the input are shown. Text output shows every byte that is not printable
// ASCII, and the backslash, as \xHH (a backslash as \\), so that each report stays one
// readable line. JSON carries bytes as an object: {"text":"..."} when they are valid UTF-8
// (a quote, a backslash and the control characters escaped), else {"bytes":"BASE64"} with
// every byte as it was, so that any input is carried without loss, the output stays
// UTF-8, and a reader finds the same kind of value in a field whatever it holds.
//
// The pointer forms write at `to`, which must have room for the most they can write, and
// give where they ended; the OutputBuffer forms take bytes of any length.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "tools/keyline_check/report/output_buffer.h"

namespace keyline_check {

constexpr std::size_t most_text_escaped(std::size_t bytes) { return 4 * bytes; }

inline char* put_bytes(char* to, std::string_view bytes) {
  std::memcpy(to, bytes.data(), bytes.size());
  return to + bytes.size();
}
// The same for at most 32 bytes, with two moves of a fixed size that overlap, rather than
// a call: the pieces of a record are mostly this short.
inline char* put_short(char* to, std::string_view bytes) {
  const char* const from = bytes.data();
  const std::size_t n = bytes.size();
  if (n >= 16) {
    std::memcpy(to, from, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
  return to + n;
}
inline char* put_piece(char* to, std::string_view bytes) {
  return bytes.size() <= 32 ? put_short(to, bytes) : put_bytes(to, bytes);
}

// Whether every byte is printable ASCII other than the backslash and the quote, which
// text and JSON both carry as they are.
bool all_plain(std::string_view bytes);
char* put_text_escaped(char* to, std::string_view bytes);
char* put_json_bytes(char* to, std::string_view bytes);
// The same for bytes known to be plain (see all_plain).
inline char* put_json_plain(char* to, std::string_view bytes) {
  to = put_bytes(to, "{\"text\":\"");
  to = put_piece(to, bytes);
  return put_bytes(to, "\"}");
}
// A number of at most two digits, as a keyline's length is, without dividing; others
// the long way.
inline char* put_small_decimal(char* to, std::uint64_t number) {
  if (number < 10) {
    *to++ = static_cast<char>('0' + number);
    return to;
  }
  if (number < 100) {
    *to++ = static_cast<char>('0' + number / 10);
    *to++ = static_cast<char>('0' + number % 10);
    return to;
  }
  return put_decimal(to, number);
}

void put_text_escaped(OutputBuffer& out, std::string_view bytes);

}  // namespace keyline_check
