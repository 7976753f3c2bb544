#include "sqlite/value_text.h"

namespace keyline_sqlite {

namespace {
// No keyline character and no space, so the library never trims it as a trailing space.
constexpr char outside_ascii = '\x7f';
constexpr std::size_t room = sizeof(TextStandIn::characters);
}  // namespace

std::string_view utf8_as_characters(std::string_view text, TextStandIn& stand_in) {
  if (is_short_ascii(text)) return text;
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

}  // namespace keyline_sqlite
