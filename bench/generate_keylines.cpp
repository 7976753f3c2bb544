// Writes COUNT keylines of 16 characters for a scheme to standard output, from a fixed
// seed: every even-numbered line carries the right check character, every odd one a wrong
// one, so half pass; with "all", every line passes. The same arguments always give the
// same file.
//
//   generate_keylines COUNT [mod10|mod10-reverse|mod21] [SEED] [half|all]

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "keyline/keyline.h"

namespace {

using keyline::keyline_characters;

// A wrong check character of the same kind: the next digit, or the next letter A to U.
char wrong_check(char right) {
  if (right >= '0' && right <= '9') return right == '9' ? '0' : static_cast<char>(right + 1);
  return right == 'U' ? 'A' : static_cast<char>(right + 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: generate_keylines COUNT [mod10|mod10-reverse|mod21] [SEED] [half|all]\n", stderr);
    return 2;
  }
  const unsigned long long count = std::strtoull(argv[1], nullptr, 10);
  const std::optional<keyline::Scheme> scheme = keyline::scheme_from_name(argc > 2 ? argv[2] : "mod10");
  if (!scheme) {
    std::fputs("generate_keylines: unknown scheme (mod10, mod10-reverse, mod21)\n", stderr);
    return 2;
  }
  std::uint64_t state = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 20240601;
  const bool all_pass = argc > 4 && std::string_view(argv[4]) == "all";

  static std::array<char, std::size_t{1} << 20> buffer;
  constexpr std::size_t record = keyline::keyline_width + 1;
  std::size_t used = 0;
  for (unsigned long long n = 0; n < count; ++n) {
    char* line = buffer.data() + used;
    for (std::size_t i = 0; i < keyline::data_part_width; ++i) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;  // 64-bit LCG
      line[i] = keyline_characters[(state >> 33) % keyline_characters.size()];
    }
    const char right =
        keyline::check_character(*scheme, std::string_view(line, keyline::data_part_width)).value_or('0');
    line[keyline::data_part_width] = all_pass || n % 2 == 0 ? right : wrong_check(right);
    line[keyline::keyline_width] = '\n';
    used += record;
    if (buffer.size() - used < record || n + 1 == count) {
      if (::write(1, buffer.data(), used) != static_cast<ssize_t>(used)) return 1;
      used = 0;
    }
  }
  return 0;
}
