#pragma once
// The vector operations of the AVX-512 path (AVX512BW and AVX512VL, with AVX2, BMI1, BMI2
// and POPCNT), all on 256-bit vectors: two lines a vector, as AVX2 has them, with lanes
// compared straight into mask registers and blended by them, and newlines found 64 bytes
// at a time. Loads near the end of a text read only the lanes that are there, which the
// masked loads do without a copy.

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "keyline/vector_ops_avx2.h"
#include "keyline/vector_ops_sse4.h"

#define KEYLINE_AVX512_TARGET "avx512bw,avx512vl,avx2,bmi,bmi2,popcnt"
#define KEYLINE_AVX512_FUNCTION __attribute__((target(KEYLINE_AVX512_TARGET), always_inline)) inline

namespace keyline::batch::avx512 {

using Bits = std::uint64_t;

// One line in a 128-bit vector: SSE4.2's, with masked loads and compares.
struct OneLine : sse4::OneLine {
  KEYLINE_AVX512_FUNCTION static Vector load_line(const char* line, std::size_t available) {
    if (available >= 16) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(line));
    return _mm_maskz_loadu_epi8(static_cast<__mmask16>(_bzhi_u32(0xFFFF, static_cast<unsigned>(available))), line);
  }
  KEYLINE_AVX512_FUNCTION static Bits typed_lanes(Vector bytes, unsigned length) {
    return _bzhi_u32(_mm_cmpneq_epi8_mask(bytes, _mm_set1_epi8(' ')), length);
  }
};

// Two lines in a 256-bit vector, line k in half k, as AVX2 has them, with the lanes
// compared straight into mask registers and blended by them. No 512-bit register is used
// anywhere on this path: on processors such as Skylake-SP a single 512-bit instruction
// lowers the core's clock for a while, which costs more than four lines a vector gain
// here, the work per line being mostly scalar (its start, its length, its check).
struct TwoLines : avx2::TwoLines {
  // A load that repeats the 16 bytes in each half (vbroadcasti32x4), where AVX2's form of
  // the same was compiled as a 128-bit load and a shuffle.
  KEYLINE_AVX512_FUNCTION static Vector table(const std::uint8_t* table) {
    return _mm256_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(table)));
  }
  KEYLINE_AVX512_FUNCTION static Vector blend(Vector a, Vector b, Vector take_b) {
    return _mm256_mask_blend_epi8(_mm256_movepi8_mask(take_b), a, b);
  }
  KEYLINE_AVX512_FUNCTION static Vector blend_where(Vector a, Vector b, Vector x, char byte) {
    return _mm256_mask_blend_epi8(_mm256_cmpeq_epi8_mask(x, splat(byte)), a, b);
  }
  KEYLINE_AVX512_FUNCTION static Vector keep_where_nonzero(Vector a, Vector x) {
    return _mm256_maskz_mov_epi8(_mm256_test_epi8_mask(x, x), a);
  }
  KEYLINE_AVX512_FUNCTION static Bits zero_lanes(Vector a) { return _mm256_testn_epi8_mask(a, a); }
};

using Group = TwoLines;

KEYLINE_AVX512_FUNCTION Bits below(Bits bits, unsigned n) { return _bzhi_u64(bits, n); }

KEYLINE_AVX512_FUNCTION std::size_t lowest_bit(std::uint64_t bits) {
  return static_cast<std::size_t>(_tzcnt_u64(bits));
}

using avx2::newline_bits;

// Only the lanes of the `size` bytes left are loaded; the others are zero, no newline.
KEYLINE_AVX512_FUNCTION std::uint64_t newline_bits_of_tail(const char* bytes, std::size_t size) {
  const std::uint64_t lanes = _bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(size));
  const __m256i newline = _mm256_set1_epi8('\n');
  const std::uint32_t low =
      _mm256_cmpeq_epi8_mask(_mm256_maskz_loadu_epi8(static_cast<__mmask32>(lanes), bytes), newline);
  const std::uint32_t high =
      _mm256_cmpeq_epi8_mask(_mm256_maskz_loadu_epi8(static_cast<__mmask32>(lanes >> 32), bytes + 32), newline);
  return std::uint64_t{low} | std::uint64_t{high} << 32;
}

// AVX2's count over whole 32-byte blocks, then the bytes after them through a masked load.
KEYLINE_AVX512_FUNCTION std::size_t newlines_in(const char* text, std::size_t size) {
  const std::size_t whole = size / 32 * 32;
  const std::size_t count = avx2::newlines_in(text, whole);
  if (whole == size) return count;
  return count + static_cast<std::size_t>(_mm_popcnt_u64(newline_bits_of_tail(text + whole, size - whole)));
}

}  // namespace keyline::batch::avx512
