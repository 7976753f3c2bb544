#pragma once
// The verification that the three checks share: prepare the keyline, compute the check
// character of its data part, and compare it with the typed check character.

#include <optional>
#include <string_view>

#include "schemes/keyline_preparation.h"
#include "schemes/schemes.h"

namespace schemes {

using CheckCharacterFunction = std::optional<char> (*)(std::string_view data_part);

// Each check is this routine with its own scheme's check-character function.
inline CheckResult check_keyline(const Keyline& keyline, CheckCharacterFunction check_character) {
  const PreparedKeyline prepared = prepare_keyline(keyline);
  CheckResult result{prepared.keyline_length, {}, '0', Outcome::invalid_characters};
  if (prepared.keyline_length == 0) return result;  // nothing typed: no check character to verify

  const std::optional<char> computed = check_character(prepared.data_part());
  if (!computed) return result;

  // The work area holds the data part then spaces, as the field shows it.
  result.keyline_without_check_digit = std::string_view(prepared.work_area.data(), work_area_width);
  result.check_digit = *computed;
  // Characters are compared as they are: a lower-case or punctuation check character never matches.
  result.outcome = prepared.typed_check_character == *computed ? Outcome::passed
                                                               : Outcome::invalid_check_digit;
  return result;
}

}  // namespace schemes
