#pragma once
// The functions over one keyline or data part of one scheme, as a submodule of _keyline.

#include <pybind11/pybind11.h>

#include "keyline/keyline.h"

namespace keyline_python {

// Adds the submodule named after the scheme's command-line name, '-' as '_'
// (_keyline.mod10_reverse), with is_valid, verify and check_character, and the scheme's
// name and title.
void add_scheme_module(pybind11::module_& module, const keyline::SchemeNames& scheme);

}  // namespace keyline_python
