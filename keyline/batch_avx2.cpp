// The batch kernel's vector path for AVX2 (with BMI1 and BMI2): the same lane arithmetic on
// two lines a 256-bit register, and newlines found 32 bytes at a compare.
#if defined(__x86_64__)
#define LANES_TARGET "avx2,bmi,bmi2,popcnt"
#define LANES_NAME(name) name##_avx2
#define LANES_PATH Path::avx2
#define LANES_WIDE 1
#include "keyline/batch_lanes.inc"
#endif
