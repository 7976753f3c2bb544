#pragma once
// The batch kernel's paths. The scalar path is the reference: it splits the text with
// memchr and calls verify or check_character on each line. The vector paths do the same
// work on 16 bytes at once (one keyline, or one data part, is at most one 128-bit vector),
// find newlines 64 bytes at a time and count them a vector at a time; every entry of
// theirs must give the scalar path's answer for any bytes, which the tests and a fuzz
// target hold them to.
//
// The vector paths are written with SSE4.1 and AVX2 intrinsics and chosen once, at run
// time, from what the processor reports. A portable SIMD library would also do, but the
// library depends on the C++ standard library alone, and its consumers build it as it is.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "keyline/keyline.h"

namespace keyline {

// Whether the value is one of the enum's schemes; the batch entries answer any other
// through the scalar path, whose verify and check_character know what to say.
bool is_known_scheme(Scheme scheme) noexcept;

namespace batch {

enum class Path : std::uint8_t { scalar, sse4, avx2 };
inline constexpr Path all_paths[] = {Path::scalar, Path::sse4, Path::avx2};

std::string_view path_name(Path path) noexcept;
// Whether this build has the path and this processor can run it; the scalar path always.
bool is_supported(Path path) noexcept;
// The path the public batch entries take: the widest supported one.
Path chosen_path() noexcept;

// Every batch entry of one path, with the public entries' meaning and a known scheme.
using LinesFunction = LinesVerified (*)(Scheme, std::string_view, Outcome*, char*, std::size_t*,
                                        std::size_t) noexcept;
using KeylinesFunction = void (*)(Scheme, const std::string_view*, std::size_t, Outcome*) noexcept;
using DataPartsFunction = LinesVerified (*)(Scheme, std::string_view, char*, std::size_t*, std::size_t) noexcept;
using CountFunction = std::size_t (*)(std::string_view) noexcept;
using AllPassFunction = std::optional<std::size_t> (*)(Scheme, std::string_view) noexcept;
struct PathFunctions {
  Path path;
  LinesFunction verify_lines;
  KeylinesFunction verify_keylines;
  DataPartsFunction check_characters_of_lines;
  CountFunction count_lines;
  AllPassFunction count_lines_if_all_pass;
};

// The entries of one path, which must be supported.
const PathFunctions& functions_of(Path path) noexcept;

// verify_lines and verify_keylines through one path, which must be supported.
inline LinesVerified verify_lines_on(Path path, Scheme scheme, std::string_view text, Outcome* outcomes,
                                     std::size_t* line_ends, std::size_t capacity) noexcept {
  return functions_of(path).verify_lines(scheme, text, outcomes, nullptr, line_ends, capacity);
}
inline void verify_keylines_on(Path path, Scheme scheme, const std::string_view* keylines, std::size_t count,
                               Outcome* outcomes) noexcept {
  functions_of(path).verify_keylines(scheme, keylines, count, outcomes);
}

// The reference path (batch.cpp).
LinesVerified verify_lines_scalar(Scheme scheme, std::string_view text, Outcome* outcomes, char* check_characters,
                                  std::size_t* line_ends, std::size_t capacity) noexcept;
void verify_keylines_scalar(Scheme scheme, const std::string_view* keylines, std::size_t count,
                            Outcome* outcomes) noexcept;
LinesVerified check_characters_of_lines_scalar(Scheme scheme, std::string_view text, char* check_characters,
                                               std::size_t* line_ends, std::size_t capacity) noexcept;
std::size_t count_lines_scalar(std::string_view text) noexcept;
std::optional<std::size_t> count_lines_if_all_pass_scalar(Scheme scheme, std::string_view text) noexcept;

#if defined(__x86_64__)
// The vector paths, one set for each instruction set (batch_sse4.cpp, batch_avx2.cpp).
extern const PathFunctions functions_sse4;
extern const PathFunctions functions_avx2;
#endif

}  // namespace batch
}  // namespace keyline
