// The batch kernel's reference path and the choice of path at run time.

#include "keyline/batch.h"

#include <cstring>

namespace keyline {
namespace batch {

LinesVerified verify_lines_scalar(Scheme scheme, std::string_view text, Outcome* outcomes, std::size_t* line_ends,
                                  std::size_t capacity) noexcept {
  std::size_t lines = 0;
  std::size_t start = 0;
  while (lines < capacity && start < text.size()) {
    const void* newline = std::memchr(text.data() + start, '\n', text.size() - start);
    const std::size_t end =
        newline != nullptr ? static_cast<std::size_t>(static_cast<const char*>(newline) - text.data()) : text.size();
    outcomes[lines] = verify(scheme, text.substr(start, end - start)).outcome;
    if (line_ends != nullptr) line_ends[lines] = end;
    ++lines;
    start = newline != nullptr ? end + 1 : end;
  }
  return {lines, start};
}

void verify_keylines_scalar(Scheme scheme, const std::string_view* keylines, std::size_t count,
                            Outcome* outcomes) noexcept {
  for (std::size_t i = 0; i < count; ++i) outcomes[i] = verify(scheme, keylines[i]).outcome;
}

std::string_view path_name(Path path) noexcept {
  switch (path) {
    case Path::scalar: return "scalar";
    case Path::sse4: return "sse4";
    case Path::avx2: return "avx2";
  }
  return {};
}

bool is_supported(Path path) noexcept {
  switch (path) {
    case Path::scalar: return true;
#if defined(__x86_64__) && defined(__GNUC__)
    // The same instruction sets as the files of the paths are compiled for.
    case Path::sse4: return __builtin_cpu_supports("sse4.2") != 0 && __builtin_cpu_supports("popcnt") != 0;
    case Path::avx2:
      return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("bmi") != 0 &&
             __builtin_cpu_supports("bmi2") != 0 && __builtin_cpu_supports("popcnt") != 0;
#else
    case Path::sse4:
    case Path::avx2: return false;
#endif
  }
  return false;
}

namespace {

struct Functions {
  Path path;
  LinesFunction lines;
  KeylinesFunction keylines;
};

Functions functions_of(Path path) noexcept {
  switch (path) {
    case Path::scalar: break;
#if defined(__x86_64__)
    case Path::sse4: return {path, verify_lines_sse4, verify_keylines_sse4};
    case Path::avx2: return {path, verify_lines_avx2, verify_keylines_avx2};
#else
    case Path::sse4:
    case Path::avx2: break;
#endif
  }
  return {Path::scalar, verify_lines_scalar, verify_keylines_scalar};
}

Functions widest_supported() noexcept {
  if (is_supported(Path::avx2)) return functions_of(Path::avx2);
  if (is_supported(Path::sse4)) return functions_of(Path::sse4);
  return functions_of(Path::scalar);
}

// Chosen once, on first use; every later call goes straight through the pointers.
const Functions& chosen() noexcept {
  static const Functions functions = widest_supported();
  return functions;
}

}  // namespace

Path chosen_path() noexcept { return chosen().path; }

LinesVerified verify_lines_on(Path path, Scheme scheme, std::string_view text, Outcome* outcomes,
                              std::size_t* line_ends, std::size_t capacity) noexcept {
  return functions_of(path).lines(scheme, text, outcomes, line_ends, capacity);
}

void verify_keylines_on(Path path, Scheme scheme, const std::string_view* keylines, std::size_t count,
                        Outcome* outcomes) noexcept {
  functions_of(path).keylines(scheme, keylines, count, outcomes);
}

}  // namespace batch

LinesVerified verify_lines(Scheme scheme, std::string_view text, Outcome* outcomes, std::size_t* line_ends,
                           std::size_t capacity) noexcept {
  return batch::chosen().lines(scheme, text, outcomes, line_ends, capacity);
}

void verify_keylines(Scheme scheme, const std::string_view* keylines, std::size_t count, Outcome* outcomes) noexcept {
  batch::chosen().keylines(scheme, keylines, count, outcomes);
}

}  // namespace keyline
