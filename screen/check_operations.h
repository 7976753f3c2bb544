#pragma once
// The three check operations, in the order the screen tries their keyline fields.

#include <array>
#include <cstdint>

#include "screen/screen_record.h"

namespace screen {

enum class Scheme : std::uint8_t { mod10_standard, mod10_reverse, mod21 };

inline constexpr std::array<Scheme, 3> check_order{Scheme::mod10_standard, Scheme::mod10_reverse,
                                                   Scheme::mod21};

KeylineGroup& group_of(WorkingStorage& working, Scheme scheme);

// Verifies the scheme's keyline and writes its group's outputs, its status message, the
// message board and the status colour. Nothing of the other groups is touched.
void run_check(Scheme scheme, WorkingStorage& working);

// The outcome when no keyline was typed: every status message, the message board and the
// status colour say so.
void record_no_keyline(WorkingStorage& working);

}  // namespace screen
