// The batch kernel's reference path and the choice of path at run time.

#include "keyline/batch.h"

#include <cstdlib>
#include <cstring>

namespace keyline {
namespace batch {
namespace {

// The end of the line that starts at `start`: its newline, or the end of the text.
std::size_t end_of_line(std::string_view text, std::size_t start) noexcept {
  const void* newline = std::memchr(text.data() + start, '\n', text.size() - start);
  return newline != nullptr ? static_cast<std::size_t>(static_cast<const char*>(newline) - text.data()) : text.size();
}

// Calls take(i, line) for each line until `capacity` lines; what the entries give back.
template <class Take>
LinesVerified each_line(std::string_view text, std::size_t* line_ends, std::size_t capacity, Take take) noexcept {
  std::size_t lines = 0;
  std::size_t start = 0;
  while (lines < capacity && start < text.size()) {
    const std::size_t end = end_of_line(text, start);
    take(lines, text.substr(start, end - start));
    if (line_ends != nullptr) line_ends[lines] = end;
    ++lines;
    start = end < text.size() ? end + 1 : end;
  }
  return {lines, start};
}

}  // namespace

LinesVerified verify_lines_scalar(Scheme scheme, std::string_view text, Outcome* outcomes, char* check_characters,
                                  std::size_t* line_ends, std::size_t capacity) noexcept {
  return each_line(text, line_ends, capacity, [&](std::size_t i, std::string_view line) {
    const Verification verification = verify(scheme, line);
    outcomes[i] = verification.outcome;
    if (check_characters != nullptr) check_characters[i] = verification.check_character.value_or('\0');
  });
}

void verify_keylines_scalar(Scheme scheme, const std::string_view* keylines, std::size_t count,
                            Outcome* outcomes) noexcept {
  for (std::size_t i = 0; i < count; ++i) outcomes[i] = verify(scheme, keylines[i]).outcome;
}

LinesVerified check_characters_of_lines_scalar(Scheme scheme, std::string_view text, char* check_characters,
                                               std::size_t* line_ends, std::size_t capacity) noexcept {
  return each_line(text, line_ends, capacity, [&](std::size_t i, std::string_view line) {
    check_characters[i] = check_character(scheme, line).value_or('\0');
  });
}

std::size_t count_lines_scalar(std::string_view text) noexcept {
  std::size_t lines = 0;
  for (std::size_t start = 0; start < text.size(); ++lines) start = end_of_line(text, start) + 1;
  return lines;
}

std::optional<std::size_t> count_lines_if_all_pass_scalar(Scheme scheme, std::string_view text) noexcept {
  // No line passes a scheme that is not there, and a text of none is no exception.
  if (!is_known_scheme(scheme)) return std::nullopt;
  bool all_pass = true;
  const LinesVerified lines =
      each_line(text, nullptr, text.size() + 1, [&](std::size_t, std::string_view line) {
        all_pass = all_pass && line.size() <= keyline_width && verify(scheme, line).outcome == Outcome::passed;
      });
  if (!all_pass) return std::nullopt;
  return lines.lines;
}

std::string_view path_name(Path path) noexcept {
  switch (path) {
    case Path::scalar: return "scalar";
    case Path::sse4: return "sse4.2";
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

constexpr PathFunctions scalar_functions = {Path::scalar,
                                            verify_lines_scalar,
                                            verify_keylines_scalar,
                                            check_characters_of_lines_scalar,
                                            count_lines_scalar,
                                            count_lines_if_all_pass_scalar};

const PathFunctions& widest_supported() noexcept {
  if (is_supported(Path::avx2)) return functions_of(Path::avx2);
  if (is_supported(Path::sse4)) return functions_of(Path::sse4);
  return scalar_functions;
}

// The widest supported path, or the one KEYLINE_BATCH_PATH names where it is supported,
// so that whole programs can be compared path by path; their answers are the same.
const PathFunctions& path_to_take() noexcept {
  if (const char* named = std::getenv("KEYLINE_BATCH_PATH"); named != nullptr)
    for (Path path : all_paths)
      if (path_name(path) == named && is_supported(path)) return functions_of(path);
  return widest_supported();
}

// Chosen once, on first use; every later call goes straight through the pointers.
const PathFunctions& chosen() noexcept {
  static const PathFunctions& functions = path_to_take();
  return functions;
}

// The path for a call: the chosen one, or the reference for a scheme it does not know.
const PathFunctions& path_for(Scheme scheme) noexcept {
  return is_known_scheme(scheme) ? chosen() : scalar_functions;
}

}  // namespace

const PathFunctions& functions_of(Path path) noexcept {
  switch (path) {
    case Path::scalar: break;
#if defined(__x86_64__)
    case Path::sse4: return functions_sse4;
    case Path::avx2: return functions_avx2;
#else
    case Path::sse4:
    case Path::avx2: break;
#endif
  }
  return scalar_functions;
}

Path chosen_path() noexcept { return chosen().path; }

}  // namespace batch

std::string_view batch_path_name() noexcept { return batch::path_name(batch::chosen_path()); }

LinesVerified verify_lines(Scheme scheme, std::string_view text, Outcome* outcomes, std::size_t* line_ends,
                           std::size_t capacity) noexcept {
  return batch::path_for(scheme).verify_lines(scheme, text, outcomes, nullptr, line_ends, capacity);
}

LinesVerified verify_lines(Scheme scheme, std::string_view text, Outcome* outcomes, char* check_characters,
                           std::size_t* line_ends, std::size_t capacity) noexcept {
  return batch::path_for(scheme).verify_lines(scheme, text, outcomes, check_characters, line_ends, capacity);
}

void verify_keylines(Scheme scheme, const std::string_view* keylines, std::size_t count, Outcome* outcomes) noexcept {
  batch::path_for(scheme).verify_keylines(scheme, keylines, count, outcomes);
}

LinesVerified check_characters_of_lines(Scheme scheme, std::string_view text, char* check_characters,
                                        std::size_t* line_ends, std::size_t capacity) noexcept {
  return batch::path_for(scheme).check_characters_of_lines(scheme, text, check_characters, line_ends, capacity);
}

std::size_t count_lines(std::string_view text) noexcept { return batch::chosen().count_lines(text); }

std::optional<std::size_t> count_lines_if_all_pass(Scheme scheme, std::string_view text) noexcept {
  return batch::path_for(scheme).count_lines_if_all_pass(scheme, text);
}

}  // namespace keyline
