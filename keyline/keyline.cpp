// The public entry points: each scheme's arithmetic is data (weighted_modulus.h), computed
// through the tables made from it (contribution_tables.h); verifying is preparing the
// keyline, computing, and comparing.

#include "keyline/keyline.h"

#include "keyline/batch.h"
#include "keyline/contribution_tables.h"
#include "keyline/keyline_preparation.h"
#include "keyline/weighted_modulus.h"

namespace keyline {

// Each scheme's data is a constant here, so each call compiles into a loop of its own.
std::optional<char> check_character(Scheme scheme, std::string_view data_part) noexcept {
  switch (scheme) {
    case Scheme::mod10_standard:
      return check_character_by_table(mod10_standard_scheme, mod10_standard_contributions, data_part);
    case Scheme::mod10_reverse:
      return check_character_by_table(mod10_reverse_scheme, mod10_reverse_contributions, data_part);
    case Scheme::mod21: return check_character_by_table(mod21_scheme, mod21_contributions, data_part);
  }
  return std::nullopt;  // no such scheme
}

bool is_known_scheme(Scheme scheme) noexcept {
  for (const SchemeNames& entry : schemes)
    if (entry.scheme == scheme) return true;
  return false;
}

Verification verify(Scheme scheme, std::string_view keyline) noexcept {
  if (!is_known_scheme(scheme)) return {Outcome::unknown_scheme, 0, {}, std::nullopt};
  const PreparedKeyline prepared = prepare_keyline(keyline);
  if (prepared.length == 0) return {Outcome::blank, 0, {}, std::nullopt};
  if (prepared.length > keyline_width) return {Outcome::too_long, prepared.length, {}, std::nullopt};

  const std::optional<char> computed = check_character(scheme, prepared.data_part);
  if (!computed) return {Outcome::invalid_characters, prepared.length, prepared.data_part, std::nullopt};
  // Compared as typed: a lower-case or punctuation check character never matches.
  const Outcome outcome = prepared.typed_check_character == *computed ? Outcome::passed : Outcome::invalid_check_digit;
  return {outcome, prepared.length, prepared.data_part, computed};
}

bool is_valid(Scheme scheme, std::string_view keyline) noexcept {
  return verify(scheme, keyline).outcome == Outcome::passed;
}

std::optional<Scheme> scheme_from_name(std::string_view name) noexcept {
  for (const SchemeNames& entry : schemes)
    if (entry.name == name) return entry.scheme;
  return std::nullopt;
}

std::string_view scheme_name(Scheme scheme) noexcept {
  for (const SchemeNames& entry : schemes)
    if (entry.scheme == scheme) return entry.name;
  return {};
}

std::string_view scheme_title(Scheme scheme) noexcept {
  for (const SchemeNames& entry : schemes)
    if (entry.scheme == scheme) return entry.title;
  return {};
}

// The header's numbers as text, fixed when the library is compiled.
#define KEYLINE_TEXT(number) #number
#define KEYLINE_NUMBER_TEXT(number) KEYLINE_TEXT(number)
std::string_view version() noexcept {
  return KEYLINE_NUMBER_TEXT(KEYLINE_VERSION_MAJOR) "." KEYLINE_NUMBER_TEXT(
      KEYLINE_VERSION_MINOR) "." KEYLINE_NUMBER_TEXT(KEYLINE_VERSION_PATCH);
}

std::string_view outcome_name(Outcome outcome) noexcept {
  switch (outcome) {
    case Outcome::passed: return "passed";
    case Outcome::invalid_check_digit: return "invalid-check-digit";
    case Outcome::invalid_characters: return "invalid-characters";
    case Outcome::blank: return "blank";
    case Outcome::too_long: return "too-long";
    case Outcome::unknown_scheme: return "unknown-scheme";
  }
  return {};
}

}  // namespace keyline
