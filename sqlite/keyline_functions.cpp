#include "sqlite/keyline_functions.h"

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

#include "keyline/keyline.h"
#include "sqlite/value_text.h"

namespace keyline_sqlite {

namespace {

// The scheme named by the second argument, or null after setting an error. NULL is never
// passed here. The scheme of a constant name is kept with the statement (SQLite's
// auxiliary data), so it is read once: what is kept is an entry of the library's own
// list, which needs no freeing.
const keyline::SchemeNames* scheme_argument(sqlite3_context* context, sqlite3_value* name) {
  if (const void* kept = sqlite3_get_auxdata(context, 1)) return static_cast<const keyline::SchemeNames*>(kept);
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(name));
  const std::string_view text(bytes == nullptr ? "" : bytes, static_cast<std::size_t>(sqlite3_value_bytes(name)));
  for (const keyline::SchemeNames& names : keyline::schemes) {
    if (names.name == text) {
      sqlite3_set_auxdata(context, 1, const_cast<keyline::SchemeNames*>(&names), nullptr);
      return &names;
    }
  }
  // A long name is shown cut short, at the end of a UTF-8 character.
  std::size_t shown = std::min<std::size_t>(text.size(), 64);
  while (shown < text.size() && shown > 0 && (static_cast<unsigned char>(text[shown]) & 0xC0) == 0x80) --shown;
  char message[192];
  std::snprintf(message, sizeof message, "%s: unknown keyline scheme \"%.*s\"%s; the scheme is one of %.*s, %.*s, %.*s",
                static_cast<const char*>(sqlite3_user_data(context)), static_cast<int>(shown), text.data(),
                shown < text.size() ? "..." : "", static_cast<int>(keyline::schemes[0].name.size()),
                keyline::schemes[0].name.data(), static_cast<int>(keyline::schemes[1].name.size()),
                keyline::schemes[1].name.data(), static_cast<int>(keyline::schemes[2].name.size()),
                keyline::schemes[2].name.data());
  sqlite3_result_error(context, message, -1);
  return nullptr;
}

// The first argument's bytes: a BLOB's own, any other value's as UTF-8 text.
struct Argument {
  std::string_view bytes;
  bool is_blob;
  bool is_null;
};

Argument first_argument(sqlite3_value** arguments) {
  sqlite3_value* value = arguments[0];
  const int type = sqlite3_value_type(value);
  if (type == SQLITE_NULL || sqlite3_value_type(arguments[1]) == SQLITE_NULL) return {{}, false, true};
  const bool is_blob = type == SQLITE_BLOB;
  const void* bytes = is_blob ? sqlite3_value_blob(value) : sqlite3_value_text(value);
  const auto length = static_cast<std::size_t>(sqlite3_value_bytes(value));
  if (bytes == nullptr) return {{}, is_blob, false};  // an empty BLOB
  return {{static_cast<const char*>(bytes), length}, is_blob, false};
}

}  // namespace

static_assert(sizeof keyline::schemes / sizeof keyline::schemes[0] == 3, "the message names every scheme");

void verify(sqlite3_context* context, int /*count*/, sqlite3_value** arguments) {
  const Argument keyline = first_argument(arguments);
  if (keyline.is_null) return sqlite3_result_null(context);
  const keyline::SchemeNames* names = scheme_argument(context, arguments[1]);
  if (names == nullptr) return;
  TextStandIn stand_in;
  const keyline::Outcome outcome =
      keyline::verify(names->scheme, keyline_text(keyline.bytes, keyline.is_blob, stand_in)).outcome;
  const std::string_view name = keyline::outcome_name(outcome);
  sqlite3_result_text(context, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
}

void is_valid(sqlite3_context* context, int /*count*/, sqlite3_value** arguments) {
  const Argument keyline = first_argument(arguments);
  if (keyline.is_null) return sqlite3_result_null(context);
  const keyline::SchemeNames* names = scheme_argument(context, arguments[1]);
  if (names == nullptr) return;
  TextStandIn stand_in;
  const bool valid = keyline::is_valid(names->scheme, keyline_text(keyline.bytes, keyline.is_blob, stand_in));
  sqlite3_result_int(context, valid ? 1 : 0);
}

void check_character(sqlite3_context* context, int /*count*/, sqlite3_value** arguments) {
  const Argument data_part = first_argument(arguments);
  if (data_part.is_null) return sqlite3_result_null(context);
  const keyline::SchemeNames* names = scheme_argument(context, arguments[1]);
  if (names == nullptr) return;
  TextStandIn stand_in;
  const std::optional<char> character =
      keyline::check_character(names->scheme, data_part_text(data_part.bytes, data_part.is_blob, stand_in));
  if (!character) return sqlite3_result_null(context);
  sqlite3_result_text(context, &*character, 1, SQLITE_TRANSIENT);
}

}  // namespace keyline_sqlite
