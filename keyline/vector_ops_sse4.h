#pragma once
// The vector operations of the SSE4.2 path (with POPCNT): one line in a 128-bit vector,
// newlines found 16 bytes at a compare. The algorithm (batch_lanes.inc) is written in
// these; the AVX2 and AVX-512 paths take the one-line operations from here as well, as
// every instruction they use is theirs too.
//
// Only functions carry the instruction set, as a target attribute, so that nothing other
// files share (the standard library's inline functions) is ever compiled for one the
// processor may not have.

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#define KEYLINE_SSE4_TARGET "sse4.2,popcnt"
#define KEYLINE_SSE4_FUNCTION __attribute__((target(KEYLINE_SSE4_TARGET), always_inline)) inline

namespace keyline::batch::sse4 {

// A bit for each lane of a vector; line k of a group has its 16 bits from bit 16k.
using Bits = std::uint64_t;

// One line in a 128-bit vector.
struct OneLine {
  using Vector = __m128i;
  static constexpr std::size_t lines = 1;
  KEYLINE_SSE4_FUNCTION static Vector load(const char* const (&at)[lines]) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at[0]));
  }
  // The 16 bytes at `line`, of which only `available` may be read; zeros past those.
  KEYLINE_SSE4_FUNCTION static Vector load_line(const char* line, std::size_t available) {
    if (available >= 16) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(line));
    // Near the end of the text: never load past it.
    alignas(16) char copy[16] = {};
    std::memcpy(copy, line, available);
    return _mm_load_si128(reinterpret_cast<const __m128i*>(copy));
  }
  // Each line's 16 bytes of a sliding table at table + 16 - shift.
  KEYLINE_SSE4_FUNCTION static Vector slide(const std::uint8_t* table, const unsigned (&shift)[lines]) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 16 - shift[0]));
  }
  KEYLINE_SSE4_FUNCTION static Vector table(const std::uint8_t* table) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(table));
  }
  KEYLINE_SSE4_FUNCTION static Vector splat(char byte) { return _mm_set1_epi8(byte); }
  KEYLINE_SSE4_FUNCTION static Vector bit_and(Vector a, Vector b) { return _mm_and_si128(a, b); }
  KEYLINE_SSE4_FUNCTION static Vector add(Vector a, Vector b) { return _mm_add_epi8(a, b); }
  KEYLINE_SSE4_FUNCTION static Vector high_nibbles(Vector a) {
    return _mm_and_si128(_mm_srli_epi16(a, 4), splat(0x0F));
  }
  KEYLINE_SSE4_FUNCTION static Vector shuffle(Vector table, Vector index) { return _mm_shuffle_epi8(table, index); }
  // b in the lanes where take_b is all ones, a elsewhere.
  KEYLINE_SSE4_FUNCTION static Vector blend(Vector a, Vector b, Vector take_b) { return _mm_blendv_epi8(a, b, take_b); }
  // b in the lanes where x holds `byte`, a elsewhere.
  KEYLINE_SSE4_FUNCTION static Vector blend_where(Vector a, Vector b, Vector x, char byte) {
    return _mm_blendv_epi8(a, b, _mm_cmpeq_epi8(x, splat(byte)));
  }
  // a in the lanes where x is not zero, zero elsewhere.
  KEYLINE_SSE4_FUNCTION static Vector keep_where_nonzero(Vector a, Vector x) {
    return _mm_andnot_si128(_mm_cmpeq_epi8(x, _mm_setzero_si128()), a);
  }
  KEYLINE_SSE4_FUNCTION static Bits zero_lanes(Vector a) {
    return static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_setzero_si128())));
  }
  // A bit for each of the first `length` lanes that does not hold a space.
  KEYLINE_SSE4_FUNCTION static Bits typed_lanes(Vector bytes, unsigned length) {
    const __m128i lane = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i in_line = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(length)), lane);
    const __m128i space = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '));
    return static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_andnot_si128(space, in_line)));
  }
  // Unsigned bytes times signed bytes, added in pairs, then the pairs added in fours.
  KEYLINE_SSE4_FUNCTION static Vector products(Vector bytes, Vector weights) {
    return _mm_madd_epi16(_mm_maddubs_epi16(bytes, weights), _mm_set1_epi16(1));
  }
  KEYLINE_SSE4_FUNCTION static std::array<std::uint32_t, lines> byte_sums(Vector bytes) {
    const __m128i halves = _mm_sad_epu8(bytes, _mm_setzero_si128());
    return {static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_add_epi64(halves, _mm_unpackhi_epi64(halves, halves))))};
  }
  KEYLINE_SSE4_FUNCTION static std::array<std::uint32_t, lines> dword_sums(Vector dwords) {
    const __m128i halves = _mm_add_epi32(dwords, _mm_shuffle_epi32(dwords, 0x4E));
    return {static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_add_epi32(halves, _mm_shuffle_epi32(halves, 0xB1))))};
  }
};

// The group of lines the common case is taken in: one.
using Group = OneLine;

// Bits 0 to n - 1 of bits, for n below 64.
KEYLINE_SSE4_FUNCTION Bits below(Bits bits, unsigned n) { return bits & ((Bits{1} << n) - 1); }

// The place of the lowest set bit; any place up to 64 once no bit is left.
KEYLINE_SSE4_FUNCTION std::size_t lowest_bit(std::uint64_t bits) {
  return static_cast<std::size_t>(__builtin_ctzll(bits | std::uint64_t{1} << 63));
}

// A bit for each newline among 64 readable bytes.
KEYLINE_SSE4_FUNCTION std::uint64_t newline_bits(const char* bytes) {
  const __m128i newline = _mm_set1_epi8('\n');
  std::uint64_t bits = 0;
#pragma GCC unroll 4
  for (int part = 0; part < 4; ++part) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
    bits |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, newline)))} << (16 * part);
  }
  return bits;
}

// The same for the last `size` bytes of a text, fewer than 64, reading none past them.
KEYLINE_SSE4_FUNCTION std::uint64_t newline_bits_of_tail(const char* bytes, std::size_t size) {
  alignas(64) char tail[64] = {};
  std::memcpy(tail, bytes, size);
  return newline_bits(tail);
}

// The newlines of the text. Each compare gives -1 in a newline's lanes, which are
// subtracted into byte counters; those are added up by sad before any could pass 255.
KEYLINE_SSE4_FUNCTION std::size_t newlines_in(const char* text, std::size_t size) {
  constexpr std::size_t width = 16;
  std::size_t count = 0;
  std::size_t at = 0;
  const __m128i newline = _mm_set1_epi8('\n');
  while (size - at >= width) {
    const std::size_t blocks = (size - at) / width < 255 ? (size - at) / width : 255;
    __m128i counters = _mm_setzero_si128();
    for (std::size_t block = 0; block < blocks; ++block, at += width)
      counters =
          _mm_sub_epi8(counters, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at)), newline));
    const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
    count += static_cast<std::size_t>(_mm_cvtsi128_si64(sums) + _mm_extract_epi64(sums, 1));
  }
  // The last bytes, fewer than a vector, one at a time.
  for (; at < size; ++at) count += text[at] == '\n' ? 1 : 0;
  return count;
}

}  // namespace keyline::batch::sse4
