// The batch kernel's reference path: each line found with memchr and taken by the line
// rule over verify and check_character, which every other path must agree with.

#include <cstring>

#include "keyline/batch.h"

namespace keyline::batch::scalar {
namespace {

// The end of the line that starts at `start`: its newline, or the end of the text.
std::size_t end_of_line(std::string_view text, std::size_t start) noexcept {
  const void* newline = std::memchr(text.data() + start, '\n', text.size() - start);
  return newline != nullptr ? static_cast<std::size_t>(static_cast<const char*>(newline) - text.data()) : text.size();
}

// Calls take(i, line) for each line, its bytes up to its LF or the end of the text, until
// `capacity` lines; what the entries give back.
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

LinesVerified verify_lines(Scheme scheme, std::string_view text, Outcome* outcomes, char* check_characters,
                           std::size_t* line_ends, std::size_t capacity) noexcept {
  return each_line(text, line_ends, capacity, [&](std::size_t i, std::string_view line) {
    const Verified verified = verified_line(scheme, line);
    outcomes[i] = verified.outcome;
    if (check_characters != nullptr) check_characters[i] = verified.check_character;
  });
}

void verify_keylines(Scheme scheme, const std::string_view* keylines, std::size_t count, Outcome* outcomes) noexcept {
  for (std::size_t i = 0; i < count; ++i) outcomes[i] = verify(scheme, keylines[i]).outcome;
}

LinesVerified check_characters_of_lines(Scheme scheme, std::string_view text, char* check_characters,
                                        std::size_t* line_ends, std::size_t capacity) noexcept {
  return each_line(text, line_ends, capacity, [&](std::size_t i, std::string_view line) {
    check_characters[i] = data_part_check_character(scheme, line);
  });
}

std::size_t count_lines(std::string_view text) noexcept {
  std::size_t lines = 0;
  for (std::size_t start = 0; start < text.size(); ++lines) start = end_of_line(text, start) + 1;
  return lines;
}

std::optional<std::size_t> count_lines_if_all_pass(Scheme scheme, std::string_view text) noexcept {
  // No line passes a scheme that is not there, and a text of none is no exception.
  if (!is_known_scheme(scheme)) return std::nullopt;
  bool all_pass = true;
  const LinesVerified lines = each_line(text, nullptr, text.size() + 1, [&](std::size_t, std::string_view line) {
    all_pass = all_pass && line_passes(scheme, line);
  });
  if (!all_pass) return std::nullopt;
  return lines.lines;
}

}  // namespace

bool supported() noexcept { return true; }

const PathFunctions functions = {verify_lines, verify_keylines, check_characters_of_lines, count_lines,
                                 count_lines_if_all_pass};

}  // namespace keyline::batch::scalar
