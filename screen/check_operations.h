#pragma once
// The three check operations, in the order the screen tries their keyline fields.

#include <array>

#include "keyline/keyline.h"
#include "screen/screen_record.h"

namespace screen {

using keyline::Scheme;

// The keyline library's schemes, in the order it offers them: the screen's fields stand
// in that order and are tried in it.
inline constexpr std::array<Scheme, 3> check_order{keyline::schemes[0].scheme, keyline::schemes[1].scheme,
                                                   keyline::schemes[2].scheme};

KeylineGroup& group_of(WorkingStorage& working, Scheme scheme);

// Verifies the scheme's keyline and writes its group's outputs, its status message, the
// message board and the status colour. Nothing of the other groups is touched.
void run_check(Scheme scheme, WorkingStorage& working);

// The outcome when no keyline was typed: every status message, the message board and the
// status colour say so.
void record_no_keyline(WorkingStorage& working);

}  // namespace screen
