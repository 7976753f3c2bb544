// Computes and verifies through the installed header and library alone; exits 0 when
// every answer is the expected one. Built as C++17, the oldest standard the header takes.
#include <keyline/keyline.h>

#include <cstdio>

int main() {
  int failures = 0;
  const auto expect = [&failures](bool good, const char* what) {
    if (!good) {
      std::printf("wrong: %s\n", what);
      ++failures;
    }
  };
  using keyline::Outcome;
  using keyline::Scheme;
  expect(keyline::check_character(Scheme::mod10_standard, "7992739871") == '4', "MOD 10 check character");
  expect(keyline::check_character(Scheme::mod10_reverse, "7992739871") == '3', "MOD 10 reverse check character");
  expect(!keyline::check_character(Scheme::mod21, "abc"), "MOD 21 refuses lower case");
  expect(keyline::is_valid(Scheme::mod10_standard, "79927398714"), "MOD 10 verification");
  const keyline::Verification wrong = keyline::verify(Scheme::mod10_standard, "79927398713");
  expect(wrong.outcome == Outcome::invalid_check_digit && wrong.check_character == '4' && wrong.length == 11,
         "MOD 10 wrong check digit");
  expect(keyline::scheme_from_name("mod21") == Scheme::mod21, "scheme from its name");
  expect(keyline::scheme_title(Scheme::mod10_reverse) == "MOD 10 reverse", "scheme title");
  return failures == 0 ? 0 : 1;
}
