// The server's headers before any other, as postgres.h must be; kept out of the sorted block.
// clang-format off
#include "postgresql/server_headers.h"
// clang-format on

#include "postgresql/call_site.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

namespace keyline_postgresql {

namespace {

// The size of the outcomes array, one more than the value of Outcome::too_long. outcome_value
// casts each index below it to an Outcome, so the enumerators have to run from 0 without gaps.
constexpr std::size_t outcome_count = sizeof(CallSite::outcomes) / sizeof(CallSite::outcomes[0]);

constexpr bool names_fit() {
  // The length is stored beside the name and no terminator is kept, so a name of exactly 16 bytes
  // still fits.
  for (const keyline::SchemeNames& names : keyline::schemes)
    if (names.name.size() > sizeof(CallSite::name)) return false;
  return true;
}
static_assert(names_fit(), "a scheme's name is kept in CallSite::name");

// Made at the first call in fn_mcxt, so it outlives the memory of a single row. The zeroed block
// is what makes scheme_known and outcomes_known start out false.
CallSite& call_site(FunctionCallInfo fcinfo) {
  FmgrInfo* function = fcinfo->flinfo;
  if (function->fn_extra == nullptr) function->fn_extra = MemoryContextAllocZero(function->fn_mcxt, sizeof(CallSite));
  return *static_cast<CallSite*>(function->fn_extra);
}

// "mod10, mod10-reverse, mod21", from the library's own list.
void list_scheme_names(char* list, std::size_t size) {
  std::size_t used = 0;
  for (const keyline::SchemeNames& names : keyline::schemes) {
    const int written = std::snprintf(list + used, size - used, "%s%.*s", used == 0 ? "" : ", ",
                                      static_cast<int>(names.name.size()), names.name.data());
    // snprintf returns the length it wanted, so a result that reaches the room left means the name
    // was cut: the list ends there, still terminated. With the three names above, used goes 5, 20,
    // 27.
    if (written < 0 || static_cast<std::size_t>(written) >= size - used) return;
    used += static_cast<std::size_t>(written);
  }
}

[[noreturn]] void unknown_scheme(const char* name, std::size_t length) {
  char valid[64] = "";
  list_scheme_names(valid, sizeof valid);
  // A long name is cut at a character's end, so the message stays in the encoding.
  const int shown = pg_mbcliplen(name, static_cast<int>(std::min<std::size_t>(length, 64)), 64);
  ereport(
      ERROR, errcode(ERRCODE_INVALID_PARAMETER_VALUE),
      errmsg("unknown keyline scheme \"%.*s\"%s", shown, name, static_cast<std::size_t>(shown) < length ? "..." : ""),
      errhint("The scheme is one of %s.", valid));
  pg_unreachable();
}

}  // namespace

keyline::Scheme read_scheme_argument(FunctionCallInfo fcinfo, int argument) {
  CallSite& site = call_site(fcinfo);
  const text* name = text_argument(fcinfo, argument);
  const char* bytes = VARDATA_ANY(name);
  const std::size_t length = VARSIZE_ANY_EXHDR(name);
  // Comparing lengths first keeps memcmp within the bytes stored in site.name, however long the
  // argument is.
  if (site.scheme_known && length == site.name_length && std::memcmp(bytes, site.name, length) == 0) return site.scheme;
  const std::optional<keyline::Scheme> scheme = keyline::scheme_from_name({bytes, length});
  // This does not return, so only a known name reaches the copy below.
  if (!scheme) unknown_scheme(bytes, length);
  // When true, scheme_argument answers later rows without coming here; when false, each row's name
  // is compared again.
  site.scheme_constant = get_fn_expr_arg_stable(fcinfo->flinfo, argument);
  std::memcpy(site.name, bytes, length);  // a scheme's name fits
  site.name_length = length;
  site.scheme = *scheme;
  site.scheme_known = true;
  return *scheme;
}

Datum outcome_value(FunctionCallInfo fcinfo, keyline::Outcome outcome) {
  CallSite& site = call_site(fcinfo);
  if (!site.outcomes_known) {
    // The labels of the enum the function is declared to return are the library's names.
    const Oid enum_type = get_func_rettype(fcinfo->flinfo->fn_oid);
    for (std::size_t i = 0; i < outcome_count; ++i) {
      const std::string_view label = keyline::outcome_name(static_cast<keyline::Outcome>(i));
      char name[NAMEDATALEN] = "";
      // At most NAMEDATALEN - 1 bytes go into a zeroed array, so the name is terminated, which a
      // string_view does not promise.
      std::memcpy(name, label.data(), std::min<std::size_t>(label.size(), NAMEDATALEN - 1));
      HeapTuple tuple = SearchSysCache2(ENUMTYPOIDNAME, ObjectIdGetDatum(enum_type), CStringGetDatum(name));
      if (!HeapTupleIsValid(tuple))
        ereport(ERROR, errcode(ERRCODE_UNDEFINED_OBJECT),
                errmsg("the type %s has no label \"%s\"", format_type_be(enum_type), name),
                errhint("The keyline extension's objects do not match its library: update the extension."));
      // The OID is copied out before the release, after which the tuple may no longer be read.
      site.outcomes[i] = reinterpret_cast<Form_pg_enum>(GETSTRUCT(tuple))->oid;
      ReleaseSysCache(tuple);
    }
    // Set only after the whole loop, so an error at a missing label never leaves a half-filled
    // array marked as known.
    site.outcomes_known = true;
  }
  return ObjectIdGetDatum(site.outcomes[static_cast<std::size_t>(outcome)]);
}

}  // namespace keyline_postgresql
