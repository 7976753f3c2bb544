// The batch kernel's vector path for SSE4.2 and POPCNT, which every x86-64 processor of the last
// fifteen years has; chosen at run time when AVX2 is not there.
#if defined(__x86_64__)
#define LANES_TARGET "sse4.2,popcnt"
#define LANES_NAME(name) name##_sse4
#define LANES_PATH Path::sse4
#define LANES_WIDE 0
#include "keyline/batch_lanes.inc"
#endif
