// The batch kernel's vector path for AVX2: the same lane arithmetic, in VEX encoding, and
// newlines found 32 bytes at a compare.
#if defined(__x86_64__)
#define LANES_TARGET "avx2,bmi,bmi2,popcnt"
#define LANES_NAME(name) name##_avx2
#define LANES_WIDE 1
#include "keyline/batch_lanes.inc"
#endif
