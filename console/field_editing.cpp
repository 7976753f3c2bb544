/*
 * Edits a fixed-width, space-padded field in place, one key per call; the cursor is passed in and
 * returned, so no state stays here.
 */
#include "console/field_editing.h"

#include <algorithm>

namespace console {

std::size_t end_of_text(std::span<const char> field) {
  // Scans back from the right edge: "AB  " gives 2, an all-blank field 0.
  std::size_t end = field.size();
  while (end > 0 && field[end - 1] == ' ') --end;
  return end;
}

namespace {
// Removes the character at `at`, moves the rest left and fills the freed last place.
void close_gap(std::span<char> field, std::size_t at) {
  // Needs `at` below the width, as both callers ensure: "ABCD" with `at` 1 becomes "ACD ".
  std::copy(field.begin() + static_cast<std::ptrdiff_t>(at + 1), field.end(),
            field.begin() + static_cast<std::ptrdiff_t>(at));
  field.back() = ' ';
}
}  // namespace

std::size_t edit_field(std::span<char> field, std::size_t cursor, const KeyPress& key) {
  const std::size_t width = field.size();
  // The equality tests below rely on this clamp; a larger cursor would slip past them and index
  // outside the field.
  cursor = std::min(cursor, width);
  switch (key.name) {
    case KeyName::character:
      if (cursor == width) return cursor;
      field[cursor] = key.character;
      return cursor + 1;
    case KeyName::left: return cursor == 0 ? 0 : cursor - 1;
    case KeyName::right: return cursor == width ? width : cursor + 1;
    case KeyName::home: return 0;
    case KeyName::end: return end_of_text(field);
    case KeyName::backspace:
      if (cursor == 0) return 0;
      close_gap(field, cursor - 1);
      return cursor - 1;
    case KeyName::delete_character:
      if (cursor < width) close_gap(field, cursor);
      return cursor;
    default: return cursor;
  }
}

}  // namespace console
