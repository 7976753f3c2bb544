// Any bytes as a keyline, into each scheme's verification. The length is that of the
// text without its trailing spaces, the outcome says blank or too long exactly when it
// is, a keyline passes only when its typed check character is the computed one, and the
// check characters agree with a plain recomputation from the rules of each scheme (not
// through the library's tables), so that a wrong table entry or weight shows. The whole
// input is also given to the check-character function as a data part, and to the
// schemes' arithmetic, which the library's tables must agree with.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "fuzz_check.h"
#include "keyline/keyline.h"
#include "keyline/weighted_modulus.h"

namespace {

using keyline::Outcome;
using keyline::Scheme;

constexpr std::string_view keyline_characters = "/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

bool is_valid_data_part(std::string_view data_part) {
  return data_part.size() <= 15 && std::all_of(data_part.begin(), data_part.end(), [](char c) {
           return keyline_characters.find(c) != std::string_view::npos;
         });
}

// MOD 10: a character's value is the low four bits of its code; from the left, weights
// 2, 1, 2, ...; the digits of each product are added; the check digit brings the sum up
// to a multiple of ten.
char mod10_digit(std::string_view data_part) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < data_part.size(); ++i) {
    const unsigned value = static_cast<unsigned char>(data_part[i]) & 0x0Fu;
    const unsigned product = value * (i % 2 == 0 ? 2u : 1u);
    sum += product / 10 + product % 10;
  }
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

std::string_view reversed(std::string_view text, char (&buffer)[16]) {
  std::reverse_copy(text.begin(), text.end(), buffer);
  return {buffer, text.size()};
}

// MOD 21: a character's value is its place in "/A..Z0..9" from 0; position k of N weighs
// N + 2 - k; the remainder r of the sum by 21 gives letter 21 - r of "A".."U".
char mod21_letter(std::string_view data_part) {
  const std::size_t count = data_part.size();
  unsigned sum = 0;
  constexpr std::string_view order = "/ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (std::size_t k = 1; k <= count; ++k) {
    const auto value = static_cast<unsigned>(order.find(data_part[k - 1]));
    sum += value * static_cast<unsigned>(count + 2 - k);
  }
  return static_cast<char>('A' + 20 - sum % 21);
}

std::optional<char> expected_check_character(Scheme scheme, std::string_view data_part) {
  if (!is_valid_data_part(data_part)) return std::nullopt;
  char buffer[16];
  switch (scheme) {
    case Scheme::mod10_standard: return mod10_digit(data_part);
    case Scheme::mod10_reverse: return mod10_digit(reversed(data_part, buffer));
    case Scheme::mod21: return mod21_letter(data_part);
  }
  return std::nullopt;
}

bool in_alphabet(Scheme scheme, char c) {
  return scheme == Scheme::mod21 ? c >= 'A' && c <= 'U' : c >= '0' && c <= '9';
}

void check_scheme(Scheme scheme, std::string_view keyline) {
  const std::size_t last = keyline.find_last_not_of(' ');
  const std::size_t length = last == std::string_view::npos ? 0 : last + 1;

  const keyline::Verification result = keyline::verify(scheme, keyline);
  FUZZ_CHECK(result.length == length);
  FUZZ_CHECK((result.outcome == Outcome::blank) == (length == 0));
  FUZZ_CHECK((result.outcome == Outcome::too_long) == (length > 16));
  FUZZ_CHECK(keyline::is_valid(scheme, keyline) == (result.outcome == Outcome::passed));

  const std::optional<char> expected =
      length == 0 || length > 16 ? std::nullopt : expected_check_character(scheme, keyline.substr(0, length - 1));
  if (!expected) {
    FUZZ_CHECK(!result.check_character);
    FUZZ_CHECK(result.outcome != Outcome::passed && result.outcome != Outcome::invalid_check_digit);
  } else {
    const char typed_check = keyline[length - 1];
    FUZZ_CHECK(result.check_character == expected);
    FUZZ_CHECK(in_alphabet(scheme, *result.check_character));
    FUZZ_CHECK((result.outcome == Outcome::passed) == (typed_check == *expected));
    FUZZ_CHECK(result.outcome == Outcome::passed || result.outcome == Outcome::invalid_check_digit);
    // The data part is the keyline's own characters before the check character.
    FUZZ_CHECK(result.data_part.data() == keyline.data());
    FUZZ_CHECK(result.data_part.size() == length - 1);
  }
  // A data part of any length and content: the library, a plain recomputation and the
  // schemes' arithmetic agree.
  const std::optional<char> any = keyline::check_character(scheme, keyline);
  FUZZ_CHECK(any == expected_check_character(scheme, keyline));
  FUZZ_CHECK(any == keyline::check_character_of(keyline::arithmetic_of(scheme), keyline));
  if (any) FUZZ_CHECK(in_alphabet(scheme, *any));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (const keyline::SchemeNames& scheme : keyline::schemes) check_scheme(scheme.scheme, input);
  return 0;
}
