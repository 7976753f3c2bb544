/*
 * Gives the building blocks for weighing two keylines side by side: bytes are loaded, classified
 * and valued by table lookup, multiplied by weights or replaced by contributions, then summed to
 * one number per line. Until halves_of takes the sums out, no operation mixes the two halves, so
 * the lines may differ in length. The scans for LFs beside them give either a 64-bit mask of
 * positions or a plain count. No state is kept.
 */
#pragma once
// The vector operations of the AVX2 path (with BMI1, BMI2 and POPCNT): two lines in a
// 256-bit vector, one to each 128-bit half, as the byte shuffles work on each half alone;
// newlines found 32 bytes at a compare. A single line is SSE4.2's.

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "keyline/vector_ops_sse4.h"

#define KEYLINE_AVX2_TARGET "avx2,bmi,bmi2,popcnt"
// A function that calls these needs the same target, since always_inline cannot place them in one
// compiled without it.
#define KEYLINE_AVX2_FUNCTION __attribute__((target(KEYLINE_AVX2_TARGET), always_inline)) inline

namespace keyline::batch::avx2 {

using Bits = std::uint64_t;
using OneLine = sse4::OneLine;

// Two lines in a 256-bit vector, line k in half k.
struct TwoLines {
  using Vector = __m256i;
  static constexpr std::size_t lines = 2;
  // Reads 16 bytes from each pointer, whatever the line's length, so all 16 must be readable; no
  // alignment is needed.
  KEYLINE_AVX2_FUNCTION static Vector pair(const void* low, const void* high) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(low))),
                                   _mm_loadu_si128(static_cast<const __m128i*>(high)), 1);
  }
  KEYLINE_AVX2_FUNCTION static Vector load(const char* const (&at)[lines]) { return pair(at[0], at[1]); }
  // A shift of 0 to 16 keeps each load inside a 32-byte table. With sse4's window and shift 5,
  // loading starts at entry 11 and sets lanes 0 to 4.
  KEYLINE_AVX2_FUNCTION static Vector slide(const std::uint8_t* table, const unsigned (&shift)[lines]) {
    return pair(table + 16 - shift[0], table + 16 - shift[1]);
  }
  // The table must be 16-byte aligned; both halves get a copy because shuffle looks up within its
  // own half.
  KEYLINE_AVX2_FUNCTION static Vector table(const std::uint8_t* table) {
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(table)));
  }
  KEYLINE_AVX2_FUNCTION static Vector splat(char byte) { return _mm256_set1_epi8(byte); }
  KEYLINE_AVX2_FUNCTION static Vector bit_and(Vector a, Vector b) { return _mm256_and_si256(a, b); }
  KEYLINE_AVX2_FUNCTION static Vector add(Vector a, Vector b) { return _mm256_add_epi8(a, b); }
  // The shift works on 16-bit words, so the mask removes bits from the neighbouring byte: 0x4A37
  // becomes 0x04A3, then 0x0403.
  KEYLINE_AVX2_FUNCTION static Vector high_nibbles(Vector a) {
    return _mm256_and_si256(_mm256_srli_epi16(a, 4), splat(0x0F));
  }
  // An index byte with its high bit set gives 0; otherwise its low four bits choose the entry.
  KEYLINE_AVX2_FUNCTION static Vector shuffle(Vector table, Vector index) { return _mm256_shuffle_epi8(table, index); }
  KEYLINE_AVX2_FUNCTION static Vector blend(Vector a, Vector b, Vector take_b) {
    return _mm256_blendv_epi8(a, b, take_b);
  }
  KEYLINE_AVX2_FUNCTION static Vector blend_where(Vector a, Vector b, Vector x, char byte) {
    return _mm256_blendv_epi8(a, b, _mm256_cmpeq_epi8(x, splat(byte)));
  }
  KEYLINE_AVX2_FUNCTION static Vector keep_where_nonzero(Vector a, Vector x) {
    return _mm256_andnot_si256(_mm256_cmpeq_epi8(x, _mm256_setzero_si256()), a);
  }
  KEYLINE_AVX2_FUNCTION static Bits zero_lanes(Vector a) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, _mm256_setzero_si256())));
  }
  // The order matters: bytes are taken as unsigned, weights as signed.
  KEYLINE_AVX2_FUNCTION static Vector products(Vector bytes, Vector weights) {
    return _mm256_madd_epi16(_mm256_maddubs_epi16(bytes, weights), _mm256_set1_epi16(1));
  }
  KEYLINE_AVX2_FUNCTION static std::array<std::uint32_t, lines> halves_of(Vector sums) {
    return {static_cast<std::uint32_t>(_mm256_cvtsi256_si32(sums)),
            static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm256_extracti128_si256(sums, 1)))};
  }
  KEYLINE_AVX2_FUNCTION static std::array<std::uint32_t, lines> byte_sums(Vector bytes) {
    const __m256i quarters = _mm256_sad_epu8(bytes, _mm256_setzero_si256());
    return halves_of(_mm256_add_epi64(quarters, _mm256_unpackhi_epi64(quarters, quarters)));
  }
  KEYLINE_AVX2_FUNCTION static std::array<std::uint32_t, lines> dword_sums(Vector dwords) {
    // Swaps the 64-bit parts of each half, then neighbouring dwords, so a, b, c, d end as a+b+c+d
    // in the lowest.
    const __m256i pairs = _mm256_add_epi32(dwords, _mm256_shuffle_epi32(dwords, 0x4E));
    return halves_of(_mm256_add_epi32(pairs, _mm256_shuffle_epi32(pairs, 0xB1)));
  }
};

using Group = TwoLines;

// An n of 64 keeps every bit, where a shift by 64 would be undefined.
KEYLINE_AVX2_FUNCTION Bits below(Bits bits, unsigned n) { return _bzhi_u64(bits, n); }

KEYLINE_AVX2_FUNCTION std::size_t lowest_bit(std::uint64_t bits) { return static_cast<std::size_t>(_tzcnt_u64(bits)); }

KEYLINE_AVX2_FUNCTION std::uint64_t newline_bits(const char* bytes) {
  const __m256i newline = _mm256_set1_epi8('\n');
  const auto low = static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes)), newline)));
  const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(
      _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32)), newline)));
  return std::uint64_t{low} | std::uint64_t{high} << 32;
}

// The last bytes of a text, fewer than 64, once a call: SSE4.2's copy does.
using sse4::newline_bits_of_tail;

// As SSE4.2's, 32 bytes a compare.
KEYLINE_AVX2_FUNCTION std::size_t newlines_in(const char* text, std::size_t size) {
  constexpr std::size_t width = 32;
  std::size_t count = 0;
  std::size_t at = 0;
  const __m256i newline = _mm256_set1_epi8('\n');
  while (size - at >= width) {
    // Each match adds one to a byte counter, which would wrap after 255 blocks. For 10000 bytes
    // the rounds take 255 and 57 blocks, leaving 16 bytes.
    const std::size_t blocks = (size - at) / width < 255 ? (size - at) / width : 255;
    __m256i counters = _mm256_setzero_si256();
    for (std::size_t block = 0; block < blocks; ++block, at += width)
      counters = _mm256_sub_epi8(
          counters, _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + at)), newline));
    const __m256i sums = _mm256_sad_epu8(counters, _mm256_setzero_si256());
    const __m128i halves = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    count += static_cast<std::size_t>(_mm_cvtsi128_si64(halves) + _mm_extract_epi64(halves, 1));
  }
  // Fewer than 32 bytes remain, read singly so that nothing past the text is touched.
  for (; at < size; ++at) count += text[at] == '\n' ? 1 : 0;
  return count;
}

}  // namespace keyline::batch::avx2
