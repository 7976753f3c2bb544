#pragma once
// What every scheme does to a keyline before it weighs anything: measure it, and split it
// into the data part and the typed check character. This is the one place that does.

#include <cstddef>
#include <string_view>

#include "keyline/keyline.h"

namespace keyline {

struct PreparedKeyline {
  std::size_t length;          // position of the last non-space character; 0 when blank
  std::string_view data_part;  // the characters before the typed check character
  char typed_check_character;  // the last non-space character; a space when blank
};

// Spaces before the last non-space character, leading or embedded, belong to the keyline.
constexpr PreparedKeyline prepare_keyline(std::string_view keyline) {
  const std::string_view typed = without_trailing_spaces(keyline);
  if (typed.empty()) return {0, {}, ' '};
  return {typed.size(), typed.substr(0, typed.size() - 1), typed.back()};
}

}  // namespace keyline
