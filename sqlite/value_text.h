#pragma once
// A function argument as the library measures it. TEXT (and a number, as SQLite writes
// it) is UTF-8, taken character by character: a character outside ASCII is handed to the
// library as one byte that is no keyline character, as the Python package does with a
// str. A BLOB is its bytes, each one a character.
//
// The short ASCII text of almost every row is decided here, inline, for it is on the path
// of every call.

#include <cstddef>
#include <string_view>

#include "keyline/keyline.h"

namespace keyline_sqlite {

// Room for a keyline of keyline_width characters and one more, which makes it too long.
struct TextStandIn {
  char characters[keyline::keyline_width + 1];
};

inline bool is_short_ascii(std::string_view text) {
  if (text.size() > sizeof(TextStandIn::characters)) return false;
  unsigned char high_bits = 0;
  for (const char byte : text) high_bits |= static_cast<unsigned char>(byte);
  return (high_bits & 0x80) == 0;
}

// Any other UTF-8 text: `stand_in` filled with its first characters (at most
// keyline_width + 1), each non-ASCII one as '\x7f'.
std::string_view utf8_as_characters(std::string_view text, TextStandIn& stand_in);

// A keyline's bytes as the library is to see them: a BLOB's as they are, and TEXT's as
// they are when short and all ASCII (the library drops trailing spaces itself), otherwise
// without its trailing spaces in `stand_in`.
inline std::string_view keyline_text(std::string_view bytes, bool is_blob, TextStandIn& stand_in) {
  if (is_blob || is_short_ascii(bytes)) return bytes;
  return utf8_as_characters(keyline::without_trailing_spaces(bytes), stand_in);
}

// The same for a data part, whose spaces are its own (invalid) characters.
inline std::string_view data_part_text(std::string_view bytes, bool is_blob, TextStandIn& stand_in) {
  if (is_blob || is_short_ascii(bytes)) return bytes;
  return utf8_as_characters(bytes, stand_in);
}

}  // namespace keyline_sqlite
