#pragma once
// The batch kernel's paths. The scalar path is the reference: it splits the text with
// memchr and gives each line to one of the functions below, which state the line rule
// over verify and check_character. The vector paths do the same
// work on 16 bytes at once (one keyline, or one data part, is at most one 128-bit vector),
// several lines a register where the vector is wider, find newlines 64 bytes at a time and
// count them a vector at a time; every entry of theirs must give the scalar path's answer
// for any bytes, which the tests and a fuzz target hold them to.
//
// The SSE4.2, AVX2 and AVX-512 paths are one algorithm (batch_lanes.inc) compiled in a
// namespace of its own for each instruction set, from that set's vector operations
// (vector_ops_*.h); the AVX-512 VBMI path takes sixteen lines at a time through a loop of
// its own (batch_groups.inc), from the 16 bytes that end each line. A path is chosen
// once, at run time, from the table of paths (batch.cpp) by what the processor reports.
// A portable SIMD library would also do, but the library depends on the C++ standard
// library alone, and its consumers build it as it is.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "keyline/keyline.h"

namespace keyline {

// Whether the value is one of the enum's schemes; the batch entries answer any other
// through the scalar path, whose verify and check_character know what to say.
bool is_known_scheme(Scheme scheme) noexcept;

namespace batch {

// One line's answers by the rule of keyline.h, from `line`, its bytes up to its LF or the
// end of the text: the scalar path's, and the vector paths' for any line their fast forms
// do not take. Inline, as the vector paths fall back on them a line at a time.
struct Verified {
  Outcome outcome;
  char check_character;  // '\0' where there is none
};

inline Verified verified_line(Scheme scheme, std::string_view line) noexcept {
  const std::string_view content = line_content(line);
  // A Scheme value that is none is answered as such, on a blank line too.
  if (is_blank_line(content) && is_known_scheme(scheme)) return {Outcome::blank, '\0'};
  const Verification verification = verify(scheme, content);
  return {verification.outcome, verification.check_character.value_or('\0')};
}

inline char data_part_check_character(Scheme scheme, std::string_view line) noexcept {
  const std::string_view content = line_content(line);
  if (is_blank_line(content)) return '\0';
  return check_character(scheme, without_trailing_spaces(content)).value_or('\0');
}

// Whether the line passes and, without its end, fits a keyline field.
inline bool line_passes(Scheme scheme, std::string_view line) noexcept {
  const std::string_view content = line_content(line);
  return content.size() <= keyline_width && verified_line(scheme, line).outcome == Outcome::passed;
}

// Every batch entry of one path, with the public entries' meaning and a known scheme.
using LinesFunction = LinesVerified (*)(Scheme, std::string_view, Outcome*, char*, std::size_t*, std::size_t) noexcept;
using KeylinesFunction = void (*)(Scheme, const std::string_view*, std::size_t, Outcome*) noexcept;
using DataPartsFunction = LinesVerified (*)(Scheme, std::string_view, char*, std::size_t*, std::size_t) noexcept;
using CountFunction = std::size_t (*)(std::string_view) noexcept;
using AllPassFunction = std::optional<std::size_t> (*)(Scheme, std::string_view) noexcept;
struct PathFunctions {
  LinesFunction verify_lines;
  KeylinesFunction verify_keylines;
  DataPartsFunction check_characters_of_lines;
  CountFunction count_lines;
  AllPassFunction count_lines_if_all_pass;
};

// A path: its name, as KEYLINE_BATCH_PATH and batch_path_name() give it, whether this
// processor can run it, and its entries.
struct Path {
  std::string_view name;
  bool (*supported)() noexcept;
  const PathFunctions* functions;
};

// Every path this build has, the one to prefer first; the scalar path, last, is always
// supported.
std::span<const Path> paths() noexcept;
// The path the public entries take.
const Path& chosen_path() noexcept;

// Each path's file defines, in the path's namespace, whether the processor can run it and
// its entries.
namespace scalar {
bool supported() noexcept;
extern const PathFunctions functions;
}  // namespace scalar
#if defined(__x86_64__)
namespace sse4 {
bool supported() noexcept;
extern const PathFunctions functions;
}  // namespace sse4
namespace avx2 {
bool supported() noexcept;
extern const PathFunctions functions;
}  // namespace avx2
namespace avx512 {
bool supported() noexcept;
extern const PathFunctions functions;
}  // namespace avx512
namespace avx512_vbmi {
bool supported() noexcept;
extern const PathFunctions functions;
}  // namespace avx512_vbmi
#endif

}  // namespace batch
}  // namespace keyline
