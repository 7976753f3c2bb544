#pragma once
// The batch kernel's paths. The scalar path is the reference: it splits the text with
// memchr and calls verify on each line. The vector paths do the same work on 16 bytes at
// once (one keyline is at most one 128-bit vector) and find newlines 64 bytes at a time;
// they must give the scalar path's answer for any bytes, which the tests and a fuzz target
// hold them to.
//
// The vector paths are written with SSE4.1 and AVX2 intrinsics and chosen once, at run
// time, from what the processor reports. A portable SIMD library would also do, but the
// library depends on the C++ standard library alone, and its consumers build it as it is.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "keyline/keyline.h"

namespace keyline::batch {

enum class Path : std::uint8_t { scalar, sse4, avx2 };
inline constexpr Path all_paths[] = {Path::scalar, Path::sse4, Path::avx2};

std::string_view path_name(Path path) noexcept;
// Whether this build has the path and this processor can run it; the scalar path always.
bool is_supported(Path path) noexcept;
// The path verify_lines and verify_keylines take: the widest supported one.
Path chosen_path() noexcept;

// verify_lines and verify_keylines through one path, which must be supported.
LinesVerified verify_lines_on(Path path, Scheme scheme, std::string_view text, Outcome* outcomes,
                              std::size_t* line_ends, std::size_t capacity) noexcept;
void verify_keylines_on(Path path, Scheme scheme, const std::string_view* keylines, std::size_t count,
                        Outcome* outcomes) noexcept;

// The paths themselves, one pair for each instruction set (batch_sse4.cpp, batch_avx2.cpp).
using LinesFunction = LinesVerified (*)(Scheme, std::string_view, Outcome*, std::size_t*, std::size_t) noexcept;
using KeylinesFunction = void (*)(Scheme, const std::string_view*, std::size_t, Outcome*) noexcept;
LinesVerified verify_lines_scalar(Scheme scheme, std::string_view text, Outcome* outcomes, std::size_t* line_ends,
                                  std::size_t capacity) noexcept;
void verify_keylines_scalar(Scheme scheme, const std::string_view* keylines, std::size_t count,
                            Outcome* outcomes) noexcept;
#if defined(__x86_64__)
LinesVerified verify_lines_sse4(Scheme scheme, std::string_view text, Outcome* outcomes, std::size_t* line_ends,
                                std::size_t capacity) noexcept;
void verify_keylines_sse4(Scheme scheme, const std::string_view* keylines, std::size_t count,
                          Outcome* outcomes) noexcept;
LinesVerified verify_lines_avx2(Scheme scheme, std::string_view text, Outcome* outcomes, std::size_t* line_ends,
                                std::size_t capacity) noexcept;
void verify_keylines_avx2(Scheme scheme, const std::string_view* keylines, std::size_t count,
                          Outcome* outcomes) noexcept;
#endif

}  // namespace keyline::batch
