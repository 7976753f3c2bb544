// keyline_require_valid, the check of the domains keyline_mod10, keyline_mod10_reverse
// and keyline_mod21: true for a keyline that passes, and for any other an error that
// names the keyline, the scheme and the outcome. A plain CHECK on keyline_is_valid would
// say only that the domain's constraint was violated.

// The server's headers before any other, as postgres.h must be; kept out of the sorted block.
// clang-format off
#include "postgresql/server_headers.h"
// clang-format on

#include <algorithm>
#include <string_view>

#include "keyline/keyline.h"
#include "postgresql/call_site.h"
#include "postgresql/server_text.h"

extern "C" {
PG_FUNCTION_INFO_V1(keyline_require_valid);
}

namespace {

// As much of a keyline as a message shows, cut at a character's end.
constexpr int shown_bytes = 40;

const char* outcome_detail(keyline::Outcome outcome) {
  switch (outcome) {
    case keyline::Outcome::invalid_characters:
      return "Before its check character a keyline holds only the characters / 0-9 A-Z, in upper case.";
    case keyline::Outcome::blank: return "The keyline is empty or holds only spaces.";
    case keyline::Outcome::too_long: return "A keyline has at most 16 characters before its trailing spaces.";
    default: return nullptr;
  }
}

}  // namespace

// keyline_require_valid(keyline text, scheme text) returns boolean
extern "C" Datum keyline_require_valid(PG_FUNCTION_ARGS) {
  const keyline::Scheme scheme = keyline_postgresql::scheme_argument(fcinfo, 1);
  const text* keyline = keyline_postgresql::text_argument(fcinfo, 0);
  const char* bytes = VARDATA_ANY(keyline);
  const std::size_t length = VARSIZE_ANY_EXHDR(keyline);
  keyline_postgresql::TextStandIn stand_in;
  const keyline::Verification answer =
      keyline::verify(scheme, keyline_postgresql::keyline_text(bytes, length, stand_in));
  if (answer.outcome == keyline::Outcome::passed) PG_RETURN_BOOL(true);

  const int clipped = static_cast<int>(std::min<std::size_t>(length, shown_bytes));
  const int shown = pg_mbcliplen(bytes, clipped, clipped);
  const std::string_view scheme_name = keyline::scheme_name(scheme);
  const std::string_view outcome_name = keyline::outcome_name(answer.outcome);
  const char computed = answer.check_character.value_or('?');
  const char* detail = outcome_detail(answer.outcome);
  ereport(ERROR, errcode(ERRCODE_CHECK_VIOLATION),
          errmsg("keyline \"%.*s%s\" is not valid in scheme %.*s: %.*s", shown, bytes,
                 static_cast<std::size_t>(shown) < length ? "..." : "", static_cast<int>(scheme_name.size()),
                 scheme_name.data(), static_cast<int>(outcome_name.size()), outcome_name.data()),
          detail != nullptr ? errdetail("%s", detail)
                            : errdetail("The check character of its data part is \"%c\".", computed));
  PG_RETURN_BOOL(false);
}
