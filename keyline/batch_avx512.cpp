// The batch kernel's path for AVX-512 (AVX512BW and AVX512VL, with AVX2, BMI1, BMI2 and
// POPCNT): two lines a 256-bit vector, with mask registers.
#if defined(__x86_64__)

// GCC 12's AVX-512 intrinsics start from a vector they leave undefined on purpose, which
// its -Wmaybe-uninitialized then reports wherever one is inlined; this must come before
// the intrinsics' header.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "keyline/batch.h"
#include "keyline/lane_tables.h"
#include "keyline/vector_ops_avx512.h"

namespace keyline::batch::avx512 {

#define LANES_FUNCTION KEYLINE_AVX512_FUNCTION
#define LANES_ENTRY __attribute__((target(KEYLINE_AVX512_TARGET)))
#include "keyline/batch_lanes.inc"
#undef LANES_FUNCTION
#undef LANES_ENTRY

// The instruction sets the path is compiled for, as the processor and the system report
// them.
bool supported() noexcept {
  return __builtin_cpu_supports("avx512bw") != 0 && __builtin_cpu_supports("avx512vl") != 0 &&
         __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("bmi") != 0 &&
         __builtin_cpu_supports("bmi2") != 0 && __builtin_cpu_supports("popcnt") != 0;
}

}  // namespace keyline::batch::avx512

#endif
