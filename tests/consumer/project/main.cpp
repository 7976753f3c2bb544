// Computes and verifies through the installed header and library alone; exits 0 when
// every answer is the expected one.
#include <keyline/keyline.h>

#include <cstdio>

int main() {
  int failures = 0;
  // Counts a wrong answer and goes on, so that one run reports all of them.
  const auto expect = [&failures](bool good, const char* what) {
    if (!good) {
      std::printf("wrong: %s\n", what);
      ++failures;
    }
  };
  // The same digits give 4 here and 3 below, so mixed-up schemes would show. A refusal equals no
  // character and fails too.
  expect(keyline::check_character(keyline::Scheme::mod10_standard, "7992739871") == '4', "MOD 10 check character");
  expect(keyline::check_character(keyline::Scheme::mod10_reverse, "7992739871") == '3', "MOD 10 reverse check character");
  expect(!keyline::check_character(keyline::Scheme::mod21, "abc"), "MOD 21 refuses lower case");
  // The keyline ends with its check character: 7992739871, then 4.
  expect(keyline::verify(keyline::Scheme::mod10_standard, "79927398714").outcome == keyline::Outcome::passed,
         "MOD 10 verification");
  expect(keyline::verify(keyline::Scheme::mod10_standard, "79927398713").outcome ==
             keyline::Outcome::invalid_check_digit,
         "MOD 10 wrong check digit");
  return failures == 0 ? 0 : 1;
}
