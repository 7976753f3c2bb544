#pragma once
// The character table pairs of the schemes, as literal data, and their lookups.

#include "schemes/keyline_preparation.h"

namespace schemes {

// MOD 10 standard and reverse: each value is the low four bits of the character's code,
// so values run from 0 to 15 and characters share values (A, Q and 1 are all 1).
inline constexpr CharacterTablePair mod10_value_table = make_character_table_pair(
    "/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ",
    {15,                            // /
     0,  1,  2,  3,  4,  5,  6, 7, 8, 9,  // 0 to 9
     1,  2,  3,  4,  5,  6,  7, 8, 9,     // A to I
     10, 11, 12, 13, 14, 15,              // J to O
     0,  1,  2,  3,  4,  5,  6, 7, 8, 9,  // P to Y
     10});                                // Z
inline constexpr CharacterValueLookup mod10_value_lookup{mod10_value_table};

// MOD 21: each value is the character's place in the table counted from 0. The character
// table also turns a table position from 2 to 22 into the check letter "A" to "U".
inline constexpr CharacterTablePair mod21_character_table = make_character_table_pair(
    "/ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
    {0,                                                        // /
     1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,       // A to M
     14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,       // N to Z
     27, 28, 29, 30, 31, 32, 33, 34, 35, 36});                 // 0 to 9
inline constexpr CharacterValueLookup mod21_value_lookup{mod21_character_table};

}  // namespace schemes
