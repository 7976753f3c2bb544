// Any bytes as a buffer of lines, through every path of the batch kernel that this
// processor can run: each entry must give the scalar path's answers, which are verify's
// and check_character's by the line rule (a line without its end, blank where it is,
// a data part without its trailing spaces), line for line, whatever capacity it is given (outcomes, check
// characters and line ends of verified lines, check characters of lines taken as data
// parts, the line count and the all-pass count), and never read past the bytes. Before
// the first input it names those paths on standard error.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "fuzz_check.h"
#include "keyline/batch.h"
#include "keyline/keyline.h"

namespace {

constexpr std::size_t most_lines = 4096;

// What the lines entries of one path wrote.
struct Lines {
  keyline::LinesVerified verified;
  keyline::Outcome outcomes[most_lines];
  char checks[most_lines];
  std::size_t ends[most_lines];
  keyline::LinesVerified data_parts;
  char data_part_checks[most_lines];
  std::size_t data_part_ends[most_lines];
};

void take_lines(const keyline::batch::PathFunctions& functions, keyline::Scheme scheme, std::string_view text,
                std::size_t capacity, Lines& lines) {
  lines.verified = functions.verify_lines(scheme, text, lines.outcomes, lines.checks, lines.ends, capacity);
  lines.data_parts =
      functions.check_characters_of_lines(scheme, text, lines.data_part_checks, lines.data_part_ends, capacity);
}

template <class T>
bool same(const T* a, const T* b, std::size_t count) {
  return std::memcmp(a, b, count * sizeof a[0]) == 0;
}

void check_scheme(keyline::Scheme scheme, std::string_view text, std::size_t capacity) {
  static Lines scalar;
  static Lines vector;
  static keyline::Outcome outcomes_only[most_lines];
  static std::size_t ends_only[most_lines];
  const keyline::batch::PathFunctions& reference = keyline::batch::scalar::functions;
  take_lines(reference, scheme, text, capacity, scalar);
  FUZZ_CHECK(scalar.data_parts.lines == scalar.verified.lines && scalar.data_parts.bytes == scalar.verified.bytes);
  FUZZ_CHECK(same(scalar.data_part_ends, scalar.ends, scalar.verified.lines));
  for (std::size_t i = 0, start = 0; i < scalar.verified.lines; start = scalar.ends[i++] + 1) {
    const std::string_view line = keyline::line_content(text.substr(start, scalar.ends[i] - start));
    if (keyline::is_blank_line(line)) {
      FUZZ_CHECK(scalar.outcomes[i] == keyline::Outcome::blank);
      FUZZ_CHECK(scalar.checks[i] == '\0' && scalar.data_part_checks[i] == '\0');
      continue;
    }
    const keyline::Verification verification = keyline::verify(scheme, line);
    FUZZ_CHECK(scalar.outcomes[i] == verification.outcome);
    FUZZ_CHECK(scalar.checks[i] == verification.check_character.value_or('\0'));
    const std::string_view data_part = keyline::without_trailing_spaces(line);
    FUZZ_CHECK(scalar.data_part_checks[i] == keyline::check_character(scheme, data_part).value_or('\0'));
  }
  const std::size_t newlines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  const std::size_t line_count = newlines + (!text.empty() && text.back() != '\n' ? 1 : 0);
  FUZZ_CHECK(reference.count_lines(text) == line_count);
  const std::optional<std::size_t> all_pass = reference.count_lines_if_all_pass(scheme, text);

  for (const keyline::batch::Path& path : keyline::batch::paths()) {
    if (path.functions == &reference || !path.supported()) continue;
    const keyline::batch::PathFunctions& functions = *path.functions;
    take_lines(functions, scheme, text, capacity, vector);
    const std::size_t lines = scalar.verified.lines;
    FUZZ_CHECK(vector.verified.lines == lines && vector.verified.bytes == scalar.verified.bytes);
    FUZZ_CHECK(same(vector.outcomes, scalar.outcomes, lines));
    FUZZ_CHECK(same(vector.checks, scalar.checks, lines));
    FUZZ_CHECK(same(vector.ends, scalar.ends, lines));
    FUZZ_CHECK(vector.data_parts.lines == lines && vector.data_parts.bytes == scalar.data_parts.bytes);
    FUZZ_CHECK(same(vector.data_part_checks, scalar.data_part_checks, lines));
    FUZZ_CHECK(same(vector.data_part_ends, scalar.ends, lines));
    // Without check characters, the same outcomes and ends.
    const keyline::LinesVerified verified =
        functions.verify_lines(scheme, text, outcomes_only, nullptr, ends_only, capacity);
    FUZZ_CHECK(verified.lines == lines && verified.bytes == scalar.verified.bytes);
    FUZZ_CHECK(same(outcomes_only, scalar.outcomes, lines));
    FUZZ_CHECK(same(ends_only, scalar.ends, lines));
    FUZZ_CHECK(functions.count_lines(text) == line_count);
    FUZZ_CHECK(functions.count_lines_if_all_pass(scheme, text) == all_pass);
  }
}

}  // namespace

// libFuzzer's setup hook, which fuzz/replay_main.cpp calls too: the paths compared with
// the scalar one on this processor, so that a run says what it covered.
// "batch_fuzz: the paths checked against the scalar one: avx512vbmi avx512 avx2 sse4.2"
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::fputs("batch_fuzz: the paths checked against the scalar one:", stderr);
  bool any = false;
  for (const keyline::batch::Path& path : keyline::batch::paths()) {
    if (path.functions == &keyline::batch::scalar::functions || !path.supported()) continue;
    std::fprintf(stderr, " %.*s", static_cast<int>(path.name.size()), path.name.data());
    any = true;
  }
  std::fputs(any ? "\n" : " none\n", stderr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses a capacity, so that stopping early is tried as well; the rest,
  // copied to a block of exactly its size, is the text.
  const std::size_t capacity = data[0] == 0 ? most_lines : 1 + data[0] % 16;
  const std::unique_ptr<char[]> text(new char[size - 1 + 1]);
  std::memcpy(text.get(), data + 1, size - 1);
  for (const keyline::SchemeNames& scheme : keyline::schemes)
    check_scheme(scheme.scheme, {text.get(), size - 1}, capacity);
  return 0;
}
