#pragma once
// Readable outcomes in failure messages.

#include <ostream>

#include "keyline/keyline.h"

namespace keyline {

inline std::ostream& operator<<(std::ostream& out, Outcome outcome) { return out << outcome_name(outcome); }

}  // namespace keyline
