#pragma once
// A function argument as the library measures it. TEXT (and a number, as SQLite writes
// it) is UTF-8, taken character by character: a character outside ASCII is handed to the
// library as one byte that is no keyline character, as the Python package does with a
// str. A BLOB is its bytes, each one a character.

#include <cstddef>
#include <string_view>

#include "keyline/keyline.h"

struct sqlite3_value;

namespace keyline_sqlite {

// Room for a keyline of keyline_width characters and one more, which makes it too long.
struct TextStandIn {
  char characters[keyline::keyline_width + 1];
};

// A keyline (its trailing spaces dropped, as the library would) as the library is to see it.
std::string_view keyline_text(sqlite3_value* value, TextStandIn& stand_in);

// The same for a data part, whose spaces are its own (invalid) characters.
std::string_view data_part_text(sqlite3_value* value, TextStandIn& stand_in);

}  // namespace keyline_sqlite
