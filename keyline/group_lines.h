#pragma once
// What the paths that take lines a group at a time (batch_groups.inc) share beside their
// loop: the tasks, a line the fast form does not take, and the tables, built when compiling
// from the schemes' own. Nothing here is of an instruction set, so it is read and tested on
// any processor.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "keyline/batch.h"
#include "keyline/keyline.h"
#include "keyline/lane_tables.h"

namespace keyline::batch {

// What is done with the lines.
enum class Task { verify, verify_with_checks, data_parts, all_pass };
constexpr bool takes_data_parts(Task task) { return task == Task::data_parts; }

// Lines found at a time before they are taken a group at a time.
inline constexpr std::size_t group_chunk = 1024;

// One line, its bytes up to its LF or the end of the text, by the line rule, as the fast
// form would give it. False for the all-pass count when it does not pass.
template <Scheme scheme, Task task>
inline bool one_line(std::string_view line, Outcome* outcomes, char* checks, std::size_t at) {
  if constexpr (task == Task::data_parts) {
    checks[at] = data_part_check_character(scheme, line);
  } else if constexpr (task == Task::all_pass) {
    return line_passes(scheme, line);
  } else {
    const Verified verified = verified_line(scheme, line);
    outcomes[at] = verified.outcome;
    if constexpr (task == Task::verify_with_checks) checks[at] = verified.check_character;
  }
  return true;
}

// Each byte below 128: its value in the scheme where it is a keyline character, else
// 0x80. A byte of 128 or more is told apart by its own high bit.
struct ValueLanes {
  alignas(64) std::uint8_t bytes[128];
};
constexpr ValueLanes value_lanes_of(const WeightedModulus& scheme) {
  ValueLanes lanes{};
  for (std::size_t byte = 0; byte < 128; ++byte)
    lanes.bytes[byte] = is_keyline_character(static_cast<char>(byte)) ? scheme.value_of[byte] : 0x80;
  return lanes;
}
inline constexpr ValueLanes mod10_value_lanes = value_lanes_of(mod10_standard_scheme);
inline constexpr ValueLanes mod21_value_lanes = value_lanes_of(mod21_scheme);

// What a MOD 10 value 0..15 adds at weight 1 (entries 0 to 15) and at weight 2 (16 to 31).
struct Contributions {
  alignas(64) std::uint8_t bytes[64];
};
constexpr Contributions mod10_contributions_of() {
  Contributions table{};
  for (std::size_t value = 0; value < 16; ++value) {
    table.bytes[value] = mod10_lanes.at_weight_one[value];
    table.bytes[16 + value] = mod10_lanes.at_weight_two[value];
  }
  return table;
}
inline constexpr Contributions mod10_contributions = mod10_contributions_of();

// Per lane j of a 16-byte line (the line's last byte in lane 15): MOD 21's weight, when
// verifying (the check character in lane 15, the data part before it) and for a data part
// (its last character in lane 15). Lanes outside the data part are cleared apart.
struct LineWeights {
  alignas(64) std::int8_t verifying[64];
  alignas(64) std::int8_t data_part[64];
};
constexpr LineWeights mod21_line_weights() {
  LineWeights weights{};
  for (std::size_t lane = 0; lane < 64; ++lane) {
    const std::size_t j = lane % 16;
    // The character next to the check character, or the last of a data part, weighs the
    // scheme's first weight; the weights rise leftwards from it.
    if (j < 15) weights.verifying[lane] = static_cast<std::int8_t>(mod21_scheme.weights[14 - j]);
    if (j > 0) weights.data_part[lane] = static_cast<std::int8_t>(mod21_scheme.weights[15 - j]);
  }
  return weights;
}
inline constexpr LineWeights mod21_weights_by_lane = mod21_line_weights();

// The check character of each remainder, remainder 0 first.
struct CheckLanes {
  alignas(32) char bytes[32];
};
constexpr CheckLanes check_lanes_of(const WeightedModulus& scheme) {
  CheckLanes lanes{};
  for (std::size_t remainder = 0; remainder < scheme.modulus; ++remainder)
    lanes.bytes[remainder] = scheme.check_characters[remainder];
  return lanes;
}
inline constexpr CheckLanes mod10_check_lanes = check_lanes_of(mod10_standard_scheme);
inline constexpr CheckLanes mod21_check_lanes = check_lanes_of(mod21_scheme);

// A remainder by the modulus as (sum * multiplier) >> shift, exact for every sum a data
// part can have, which is held here when compiling.
struct Remainder {
  std::uint32_t multiplier;
  unsigned shift;
};
constexpr Remainder remainder_of(const WeightedModulus& scheme, unsigned shift) {
  return {static_cast<std::uint32_t>(((std::uint64_t{1} << shift) + scheme.modulus - 1) / scheme.modulus), shift};
}
constexpr bool remainder_exact(const WeightedModulus& scheme, Remainder by) {
  const std::uint64_t largest = largest_sum(scheme);
  for (std::uint64_t sum = 0; sum <= largest; ++sum)
    if ((sum * by.multiplier) >> by.shift != sum / scheme.modulus || sum * by.multiplier >= (std::uint64_t{1} << 32))
      return false;
  return true;
}
inline constexpr Remainder mod10_remainder = remainder_of(mod10_standard_scheme, 16);
inline constexpr Remainder mod21_remainder = remainder_of(mod21_scheme, 17);
static_assert(remainder_exact(mod10_standard_scheme, mod10_remainder) &&
              remainder_exact(mod10_reverse_scheme, mod10_remainder) && remainder_exact(mod21_scheme, mod21_remainder));
// A line's sum, and a quarter of it, fits a signed 16-bit word when four registers' sums
// are packed together.
static_assert(largest_sum(mod21_scheme) < 32768 && largest_sum(mod10_standard_scheme) < 32768);

}  // namespace keyline::batch
