// Any bytes as a buffer of lines, through every path of the batch kernel that this
// processor can run: each must give the scalar path's outcomes and line ends, which are
// verify's, line for line, whatever capacity it is given, and never read past the bytes.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "fuzz_check.h"
#include "keyline/batch.h"
#include "keyline/keyline.h"

namespace {

constexpr std::size_t most_lines = 4096;

void check_scheme(keyline::Scheme scheme, std::string_view text, std::size_t capacity) {
  static keyline::Outcome scalar_outcomes[most_lines];
  static std::size_t scalar_ends[most_lines];
  static keyline::Outcome outcomes[most_lines];
  static std::size_t ends[most_lines];
  const keyline::LinesVerified scalar = keyline::batch::verify_lines_on(keyline::batch::Path::scalar, scheme, text,
                                                                        scalar_outcomes, scalar_ends, capacity);
  for (std::size_t i = 0, start = 0; i < scalar.lines; start = scalar_ends[i++] + 1)
    FUZZ_CHECK(scalar_outcomes[i] == keyline::verify(scheme, text.substr(start, scalar_ends[i] - start)).outcome);
  for (keyline::batch::Path path : keyline::batch::all_paths) {
    if (path == keyline::batch::Path::scalar || !keyline::batch::is_supported(path)) continue;
    const keyline::LinesVerified vector =
        keyline::batch::verify_lines_on(path, scheme, text, outcomes, ends, capacity);
    FUZZ_CHECK(vector.lines == scalar.lines);
    FUZZ_CHECK(vector.bytes == scalar.bytes);
    FUZZ_CHECK(std::memcmp(outcomes, scalar_outcomes, scalar.lines * sizeof outcomes[0]) == 0);
    FUZZ_CHECK(std::memcmp(ends, scalar_ends, scalar.lines * sizeof ends[0]) == 0);
  }
}

}  // namespace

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
