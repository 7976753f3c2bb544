#pragma once
// keyline_verify, keyline_is_valid and keyline_check_character, as SQLite calls them:
// two arguments each, a keyline (or data part) and a scheme's name.

struct sqlite3_context;
struct sqlite3_value;

namespace keyline_sqlite {

// The outcome's name, as the tool writes it: 'passed', 'invalid-check-digit', ...
void verify(sqlite3_context* context, int count, sqlite3_value** arguments);
// 1 when the keyline passes, 0 when it does not.
void is_valid(sqlite3_context* context, int count, sqlite3_value** arguments);
// The check character as text, NULL where the data part has none.
void check_character(sqlite3_context* context, int count, sqlite3_value** arguments);

}  // namespace keyline_sqlite
