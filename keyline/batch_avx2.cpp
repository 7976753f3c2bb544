// The batch kernel's path for AVX2 (with BMI1, BMI2 and POPCNT): two lines a 256-bit vector.
#if defined(__x86_64__)

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "keyline/batch.h"
#include "keyline/lane_tables.h"
#include "keyline/vector_ops_avx2.h"

namespace keyline::batch::avx2 {

#define LANES_FUNCTION KEYLINE_AVX2_FUNCTION
#define LANES_ENTRY __attribute__((target(KEYLINE_AVX2_TARGET)))
#include "keyline/batch_lanes.inc"
#undef LANES_FUNCTION
#undef LANES_ENTRY

// The instruction sets the path is compiled for, as the processor and the system report
// them.
bool supported() noexcept {
  return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("bmi") != 0 &&
         __builtin_cpu_supports("bmi2") != 0 && __builtin_cpu_supports("popcnt") != 0;
}

}  // namespace keyline::batch::avx2

#endif
