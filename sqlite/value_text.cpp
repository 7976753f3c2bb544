#include "sqlite/value_text.h"

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3

namespace keyline_sqlite {

namespace {

// No keyline character and no space, so the library never trims it as a trailing space.
constexpr char outside_ascii = '\x7f';
constexpr std::size_t room = sizeof(TextStandIn::characters);

std::string_view value_bytes(sqlite3_value* value, bool& is_blob) {
  is_blob = sqlite3_value_type(value) == SQLITE_BLOB;
  const void* bytes = is_blob ? sqlite3_value_blob(value) : sqlite3_value_text(value);
  const auto length = static_cast<std::size_t>(sqlite3_value_bytes(value));
  if (bytes == nullptr) return {};
  return {static_cast<const char*>(bytes), length};
}

std::string_view as_characters(std::string_view text, bool is_blob, TextStandIn& stand_in) {
  // The common case: a short keyline in ASCII, or any blob, handed over as it is.
  if (is_blob) return text;
  if (text.size() <= room) {
    unsigned char high_bits = 0;
    for (const char byte : text) high_bits |= static_cast<unsigned char>(byte);
    if ((high_bits & 0x80) == 0) return text;
  }
  // A character is a byte that does not continue one before it (10xxxxxx). Beyond
  // `room` characters the answer is the same however many there are.
  std::size_t characters = 0;
  std::size_t at = 0;
  while (at < text.size() && characters < room) {
    const auto byte = static_cast<unsigned char>(text[at++]);
    if (byte < 0x80) {
      stand_in.characters[characters++] = static_cast<char>(byte);
      continue;
    }
    stand_in.characters[characters++] = outside_ascii;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  // Cut short: its last character must not be a space, or the library would trim it and
  // take a text too long for what it is not.
  if (at < text.size()) stand_in.characters[room - 1] = outside_ascii;
  return {stand_in.characters, characters};
}

}  // namespace

std::string_view keyline_text(sqlite3_value* value, TextStandIn& stand_in) {
  bool is_blob = false;
  const std::string_view text = keyline::without_trailing_spaces(value_bytes(value, is_blob));
  return as_characters(text, is_blob, stand_in);
}

std::string_view data_part_text(sqlite3_value* value, TextStandIn& stand_in) {
  bool is_blob = false;
  const std::string_view text = value_bytes(value, is_blob);
  return as_characters(text, is_blob, stand_in);
}

}  // namespace keyline_sqlite
