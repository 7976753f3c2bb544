#pragma once
// A text argument as the library measures it: character by character, in the database's
// encoding. The library counts bytes, so a character outside ASCII (one byte in LATIN1,
// up to four in UTF-8) is handed to it as one byte that is no keyline character, as the
// Python package does with a str. Text that is all ASCII is handed over as it is.

#include <cstddef>
#include <string_view>

#include "keyline/keyline.h"

namespace keyline_postgresql {

// Room for a keyline of keyline_width characters and one more, which makes it too long.
struct TextStandIn {
  char characters[keyline::keyline_width + 1];
};

// The bytes of a keyline (trailing spaces dropped, as the library would) as the library
// is to see them: the bytes themselves when they are all ASCII, otherwise `stand_in`
// filled with at most keyline_width + 1 characters, each non-ASCII one as '\x7f'.
std::string_view keyline_text(const char* bytes, std::size_t length, TextStandIn& stand_in);

// The same for a data part, whose spaces are its own (invalid) characters.
std::string_view data_part_text(const char* bytes, std::size_t length, TextStandIn& stand_in);

}  // namespace keyline_postgresql
