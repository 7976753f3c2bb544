/*
 * Names a line outcome by using its number as a table index.
 */
#include "tools/keyline_check/line_outcome.h"

namespace keyline_check {

std::string_view outcome_name(LineOutcome outcome) {
  // The names must stand in the order of LineOutcome's enumerators.
  constexpr std::array<std::string_view, line_outcome_count> names{
      "passed",   "computed", "invalid-check-digit", "invalid-characters",
      "too-long", "blank",    "contains-nul",        "ends-with-cr"};
  return names[static_cast<std::size_t>(outcome)];
}

}  // namespace keyline_check
