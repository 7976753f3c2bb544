// The batch kernel's path for SSE4.2 (with POPCNT): one line a 128-bit vector.
#if defined(__x86_64__)

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "keyline/batch.h"
#include "keyline/lane_tables.h"
#include "keyline/vector_ops_sse4.h"

namespace keyline::batch::sse4 {

#define LANES_FUNCTION KEYLINE_SSE4_FUNCTION
#define LANES_ENTRY __attribute__((target(KEYLINE_SSE4_TARGET)))
#include "keyline/batch_lanes.inc"
#undef LANES_FUNCTION
#undef LANES_ENTRY

// The instruction sets the path is compiled for, as the processor and the system report
// them.
bool supported() noexcept { return __builtin_cpu_supports("sse4.2") != 0 && __builtin_cpu_supports("popcnt") != 0; }

}  // namespace keyline::batch::sse4

#endif
