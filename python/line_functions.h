#pragma once
// The functions over a whole buffer of newline-separated lines, through the batch kernel.

#include <pybind11/pybind11.h>

namespace keyline_python {

// Adds verify_lines(scheme, data) and calc_check_digits(scheme, data).
void add_line_functions(pybind11::module_& module);

}  // namespace keyline_python
