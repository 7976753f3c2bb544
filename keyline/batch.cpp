// The table of the batch kernel's paths, the choice among them at run time, and the public
// batch entries, which go through the chosen one.

#include "keyline/batch.h"

#include <cstdio>
#include <cstdlib>

namespace keyline {
namespace batch {
namespace {

// The paths this build has, in the order they are preferred. A new path is a line here
// and the files of its own.
constexpr Path path_table[] = {
#if defined(__x86_64__)
    {"avx512vbmi", avx512_vbmi::supported, &avx512_vbmi::functions},
    {"avx512", avx512::supported, &avx512::functions},
    {"avx2", avx2::supported, &avx2::functions},
    {"sse4.2", sse4::supported, &sse4::functions},
#endif
    {"scalar", scalar::supported, &scalar::functions},
};

// The value of KEYLINE_BATCH_PATH as it may be shown on a terminal: a backslash doubled,
// and bytes outside printable ASCII as \xHH.
void show_value(const char* value) noexcept {
  for (const char* at = value; *at != '\0'; ++at) {
    const auto byte = static_cast<unsigned char>(*at);
    if (byte == '\\') std::fputs("\\\\", stderr);
    else if (byte >= 0x20 && byte < 0x7F) std::fputc(byte, stderr);
    else std::fprintf(stderr, "\\x%02x", static_cast<unsigned>(byte));
  }
}

// The first path the processor supports, or the one KEYLINE_BATCH_PATH names where it
// supports that one, so that whole programs can be compared path by path; their answers
// are the same. Any other value is named on standard error, once, as this runs once.
const Path& path_to_take() noexcept {
  const Path* best = &path_table[std::size(path_table) - 1];
  for (const Path& path : path_table) {
    if (path.supported()) {
      best = &path;
      break;
    }
  }
  const char* named = std::getenv("KEYLINE_BATCH_PATH");
  if (named == nullptr || *named == '\0') return *best;
  for (const Path& path : path_table)
    if (path.name == named && path.supported()) return path;
  std::fputs("keyline: KEYLINE_BATCH_PATH: no such path of the batch kernel on this processor: ", stderr);
  show_value(named);
  std::fprintf(stderr, " (the %.*s path is taken)\n", static_cast<int>(best->name.size()), best->name.data());
  return *best;
}

// The entries for a call: the chosen path's, or the reference's for a scheme it does not
// know.
const PathFunctions& functions_for(Scheme scheme) noexcept {
  return is_known_scheme(scheme) ? *chosen_path().functions : scalar::functions;
}

}  // namespace

std::span<const Path> paths() noexcept { return path_table; }

// Chosen once, on first use; every later call goes straight through the pointers.
const Path& chosen_path() noexcept {
  static const Path& path = path_to_take();
  return path;
}

}  // namespace batch

std::string_view batch_path_name() noexcept { return batch::chosen_path().name; }

LinesVerified verify_lines(Scheme scheme, std::string_view text, Outcome* outcomes, std::size_t* line_ends,
                           std::size_t capacity) noexcept {
  return batch::functions_for(scheme).verify_lines(scheme, text, outcomes, nullptr, line_ends, capacity);
}

LinesVerified verify_lines(Scheme scheme, std::string_view text, Outcome* outcomes, char* check_characters,
                           std::size_t* line_ends, std::size_t capacity) noexcept {
  return batch::functions_for(scheme).verify_lines(scheme, text, outcomes, check_characters, line_ends, capacity);
}

void verify_keylines(Scheme scheme, const std::string_view* keylines, std::size_t count, Outcome* outcomes) noexcept {
  batch::functions_for(scheme).verify_keylines(scheme, keylines, count, outcomes);
}

LinesVerified check_characters_of_lines(Scheme scheme, std::string_view text, char* check_characters,
                                        std::size_t* line_ends, std::size_t capacity) noexcept {
  return batch::functions_for(scheme).check_characters_of_lines(scheme, text, check_characters, line_ends, capacity);
}

std::size_t count_lines(std::string_view text) noexcept { return batch::chosen_path().functions->count_lines(text); }

std::optional<std::size_t> count_lines_if_all_pass(Scheme scheme, std::string_view text) noexcept {
  return batch::functions_for(scheme).count_lines_if_all_pass(scheme, text);
}

}  // namespace keyline
