#pragma once
// The vector operations of the AVX-512 path (AVX512BW and AVX512VL, with AVX2, BMI1, BMI2
// and POPCNT): four lines in a 512-bit vector, one to each 128-bit quarter, as the byte
// shuffles work on each quarter alone; lanes compared straight into mask registers, and
// newlines found 64 bytes at a compare. Loads near the end of a text read only the lanes
// that are there, which the masked loads do without a copy.

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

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

// Four lines in a 512-bit vector, line k in quarter k.
struct FourLines {
  using Vector = __m512i;
  static constexpr std::size_t lines = 4;
  KEYLINE_AVX512_FUNCTION static __m128i part(const void* at) {
    return _mm_loadu_si128(static_cast<const __m128i*>(at));
  }
  KEYLINE_AVX512_FUNCTION static Vector four(const void* a, const void* b, const void* c, const void* d) {
    const __m256i low = _mm256_inserti128_si256(_mm256_castsi128_si256(part(a)), part(b), 1);
    const __m256i high = _mm256_inserti128_si256(_mm256_castsi128_si256(part(c)), part(d), 1);
    return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
  }
  KEYLINE_AVX512_FUNCTION static Vector load(const char* const (&at)[lines]) {
    return four(at[0], at[1], at[2], at[3]);
  }
  KEYLINE_AVX512_FUNCTION static Vector slide(const std::uint8_t* table, const unsigned (&shift)[lines]) {
    return four(table + 16 - shift[0], table + 16 - shift[1], table + 16 - shift[2], table + 16 - shift[3]);
  }
  KEYLINE_AVX512_FUNCTION static Vector table(const std::uint8_t* table) {
    return _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(table)));
  }
  KEYLINE_AVX512_FUNCTION static Vector splat(char byte) { return _mm512_set1_epi8(byte); }
  KEYLINE_AVX512_FUNCTION static Vector bit_and(Vector a, Vector b) { return _mm512_and_si512(a, b); }
  KEYLINE_AVX512_FUNCTION static Vector add(Vector a, Vector b) { return _mm512_add_epi8(a, b); }
  KEYLINE_AVX512_FUNCTION static Vector high_nibbles(Vector a) {
    return _mm512_and_si512(_mm512_srli_epi16(a, 4), splat(0x0F));
  }
  KEYLINE_AVX512_FUNCTION static Vector shuffle(Vector table, Vector index) {
    return _mm512_shuffle_epi8(table, index);
  }
  KEYLINE_AVX512_FUNCTION static Vector blend(Vector a, Vector b, Vector take_b) {
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(take_b), a, b);
  }
  KEYLINE_AVX512_FUNCTION static Vector blend_where(Vector a, Vector b, Vector x, char byte) {
    return _mm512_mask_blend_epi8(_mm512_cmpeq_epi8_mask(x, splat(byte)), a, b);
  }
  KEYLINE_AVX512_FUNCTION static Vector keep_where_nonzero(Vector a, Vector x) {
    return _mm512_maskz_mov_epi8(_mm512_test_epi8_mask(x, x), a);
  }
  KEYLINE_AVX512_FUNCTION static Bits zero_lanes(Vector a) { return _mm512_testn_epi8_mask(a, a); }
  KEYLINE_AVX512_FUNCTION static Vector products(Vector bytes, Vector weights) {
    return _mm512_madd_epi16(_mm512_maddubs_epi16(bytes, weights), _mm512_set1_epi16(1));
  }
  // The first 32-bit lane of each quarter.
  KEYLINE_AVX512_FUNCTION static std::array<std::uint32_t, lines> quarters_of(Vector sums) {
    const __m512i first_lanes = _mm512_setr_epi32(0, 4, 8, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i firsts = _mm512_castsi512_si128(_mm512_permutexvar_epi32(first_lanes, sums));
    std::array<std::uint32_t, lines> values;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(values.data()), firsts);
    return values;
  }
  // The two 64-bit halves of each quarter swapped.
  KEYLINE_AVX512_FUNCTION static Vector swapped_pairs(Vector a) {
    return _mm512_shuffle_epi32(a, static_cast<_MM_PERM_ENUM>(0x4E));
  }
  KEYLINE_AVX512_FUNCTION static std::array<std::uint32_t, lines> byte_sums(Vector bytes) {
    const __m512i eighths = _mm512_sad_epu8(bytes, _mm512_setzero_si512());
    return quarters_of(_mm512_add_epi64(eighths, swapped_pairs(eighths)));
  }
  KEYLINE_AVX512_FUNCTION static std::array<std::uint32_t, lines> dword_sums(Vector dwords) {
    const __m512i pairs = _mm512_add_epi32(dwords, swapped_pairs(dwords));
    return quarters_of(_mm512_add_epi32(pairs, _mm512_shuffle_epi32(pairs, static_cast<_MM_PERM_ENUM>(0xB1))));
  }
};

using Group = FourLines;

KEYLINE_AVX512_FUNCTION Bits below(Bits bits, unsigned n) { return _bzhi_u64(bits, n); }

KEYLINE_AVX512_FUNCTION std::size_t lowest_bit(std::uint64_t bits) {
  return static_cast<std::size_t>(_tzcnt_u64(bits));
}

KEYLINE_AVX512_FUNCTION std::uint64_t newline_bits(const char* bytes) {
  return _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(bytes), _mm512_set1_epi8('\n'));
}

// Only the lanes of the `size` bytes left are loaded; the others are zero, no newline.
KEYLINE_AVX512_FUNCTION std::uint64_t newline_bits_of_tail(const char* bytes, std::size_t size) {
  const __m512i tail = _mm512_maskz_loadu_epi8(_bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(size)), bytes);
  return _mm512_cmpeq_epi8_mask(tail, _mm512_set1_epi8('\n'));
}

KEYLINE_AVX512_FUNCTION std::size_t newlines_in(const char* text, std::size_t size) {
  std::size_t count = 0;
  std::size_t at = 0;
  for (; size - at >= 64; at += 64) count += static_cast<std::size_t>(_mm_popcnt_u64(newline_bits(text + at)));
  if (at < size) count += static_cast<std::size_t>(_mm_popcnt_u64(newline_bits_of_tail(text + at, size - at)));
  return count;
}

}  // namespace keyline::batch::avx512
