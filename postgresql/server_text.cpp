// The server's headers before any other, as postgres.h must be; kept out of the sorted block.
// clang-format off
#include "postgresql/server_headers.h"
// clang-format on

#include "postgresql/server_text.h"

namespace keyline_postgresql {

namespace {
// No keyline character and no space, so the library never trims it as a trailing space.
constexpr char outside_ascii = '\x7f';
constexpr std::size_t room = sizeof(TextStandIn::characters);
}  // namespace

std::string_view text_as_characters(const char* bytes, std::size_t length, TextStandIn& stand_in) {
  if (is_short_ascii(bytes, length)) return {bytes, length};
  // Every server encoding keeps the bytes of a non-ASCII character above 0x7f, so an
  // ASCII byte is always a character of its own. Beyond `room` characters the answer is
  // the same however many there are.
  std::size_t characters = 0;
  std::size_t at = 0;
  while (at < length && characters < room) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte < 0x80) {
      stand_in.characters[characters++] = static_cast<char>(byte);
      ++at;
      continue;
    }
    stand_in.characters[characters++] = outside_ascii;
    const auto width = static_cast<std::size_t>(pg_mblen(bytes + at));
    at += width == 0 || width > length - at ? length - at : width;
  }
  // Cut short: its last character must not be a space, or the library would trim it and
  // take a text too long for what it is not.
  if (at < length) stand_in.characters[room - 1] = outside_ascii;
  return {stand_in.characters, characters};
}

}  // namespace keyline_postgresql
