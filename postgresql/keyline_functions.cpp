// keyline_verify, keyline_is_valid and keyline_check_character: the library's answers for
// one text each. Declared STRICT, so a NULL argument never gets here. A keyline is read
// in place (only a compressed or out-of-line one is copied), and nothing is allocated per
// row but check_character's answer.

// The server's headers before any other, as postgres.h must be; kept out of the sorted block.
// clang-format off
#include "postgresql/server_headers.h"
// clang-format on

#include <optional>

#include "keyline/keyline.h"
#include "postgresql/call_site.h"
#include "postgresql/server_text.h"

extern "C" {
PG_FUNCTION_INFO_V1(keyline_verify);
PG_FUNCTION_INFO_V1(keyline_is_valid);
PG_FUNCTION_INFO_V1(keyline_check_character);
}

using keyline_postgresql::scheme_argument;
using keyline_postgresql::TextStandIn;

// keyline_verify(keyline text, scheme text) returns keyline_outcome
extern "C" Datum keyline_verify(PG_FUNCTION_ARGS) {
  const keyline::Scheme scheme = scheme_argument(fcinfo, 1);
  const text* keyline = keyline_postgresql::text_argument(fcinfo, 0);
  TextStandIn stand_in;
  const auto answer = keyline::verify(
      scheme, keyline_postgresql::keyline_text(VARDATA_ANY(keyline), VARSIZE_ANY_EXHDR(keyline), stand_in));
  return keyline_postgresql::outcome_value(fcinfo, answer.outcome);
}

// keyline_is_valid(keyline text, scheme text) returns boolean
extern "C" Datum keyline_is_valid(PG_FUNCTION_ARGS) {
  const keyline::Scheme scheme = scheme_argument(fcinfo, 1);
  const text* keyline = keyline_postgresql::text_argument(fcinfo, 0);
  TextStandIn stand_in;
  PG_RETURN_BOOL(keyline::is_valid(
      scheme, keyline_postgresql::keyline_text(VARDATA_ANY(keyline), VARSIZE_ANY_EXHDR(keyline), stand_in)));
}

// keyline_check_character(data_part text, scheme text) returns text: NULL where the data
// part has no check character (a character the scheme refuses, or more than 15).
extern "C" Datum keyline_check_character(PG_FUNCTION_ARGS) {
  const keyline::Scheme scheme = scheme_argument(fcinfo, 1);
  const text* data_part = keyline_postgresql::text_argument(fcinfo, 0);
  TextStandIn stand_in;
  const std::optional<char> character = keyline::check_character(
      scheme, keyline_postgresql::data_part_text(VARDATA_ANY(data_part), VARSIZE_ANY_EXHDR(data_part), stand_in));
  if (!character) PG_RETURN_NULL();
  PG_RETURN_TEXT_P(cstring_to_text_with_len(&*character, 1));
}
