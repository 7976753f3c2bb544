#pragma once
// A text argument as the library measures it: character by character, in the database's
// encoding. The library counts bytes, so a character outside ASCII (one byte in LATIN1,
// up to four in UTF-8) is handed to it as one byte that is no keyline character, as the
// Python package does with a str. Text that is all ASCII is handed over as it is.
//
// The short ASCII text of almost every row is decided here, inline, for it is on the path
// of every call.

#include <cstddef>
#include <string_view>

#include "keyline/keyline.h"

namespace keyline_postgresql {

// Room for a keyline of keyline_width characters and one more, which makes it too long.
struct TextStandIn {
  char characters[keyline::keyline_width + 1];
};

inline bool is_short_ascii(const char* bytes, std::size_t length) {
  if (length > sizeof(TextStandIn::characters)) return false;
  unsigned char high_bits = 0;
  for (std::size_t i = 0; i < length; ++i) high_bits |= static_cast<unsigned char>(bytes[i]);
  return (high_bits & 0x80) == 0;
}

// Any other text: `stand_in` filled with its first characters (at most keyline_width + 1),
// each non-ASCII one as '\x7f'.
std::string_view text_as_characters(const char* bytes, std::size_t length, TextStandIn& stand_in);

// The bytes of a keyline as the library is to see them: the bytes themselves when they are
// short and all ASCII (the library drops trailing spaces itself), otherwise the text
// without its trailing spaces in `stand_in`.
inline std::string_view keyline_text(const char* bytes, std::size_t length, TextStandIn& stand_in) {
  if (is_short_ascii(bytes, length)) return {bytes, length};
  return text_as_characters(bytes, keyline::without_trailing_spaces({bytes, length}).size(), stand_in);
}

// The same for a data part, whose spaces are its own (invalid) characters.
inline std::string_view data_part_text(const char* bytes, std::size_t length, TextStandIn& stand_in) {
  if (is_short_ascii(bytes, length)) return {bytes, length};
  return text_as_characters(bytes, length, stand_in);
}

}  // namespace keyline_postgresql
