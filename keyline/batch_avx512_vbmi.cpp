// The batch kernel's path for AVX-512 with VBMI and VBMI2 (and F, BW, VL, BMI2, POPCNT):
// sixteen lines at a time, four to a 512-bit register, where the other vector paths take
// one line a 128-bit lane through a loop that is mostly scalar.
//
// Each chunk of the text is taken in two passes. The first finds its newlines: each 64
// bytes compared into a mask, which compresses the byte indices 0 to 63 (vpcompressb)
// into the newlines' offsets, eight of them widened and stored at once. The second takes
// the lines sixteen at a time, with nothing but vector work in between:
// - every line is loaded as the 16 bytes that end with its last byte, so that each of its
//   characters stands at a fixed distance from the end whatever its length, and the
//   weights, counted from the right, stand in fixed lanes (MOD 10 standard, counted from
//   the left, has two patterns, chosen by the parity of the length);
// - the lengths, taken from the ends eight at a time, mark the lanes that belong to the
//   line (j + length >= 16, lane j of 16);
// - one 128-entry lookup (vpermi2b) gives each byte's value, or marks it as no keyline
//   character;
// - the weighted sums of four registers are reduced together, so that they come out as
//   sixteen sums in line order, whose remainders (a multiply, not a division) pick the
//   computed check characters from a table (vpermb), compared at once with the typed ones.
// A group with a line the fast form does not cover (a length outside 1 to 16, or 1 to 15
// for a data part; a byte that is no keyline character; a space, CR or tab at the end) is
// taken line by line by the line rule, which the answers must equal anyway.
#if defined(__x86_64__)

// GCC 12's AVX-512 intrinsics start from a vector they leave undefined on purpose, which
// its -Wmaybe-uninitialized then reports wherever one is inlined; this must come before
// the intrinsics' header.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "keyline/batch.h"
#include "keyline/group_lines.h"

#define KEYLINE_VBMI_TARGET "avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,avx2,bmi,bmi2,popcnt"
#define KEYLINE_VBMI_FUNCTION __attribute__((target(KEYLINE_VBMI_TARGET), always_inline)) inline
#define KEYLINE_VBMI_ENTRY __attribute__((target(KEYLINE_VBMI_TARGET)))

namespace keyline::batch::avx512_vbmi {
namespace {

constexpr std::size_t group = 16;

// 64 bytes, byte i given by byte_at(i).
struct Bytes64 {
  alignas(64) std::uint8_t bytes[64];
};
template <class ByteAt>
constexpr Bytes64 bytes_of(ByteAt byte_at) {
  Bytes64 table{};
  for (std::size_t i = 0; i < 64; ++i) table.bytes[i] = static_cast<std::uint8_t>(byte_at(i));
  return table;
}

// Register g of a group holds lines g, g + 4, g + 8 and g + 12, one to each 128-bit lane:
// the sums then come out of the reduction in line order. For each register, the place
// of each of its lanes' lines among the group's sixteen, in every byte of the lane.
template <std::size_t g>
constexpr Bytes64 lines_of_lanes_of() {
  return bytes_of([](std::size_t i) { return 4 * (i / 16) + g; });
}
inline constexpr Bytes64 lines_of_lanes[4] = {lines_of_lanes_of<0>(), lines_of_lanes_of<1>(), lines_of_lanes_of<2>(),
                                              lines_of_lanes_of<3>()};
// The last byte of each line of two registers a and b (the typed check character), line
// 4k + g from lane k of a for even g and of b for odd g.
inline constexpr Bytes64 last_bytes_of_lines =
    bytes_of([](std::size_t line) { return line < 16 ? (line % 2 == 0 ? 0 : 64) + 16 * (line / 4) + 15 : 0; });
// 0 to 15 in each 128-bit lane, and 0 to 63.
inline constexpr Bytes64 index_in_lane = bytes_of([](std::size_t i) { return i % 16; });
inline constexpr Bytes64 index_in_block = bytes_of([](std::size_t i) { return i; });

KEYLINE_VBMI_FUNCTION __m512i load64(const void* from) { return _mm512_load_si512(from); }

// The newlines among 64 bytes at text + base whose bits are set, their offsets into
// ends[0..count); eight places are written whatever the count, which is given.
KEYLINE_VBMI_FUNCTION std::size_t put_newlines(std::uint64_t bits, std::size_t base, std::size_t* ends) {
  const auto count = static_cast<std::size_t>(_mm_popcnt_u64(bits));
  const __m512i offsets = _mm512_maskz_compress_epi8(bits, load64(index_in_block.bytes));
  const __m512i from = _mm512_set1_epi64(static_cast<long long>(base));
  _mm512_storeu_si512(ends, _mm512_add_epi64(_mm512_cvtepu8_epi64(_mm512_castsi512_si128(offsets)), from));
  if (count > 8) {
    // Short lines: more than eight in 64 bytes.
    alignas(64) std::uint8_t all[64];
    _mm512_store_si512(all, offsets);
    for (std::size_t i = 8; i < count; i += 8) {
      const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(all + i));
      _mm512_storeu_si512(ends + i, _mm512_add_epi64(_mm512_cvtepu8_epi64(eight), from));
    }
  }
  return count;
}

// Finds newlines from `base` on, 64 bytes at a time, until at least `wanted` are found or
// the text ends; their offsets into ends[0..], and their count. `base` is left past the
// bytes looked at. The text is read no further than its end.
KEYLINE_VBMI_FUNCTION std::size_t find_newlines(const char* text, std::size_t size, std::size_t& base,
                                                std::size_t* ends, std::size_t wanted) {
  const __m512i newline = _mm512_set1_epi8('\n');
  std::size_t found = 0;
  while (found < wanted && base < size) {
    const __m512i bytes =
        size - base >= 64
            ? _mm512_loadu_si512(text + base)
            : _mm512_maskz_loadu_epi8(_bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(size - base)), text + base);
    found += put_newlines(_mm512_cmpeq_epi8_mask(bytes, newline), base, ends + found);
    base += 64;
  }
  return found;
}

// The four 16-byte lines of register g, each the 16 bytes that end with the line's last
// byte (ends[k] - 1): lines g, g + 4, g + 8, g + 12. Each of them ends 16 bytes or more
// into the text.
KEYLINE_VBMI_FUNCTION __m512i lines_of_register(const char* text, const std::size_t* ends, std::size_t g) {
  const auto line = [&](std::size_t k) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + ends[g + 4 * k] - 16));
  };
  const __m256i low = _mm256_inserti128_si256(_mm256_castsi128_si256(line(0)), line(1), 1);
  const __m256i high = _mm256_inserti128_si256(_mm256_castsi128_si256(line(2)), line(3), 1);
  return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
}

// Which lanes of register g belong to lines that are there (bit 4k + g of `live` for lane
// k): all of them but in a chunk's last group.
KEYLINE_VBMI_FUNCTION std::uint64_t live_lanes(unsigned live, std::size_t g) {
  // The register's four bits, each spread over its lane's sixteen.
  const std::uint64_t lanes = _pdep_u64(_pext_u32(live, 0x1111U << g), 0x0001000100010001);
  return lanes * 0xFFFF;
}

// One register's four sums, each as four dwords of its lane, and the lanes of the line
// that are no keyline character where a character of the data part stands.
struct RegisterSums {
  __m512i sums;
  std::uint64_t stray;
};

template <Scheme scheme, Task task>
KEYLINE_VBMI_FUNCTION RegisterSums register_sums(__m512i bytes, __m512i lengths, std::uint64_t live) {
  const __m512i shifted = _mm512_add_epi8(load64(index_in_lane.bytes), lengths);
  // Lane j belongs to a line of length L when j + L >= 16; verifying, lane 15 is the
  // check character, outside the data part.
  std::uint64_t data = _mm512_cmpge_epu8_mask(shifted, _mm512_set1_epi8(16)) & live;
  if constexpr (!takes_data_parts(task)) data &= ~std::uint64_t{0x8000800080008000};
  const ValueLanes& table = scheme == Scheme::mod21 ? mod21_value_lanes : mod10_value_lanes;
  const __m512i values = _mm512_permutex2var_epi8(load64(table.bytes), bytes, load64(table.bytes + 64));
  const std::uint64_t stray = _mm512_mask_test_epi8_mask(data, _mm512_or_si512(values, bytes), _mm512_set1_epi8(-128));
  if constexpr (scheme == Scheme::mod21) {
    const __m512i kept = _mm512_maskz_mov_epi8(data, values);
    const LineWeights& weights = mod21_weights_by_lane;
    const __m512i weight = load64(takes_data_parts(task) ? weights.data_part : weights.verifying);
    const __m512i pairs = _mm512_maddubs_epi16(kept, weight);
    return {_mm512_madd_epi16(pairs, _mm512_set1_epi16(1)), stray};
  } else {
    // Weight 2: from the left, where j + L is even; from the right, every other lane from
    // the one next to the check character, or from a data part's last.
    std::uint64_t weight_two = 0;
    if constexpr (scheme == Scheme::mod10_standard) weight_two = _mm512_testn_epi8_mask(shifted, _mm512_set1_epi8(1));
    else weight_two = takes_data_parts(task) ? 0xAAAAAAAAAAAAAAAA : 0x5555555555555555;
    // What each value adds at its weight: entry v at weight 1, entry 16 + v at weight 2.
    const __m512i entry = _mm512_mask_add_epi8(values, weight_two, values, _mm512_set1_epi8(16));
    const __m512i added = _mm512_maskz_permutexvar_epi8(data, entry, load64(mod10_contributions.bytes));
    // Two sums of eight bytes a lane: four dwords, two of them zero.
    return {_mm512_sad_epu8(added, _mm512_setzero_si512()), stray};
  }
}

// Sixteen answers, or those of the lines that are there.
template <bool whole>
KEYLINE_VBMI_FUNCTION void store_answers(void* to, __mmask16 lines, __m128i answers) {
  if constexpr (whole) _mm_storeu_si128(static_cast<__m128i*>(to), answers);
  else _mm_mask_storeu_epi8(to, lines, answers);
}

// Sixteen lines, ends[0..16) (ends[-1] the end before the first), each ending 16 bytes or
// more into the text; lines past the bits of `live` are not there and are left as they
// are. False for the all-pass count as soon as a line does not pass.
template <Scheme scheme, Task task, bool whole>
KEYLINE_VBMI_FUNCTION bool group_of_lines(const char* text, const std::size_t* ends, unsigned given_live,
                                          Outcome* outcomes, char* checks, std::size_t at) {
  // A whole group, as all but a chunk's last are, is compiled with its lines all there.
  const unsigned live = whole ? 0xFFFF : given_live;
  // The lengths, eight at a time from the ends and those before them, and whether each
  // is one the fast form takes: 1 to 16 bytes verifying, 1 to 15 for a data part (an
  // empty line is blank, and has no check character). A length less one is below the
  // most, unsigned, only for a length of 1 or more.
  const __m512i ones = _mm512_set1_epi64(1);
  const __m512i low = _mm512_sub_epi64(_mm512_sub_epi64(_mm512_loadu_si512(ends), _mm512_loadu_si512(ends - 1)), ones);
  const __m512i high =
      _mm512_sub_epi64(_mm512_sub_epi64(_mm512_loadu_si512(ends + 8), _mm512_loadu_si512(ends + 7)), ones);
  const std::size_t most_length = takes_data_parts(task) ? data_part_width : keyline_width;
  const __m512i most = _mm512_set1_epi64(static_cast<long long>(most_length - 1));
  const unsigned long_lines = unsigned{_mm512_cmpgt_epu64_mask(_mm512_sub_epi64(low, ones), most)} |
                              unsigned{_mm512_cmpgt_epu64_mask(_mm512_sub_epi64(high, ones), most)} << 8;
  const __m512i lengths =
      _mm512_castsi128_si512(_mm_unpacklo_epi64(_mm512_cvtepi64_epi8(low), _mm512_cvtepi64_epi8(high)));

  __m512i registers[4];
  RegisterSums sums[4];
  std::uint64_t stray = 0;
#pragma GCC unroll 4
  for (std::size_t g = 0; g < 4; ++g) {
    registers[g] = lines_of_register(text, ends, g);
    const __m512i line_lengths = _mm512_permutexvar_epi8(load64(lines_of_lanes[g].bytes), lengths);
    sums[g] = register_sums<scheme, task>(registers[g], line_lengths, whole ? ~std::uint64_t{0} : live_lanes(live, g));
    stray |= sums[g].stray;
  }
  // Four dwords a lane, four registers: packed and added pairwise twice, lane k of the
  // result holds the sums of lines 4k to 4k + 3.
  const __m512i word_ones = _mm512_set1_epi16(1);
  const __m512i first = _mm512_madd_epi16(_mm512_packs_epi32(sums[0].sums, sums[1].sums), word_ones);
  const __m512i second = _mm512_madd_epi16(_mm512_packs_epi32(sums[2].sums, sums[3].sums), word_ones);
  const __m512i line_sums = _mm512_madd_epi16(_mm512_packs_epi32(first, second), word_ones);

  const Remainder by = scheme == Scheme::mod21 ? mod21_remainder : mod10_remainder;
  const std::uint32_t modulus = scheme == Scheme::mod21 ? 21 : 10;
  const __m512i quotients =
      _mm512_srli_epi32(_mm512_mullo_epi32(line_sums, _mm512_set1_epi32(static_cast<int>(by.multiplier))), by.shift);
  const __m512i remainders =
      _mm512_sub_epi32(line_sums, _mm512_mullo_epi32(quotients, _mm512_set1_epi32(static_cast<int>(modulus))));
  const CheckLanes& check_table = scheme == Scheme::mod21 ? mod21_check_lanes : mod10_check_lanes;
  const __m128i computed = _mm256_castsi256_si128(
      _mm256_permutexvar_epi8(_mm256_castsi128_si256(_mm512_cvtepi32_epi8(remainders)),
                              _mm256_load_si256(reinterpret_cast<const __m256i*>(check_table.bytes))));

  const auto live_mask = static_cast<__mmask16>(live);
  const auto store = store_answers<whole>;
  if constexpr (takes_data_parts(task)) {
    if (((long_lines & live) | stray) == 0) {
      store(checks + at, live_mask, computed);
      return true;
    }
  } else {
    const __m512i last = load64(last_bytes_of_lines.bytes);
    const __m128i typed =
        _mm_mask_blend_epi8(0xCCCC, _mm512_castsi512_si128(_mm512_permutex2var_epi8(registers[0], last, registers[1])),
                            _mm512_castsi512_si128(_mm512_permutex2var_epi8(registers[2], last, registers[3])));
    // A space there may be a trailing one, a CR the line's end, a tab all of a blank line:
    // such a line goes the general way.
    const unsigned spaced = _mm_cmpeq_epi8_mask(typed, _mm_set1_epi8(' ')) |
                            _mm_cmpeq_epi8_mask(typed, _mm_set1_epi8('\r')) |
                            _mm_cmpeq_epi8_mask(typed, _mm_set1_epi8('\t'));
    if ((((long_lines | spaced) & live) | stray) == 0) {
      const __mmask16 passed = _mm_cmpeq_epi8_mask(typed, computed);
      if constexpr (task == Task::all_pass) return (passed & live) == live;
      store(outcomes + at, live_mask,
            _mm_mask_blend_epi8(passed, _mm_set1_epi8(static_cast<char>(Outcome::invalid_check_digit)),
                                _mm_set1_epi8(static_cast<char>(Outcome::passed))));
      if constexpr (task == Task::verify_with_checks) store(checks + at, live_mask, computed);
      return true;
    }
  }
  // A line the fast form does not take: the group line by line.
  for (std::size_t k = 0; k < group && (live >> k & 1) != 0; ++k) {
    const std::size_t start = (ends - 1)[k] + 1;
    if (!one_line<scheme, task>({text + start, ends[k] - start}, outcomes, checks, at + k)) return false;
  }
  return true;
}

// Keylines one by one, and the line count, are the AVX-512 path's: neither goes through
// lines at a time. Called through its table when called, not copied from it, as the
// tables of two files are made in no known order.
void verify_keylines_here(Scheme scheme, const std::string_view* keylines, std::size_t count,
                          Outcome* outcomes) noexcept {
  avx512::functions.verify_keylines(scheme, keylines, count, outcomes);
}

std::size_t count_lines_here(std::string_view text) noexcept { return avx512::functions.count_lines(text); }

}  // namespace

#define GROUPS_FUNCTION KEYLINE_VBMI_FUNCTION
#define GROUPS_ENTRY KEYLINE_VBMI_ENTRY
#include "keyline/batch_groups.inc"
#undef GROUPS_FUNCTION
#undef GROUPS_ENTRY

// The instruction sets the path is compiled for, as the processor and the system report
// them.
bool supported() noexcept {
  return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0 &&
         __builtin_cpu_supports("avx512vl") != 0 && __builtin_cpu_supports("avx512vbmi") != 0 &&
         __builtin_cpu_supports("avx512vbmi2") != 0 && __builtin_cpu_supports("avx2") != 0 &&
         __builtin_cpu_supports("bmi") != 0 && __builtin_cpu_supports("bmi2") != 0 &&
         __builtin_cpu_supports("popcnt") != 0 && avx512::supported();
}

}  // namespace keyline::batch::avx512_vbmi

#endif
