// Any 16 bytes as a typed keyline, into each of the three checks. Every output stays
// within its width and alphabet, the outcome is one of the three, a keyline passes only
// when its typed check character is the computed one, and the check characters agree
// with a plain recomputation from the rules of each scheme (not through the program's
// character tables), so that a wrong table entry or weight shows.
//
// Input: the first 16 bytes are the keyline field (a shorter input is padded with
// spaces, as the field is). The whole input is also given to the check-character
// functions as a data part of any length.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

#include "console/run_time_error.h"
#include "fuzz_check.h"
#include "schemes/schemes.h"

namespace {

using schemes::CheckResult;
using schemes::Outcome;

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

enum class Scheme { mod10_standard, mod10_reverse, mod21 };

std::optional<char> expected_check_character(Scheme scheme, std::string_view data_part) {
  if (!is_valid_data_part(data_part)) return std::nullopt;
  char buffer[16];
  switch (scheme) {
    case Scheme::mod10_standard:
      return mod10_digit(data_part);
    case Scheme::mod10_reverse:
      return mod10_digit(reversed(data_part, buffer));
    case Scheme::mod21:
      return mod21_letter(data_part);
  }
  return std::nullopt;
}

std::optional<char> program_check_character(Scheme scheme, std::string_view data_part) {
  switch (scheme) {
    case Scheme::mod10_standard:
      return schemes::mod10_standard_check_character(data_part);
    case Scheme::mod10_reverse:
      return schemes::mod10_reverse_check_character(data_part);
    case Scheme::mod21:
      return schemes::mod21_check_character(data_part);
  }
  return std::nullopt;
}

CheckResult program_check(Scheme scheme, const schemes::Keyline& keyline) {
  switch (scheme) {
    case Scheme::mod10_standard:
      return schemes::check_mod10_standard(keyline);
    case Scheme::mod10_reverse:
      return schemes::check_mod10_reverse(keyline);
    case Scheme::mod21:
      break;
  }
  return schemes::check_mod21(keyline);
}

bool in_alphabet(Scheme scheme, char c) {
  return scheme == Scheme::mod21 ? c >= 'A' && c <= 'U' : c >= '0' && c <= '9';
}

void check_scheme(Scheme scheme, const schemes::Keyline& keyline, std::string_view whole_input) {
  const std::string_view typed = keyline.view();
  const std::size_t last = typed.find_last_not_of(' ');
  const std::size_t length = last == std::string_view::npos ? 0 : last + 1;

  const CheckResult result = program_check(scheme, keyline);
  FUZZ_CHECK(result.keyline_length <= 16);
  FUZZ_CHECK(result.keyline_length == length);
  FUZZ_CHECK(result.keyline_without_check_digit.view().size() == 16);
  FUZZ_CHECK(static_cast<std::uint8_t>(result.outcome) <= static_cast<std::uint8_t>(Outcome::invalid_characters));

  const std::optional<char> expected =
      length == 0 ? std::nullopt : expected_check_character(scheme, typed.substr(0, length - 1));
  if (!expected) {
    FUZZ_CHECK(result.outcome == Outcome::invalid_characters);
    FUZZ_CHECK(result.check_digit == '0');
    FUZZ_CHECK(result.keyline_without_check_digit.is_blank());
  } else {
    const char typed_check = typed[length - 1];
    FUZZ_CHECK(in_alphabet(scheme, result.check_digit));
    FUZZ_CHECK(result.check_digit == *expected);
    FUZZ_CHECK((result.outcome == Outcome::passed) == (typed_check == *expected));
    FUZZ_CHECK(result.outcome != Outcome::invalid_characters);
    // The data part as typed, then spaces, over all 16 places.
    const std::string_view shown = result.keyline_without_check_digit.view();
    FUZZ_CHECK(shown.substr(0, length - 1) == typed.substr(0, length - 1));
    FUZZ_CHECK(shown.find_first_not_of(' ', length - 1) == std::string_view::npos);
  }
  // The computing function, given the data part, agrees with the check.
  if (length > 0) {
    const std::optional<char> computed = program_check_character(scheme, typed.substr(0, length - 1));
    FUZZ_CHECK(computed == expected);
  }
  // And with a data part of any length and content.
  const std::optional<char> any = program_check_character(scheme, whole_input);
  FUZZ_CHECK(any == expected_check_character(scheme, whole_input));
  if (any) FUZZ_CHECK(in_alphabet(scheme, *any));
}

[[noreturn]] void run_time_error_is_a_fault() {
  std::fprintf(stderr, "a run-time error stopped a check\n");
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  console::set_cleanup_before_stop(run_time_error_is_a_fault);
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const schemes::Keyline keyline(input.substr(0, std::min<std::size_t>(size, 16)));
  for (Scheme scheme : {Scheme::mod10_standard, Scheme::mod10_reverse, Scheme::mod21})
    check_scheme(scheme, keyline, input);
  return 0;
}
