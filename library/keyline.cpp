// The public entry points, over the scheme functions that the screen uses.

#include "keyline/keyline.h"

#include "schemes/schemes.h"

namespace keyline {
namespace {

std::size_t without_trailing_spaces(std::string_view text) {
  std::size_t length = text.size();
  while (length > 0 && text[length - 1] == ' ') --length;
  return length;
}

}  // namespace

std::optional<char> check_character(Scheme scheme, std::string_view data_part) {
  switch (scheme) {
    case Scheme::mod10_standard: return schemes::mod10_standard_check_character(data_part);
    case Scheme::mod10_reverse: return schemes::mod10_reverse_check_character(data_part);
    case Scheme::mod21: return schemes::mod21_check_character(data_part);
  }
  return std::nullopt;
}

// The same steps as the screen's check (schemes/keyline_check.h), without its fixed-width
// working fields: split off the typed check character, compute it from the data part
// through the scheme's own function, compare. The tests hold the two to the same answers.
Verification verify(Scheme scheme, std::string_view keyline) {
  Verification verification{Outcome::invalid_characters, without_trailing_spaces(keyline), {}, '0'};
  verification.keyline_without_check_digit.fill(' ');
  // A blank keyline has no check character; a field would cut a longer one, so it is refused.
  if (verification.keyline_length == 0 || verification.keyline_length > keyline_width) return verification;

  const std::string_view data_part = keyline.substr(0, verification.keyline_length - 1);
  const std::optional<char> computed = check_character(scheme, data_part);
  if (!computed) return verification;
  for (std::size_t i = 0; i < data_part.size(); ++i) verification.keyline_without_check_digit[i] = data_part[i];
  verification.check_digit = *computed;
  // Compared as typed: a lower-case or punctuation check character never matches.
  verification.outcome = keyline[data_part.size()] == *computed ? Outcome::passed : Outcome::invalid_check_digit;
  return verification;
}

std::string_view scheme_name(Scheme scheme) {
  switch (scheme) {
    case Scheme::mod10_standard: return "MOD 10 standard";
    case Scheme::mod10_reverse: return "MOD 10 reverse";
    case Scheme::mod21: return "MOD 21";
  }
  return "";
}

}  // namespace keyline
