#pragma once
// What one call site of a function keeps between rows (in fn_extra, for as long as the
// query runs): the scheme its name argument gave last time, so that a constant name is
// read once and then only compared, and the enum values that keyline_verify returns.

#include "keyline/keyline.h"

namespace keyline_postgresql {

// The scheme named by text argument `argument`, matched exactly as the tool and the
// Python package match it. An unknown name is an error (invalid_parameter_value) whose
// hint names the valid ones.
keyline::Scheme scheme_argument(FunctionCallInfo fcinfo, int argument);

// The value of the enum that the called function returns, for an outcome of verify.
Datum outcome_value(FunctionCallInfo fcinfo, keyline::Outcome outcome);

}  // namespace keyline_postgresql
