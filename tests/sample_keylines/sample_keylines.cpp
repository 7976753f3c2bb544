// Writes COUNT keylines with the library's answers for them, as tab-separated lines, to
// standard output, for the database extensions' tests to compare with their own answers:
//
//   scheme  keyline  outcome  data part  its check character (empty where it has none)
//
// The lines cycle through the schemes. Half carry the right check character, some with
// spaces after it; the rest are strings of any length up to 20 of keyline characters,
// spaces, lower-case letters and punctuation. The data part is the keyline without its
// last character. No line holds a tab, a backslash or a quote, so that every reader takes
// the fields as they are. The same COUNT and SEED always give the same lines.
//
//   sample_keylines COUNT [SEED]

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "keyline/keyline.h"

namespace {

// splitmix64: the same numbers on every platform and compiler.
class Numbers {
 public:
  explicit Numbers(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }

 private:
  std::uint64_t state_;
};

constexpr std::string_view stray_characters = " abcz.-*/#";

std::string random_text(Numbers& numbers, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    const std::string_view pool = numbers.below(8) == 0 ? stray_characters : keyline::keyline_characters;
    text += pool[numbers.below(pool.size())];
  }
  return text;
}

std::string keyline_for(Numbers& numbers, keyline::Scheme scheme) {
  if (numbers.below(2) == 0) return random_text(numbers, numbers.below(21));
  std::string data_part;
  const std::size_t length = numbers.below(keyline::data_part_width + 1);
  for (std::size_t i = 0; i < length; ++i)
    data_part += keyline::keyline_characters[numbers.below(keyline::keyline_characters.size())];
  const std::optional<char> check = keyline::check_character(scheme, data_part);
  std::string keyline = data_part + check.value_or('?');
  if (numbers.below(4) == 0) keyline.append(numbers.below(4) + 1, ' ');
  return keyline;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fputs("usage: sample_keylines COUNT [SEED]\n", stderr);
    return 2;
  }
  const unsigned long long count = std::strtoull(argv[1], nullptr, 10);
  Numbers numbers(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20261219);
  constexpr std::size_t scheme_count = sizeof keyline::schemes / sizeof keyline::schemes[0];
  for (unsigned long long n = 0; n < count; ++n) {
    const keyline::SchemeNames& names = keyline::schemes[n % scheme_count];
    const std::string keyline = keyline_for(numbers, names.scheme);
    const std::string_view data_part = std::string_view(keyline).substr(0, keyline.empty() ? 0 : keyline.size() - 1);
    const std::string_view outcome = keyline::outcome_name(keyline::verify(names.scheme, keyline).outcome);
    const std::optional<char> check = keyline::check_character(names.scheme, data_part);
    std::printf("%.*s\t%s\t%.*s\t%.*s\t%s\n", static_cast<int>(names.name.size()), names.name.data(), keyline.c_str(),
                static_cast<int>(outcome.size()), outcome.data(), static_cast<int>(data_part.size()), data_part.data(),
                check ? std::string(1, *check).c_str() : "");
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
