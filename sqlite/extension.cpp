// The extension's entry point: registers the three functions on the connection that loads it.
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include "sqlite/keyline_functions.h"

namespace {

// Deterministic: the same arguments give the same answer, so SQLite may use the functions
// in indexes and constraints. Innocuous: they read nothing but their arguments, so they
// may run in views and triggers that come with a database file.
constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;

struct Function {
  const char* name;
  void (*call)(sqlite3_context*, int, sqlite3_value**);
};
constexpr Function functions[] = {
    {"keyline_verify", keyline_sqlite::verify},
    {"keyline_is_valid", keyline_sqlite::is_valid},
    {"keyline_check_character", keyline_sqlite::check_character},
};

}  // namespace

// Two arguments each: SQLite itself refuses a call with any other number. A function's
// name is its user data, for its messages.
extern "C" int sqlite3_keyline_init(sqlite3* db, char** /*error*/, const sqlite3_api_routines* api) {
  SQLITE_EXTENSION_INIT2(api);
  for (const Function& function : functions) {
    const int status = sqlite3_create_function_v2(db, function.name, 2, flags, const_cast<char*>(function.name),
                                                  function.call, nullptr, nullptr, nullptr);
    if (status != SQLITE_OK) return status;
  }
  return SQLITE_OK;
}
