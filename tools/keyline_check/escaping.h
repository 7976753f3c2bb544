#pragma once
// How bytes from the input are shown. Text output shows every byte that is not printable
// ASCII, and the backslash, as \xHH (a backslash as \\), so that each report stays one
// readable line. JSON carries bytes as a string when they are valid UTF-8 (a quote, a
// backslash and the control characters escaped), else as {"bytes":"BASE64"} with every
// byte as it was, so that any input is carried without loss and the output stays UTF-8.
//
// The pointer forms write at `to`, which must have room for the most they can write, and
// give where they ended; the OutputBuffer forms take bytes of any length.

#include <cstddef>
#include <cstring>
#include <string_view>

#include "tools/keyline_check/output_buffer.h"

namespace keyline_check {

constexpr std::size_t most_text_escaped(std::size_t bytes) { return 4 * bytes; }
constexpr std::size_t most_json_bytes(std::size_t bytes) { return 6 * bytes + 16; }

inline char* put_bytes(char* to, std::string_view bytes) {
  std::memcpy(to, bytes.data(), bytes.size());
  return to + bytes.size();
}
char* put_text_escaped(char* to, std::string_view bytes);
char* put_json_bytes(char* to, std::string_view bytes);

void put_text_escaped(OutputBuffer& out, std::string_view bytes);
void put_json_bytes(OutputBuffer& out, std::string_view bytes);

// "keyline-check: NAME: what went wrong", the name escaped like a keyline.
void put_file_error(OutputBuffer& messages, std::string_view name, int error_number);

}  // namespace keyline_check
