#pragma once
// Editing inside one input item, as in a data-entry field: typed characters overwrite
// from the cursor, Backspace and Delete close the gap, and nothing is ever written past
// the item's width. The cursor runs from 0 (left edge) to the width (just past the end,
// where further characters are refused).

#include <cstddef>
#include <span>

#include "console/keys.h"

namespace console {

// The cursor position after the last non-space character: where typing goes on.
std::size_t end_of_text(std::span<const char> field);

// Applies one key to the field; returns the new cursor position. Keys that do not edit
// (Enter, Up, function keys, ...) leave field and cursor as they are.
std::size_t edit_field(std::span<char> field, std::size_t cursor, const KeyPress& key);

}  // namespace console
