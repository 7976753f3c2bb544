#pragma once
// What one call site of a function keeps between rows (in fn_extra, for as long as the
// query runs): the scheme its name argument gave last time, so that a constant name is
// read once and a changing one only compared, and the enum values that keyline_verify
// returns.

// After postgresql/server_headers.h, whose types it uses.

#include <cstddef>

#include "keyline/keyline.h"

namespace keyline_postgresql {

// A text argument read where it lies: only a compressed or out-of-line value is detoasted
// (into a copy), as PG_GETARG_TEXT_PP does, without its call for every other value.
inline const text* text_argument(FunctionCallInfo fcinfo, int argument) {
  auto* value = reinterpret_cast<varlena*>(DatumGetPointer(PG_GETARG_DATUM(argument)));
  if (VARATT_IS_COMPRESSED(value) || VARATT_IS_EXTERNAL(value)) return pg_detoast_datum_packed(value);
  return value;
}

// Plain data, zeroed when it is made.
struct CallSite {
  bool scheme_known;
  bool scheme_constant;  // the name is a constant or a parameter, the same for every row
  keyline::Scheme scheme;
  std::size_t name_length;
  char name[16];  // longer than any scheme's name
  bool outcomes_known;
  Oid outcomes[static_cast<std::size_t>(keyline::Outcome::too_long) + 1];
};

// The scheme of a name that is not known yet, or that may change from row to row.
keyline::Scheme read_scheme_argument(FunctionCallInfo fcinfo, int argument);

// The scheme named by text argument `argument`, matched exactly as the tool and the
// Python package match it. An unknown name is an error (invalid_parameter_value) whose
// hint names the valid ones. A constant name, once read, is answered here, inline.
inline keyline::Scheme scheme_argument(FunctionCallInfo fcinfo, int argument) {
  const auto* site = static_cast<const CallSite*>(fcinfo->flinfo->fn_extra);
  if (site != nullptr && site->scheme_known && site->scheme_constant) return site->scheme;
  return read_scheme_argument(fcinfo, argument);
}

// The value of the enum that the called function returns, for an outcome of verify.
Datum outcome_value(FunctionCallInfo fcinfo, keyline::Outcome outcome);

}  // namespace keyline_postgresql
