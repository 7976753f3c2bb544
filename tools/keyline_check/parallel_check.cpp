#include "tools/keyline_check/parallel_check.h"

#include <pthread.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "tools/keyline_check/line_check.h"
#include "tools/keyline_check/line_reader.h"

namespace keyline_check {
namespace {

// Past a dozen the main thread, which reads and writes for all of them, holds them back.
constexpr std::size_t max_workers = 12;
constexpr std::size_t block_count = max_workers + 4;  // enough filled ahead to keep all busy
constexpr std::size_t block_input_size = std::size_t{512} << 10;
// Three times the input: a --quiet run, or a full text report of 16-character keylines,
// fits; a block whose reports do not fit has its last lines reported by the main thread.
constexpr std::size_t block_output_size = 3 * block_input_size;

char block_input[block_count][block_input_size];
char block_output[block_count][block_output_size];

struct Block {
  std::size_t size = 0;          // bytes of whole lines (the last may lack its newline at the end of input)
  std::uint64_t first_line = 0;  // number of its first line
  std::size_t done = 0;          // bytes the worker reported; less than size when its output filled
  std::uint64_t lines_done = 0;
  bool finished = false;
  std::optional<OutputBuffer> out;
  std::optional<Report> report;
};
std::array<Block, block_count> blocks;

// What the workers share with the main thread, guarded by the mutex.
struct Ring {
  std::mutex mutex;
  std::condition_variable work_ready;
  std::condition_variable block_finished;
  std::uint64_t next_to_work = 0;  // sequence numbers: block s lives in blocks[s % block_count]
  std::uint64_t filled = 0;
  bool stop = false;
  keyline::Scheme scheme = keyline::Scheme::mod10_standard;
  std::string_view name;
};
Ring ring;

Block& block_of(std::uint64_t sequence) { return blocks[sequence % block_count]; }
char* input_of(std::uint64_t sequence) { return block_input[sequence % block_count]; }

// Counts newlines 16 bytes at a time where SSE2 is there (every x86-64), else a word at
// a time; the main thread numbers every block's lines, so this is on the critical path.
std::uint64_t count_newlines(const char* bytes, std::size_t size) {
  std::uint64_t count = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i newline = _mm_set1_epi8('\n');
  while (i + 16 <= size) {
    // Each lane counts up to 255 matches before the lanes are added up.
    __m128i lanes = _mm_setzero_si128();
    for (int round = 0; round < 255 && i + 16 <= size; ++round, i += 16) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(chunk, newline));  // a match is -1
    }
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    count += static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
             static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }
#else
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  constexpr std::uint64_t low7 = 0x7f7f7f7f7f7f7f7fULL;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    const std::uint64_t x = word ^ (ones * '\n');
    const std::uint64_t high_clear = ((x & low7) + low7) | x;  // high bit set where the byte is not zero
    // One per newline byte, in the byte's low bit; the multiply adds the eight bytes up.
    const std::uint64_t found = (~high_clear & ~low7) >> 7;
    count += (found * ones) >> 56;
  }
#endif
  for (; i < size; ++i) count += bytes[i] == '\n' ? 1U : 0U;
  return count;
}

void verify_block(Block& block, const char* input) {
  OutputBuffer& out = *block.out;
  Report& report = *block.report;
  out.clear();
  report.clear_counts();
  const std::size_t largest = report.largest_record();
  const bool may_hold_nul = std::memchr(input, '\0', block.size) != nullptr;
  const char* line_start = input;
  const char* const end = input + block.size;
  std::uint64_t number = block.first_line;
  while (line_start < end && out.room() >= largest) {
    const void* newline = std::memchr(line_start, '\n', static_cast<std::size_t>(end - line_start));
    const char* line_end = newline != nullptr ? static_cast<const char*>(newline) : end;
    const Line line = whole_line({line_start, static_cast<std::size_t>(line_end - line_start)}, may_hold_nul);
    report.line(ring.name, number++, line, verify_line(ring.scheme, line));
    line_start = newline != nullptr ? line_end + 1 : end;
  }
  block.done = static_cast<std::size_t>(line_start - input);
  block.lines_done = number - block.first_line;
}

void* worker(void*) {
  for (;;) {
    std::uint64_t sequence = 0;
    {
      std::unique_lock lock(ring.mutex);
      ring.work_ready.wait(lock, [] { return ring.stop || ring.next_to_work < ring.filled; });
      if (ring.next_to_work == ring.filled) return nullptr;  // stopped, and nothing is left
      sequence = ring.next_to_work++;
    }
    verify_block(block_of(sequence), input_of(sequence));
    {
      std::lock_guard lock(ring.mutex);
      block_of(sequence).finished = true;
    }
    ring.block_finished.notify_all();
  }
}

std::size_t worker_count() {
  const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
  if (processors < 3) return 0;  // the main thread reads and writes; one worker would gain nothing
  return static_cast<std::size_t>(processors - 1) < max_workers ? static_cast<std::size_t>(processors - 1) : max_workers;
}

struct Workers {
  std::array<pthread_t, max_workers> threads{};
  std::size_t count = 0;

  void start(std::size_t wanted) {
    {
      std::lock_guard lock(ring.mutex);
      ring.stop = false;
    }
    for (; count < wanted; ++count)
      if (::pthread_create(&threads[count], nullptr, worker, nullptr) != 0) break;
  }
  void stop() {
    {
      std::lock_guard lock(ring.mutex);
      ring.stop = true;
    }
    ring.work_ready.notify_all();
    for (std::size_t i = 0; i < count; ++i) ::pthread_join(threads[i], nullptr);
    count = 0;
  }
};

// Reads into the buffer until it is full or the input ends; the bytes read, and whether
// the input ended (error_number set on a read error).
struct Fill {
  std::size_t size;
  bool at_end;
};
Fill fill(int fd, char* buffer, std::size_t held, std::size_t capacity, int& error_number) {
  while (held < capacity) {
    const ssize_t count = ::read(fd, buffer + held, capacity - held);
    if (count > 0) {
      held += static_cast<std::size_t>(count);
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) error_number = errno;
    return {held, true};
  }
  return {held, false};
}

}  // namespace

std::span<char> serial_input_buffer() { return {block_input[0], block_input_size}; }

bool check_lines_serially(int fd, std::span<char> buffer, std::size_t preloaded, std::uint64_t first_line,
                          std::string_view name, bool compute, keyline::Scheme scheme, Report& report,
                          OutputBuffer& messages, Progress& progress, std::uint64_t bytes_before) {
  LineReader reader(fd, buffer, preloaded);
  Line line{};
  std::uint64_t number = first_line;
  while (reader.next(line)) {
    report.line(name, number, line, compute ? compute_line(scheme, line) : verify_line(scheme, line));
    if ((number & 0xffff) == 0) progress.update(bytes_before + reader.bytes_read(), number);
    ++number;
  }
  if (reader.error() == 0) return true;
  messages.put("keyline-check: ");
  put_text_escaped(messages, name);
  messages.put(": ");
  messages.put(std::strerror(reader.error()));
  messages.put('\n');
  return false;
}

namespace {

// Writes a finished block's reports in their turn; lines its output area could not hold
// are reported here.
void write_block(std::uint64_t sequence, Report& report, OutputBuffer& out) {
  Block& block = block_of(sequence);
  {
    std::unique_lock lock(ring.mutex);
    ring.block_finished.wait(lock, [&block] { return block.finished; });
  }
  out.put_directly(block.out->held());
  report.add_counts(*block.report);
  const char* const input = input_of(sequence);
  const bool may_hold_nul = block.done < block.size && std::memchr(input, '\0', block.size) != nullptr;
  const char* line_start = input + block.done;
  const char* const end = input + block.size;
  std::uint64_t number = block.first_line + block.lines_done;
  while (line_start < end) {
    const void* newline = std::memchr(line_start, '\n', static_cast<std::size_t>(end - line_start));
    const char* line_end = newline != nullptr ? static_cast<const char*>(newline) : end;
    const Line line = whole_line({line_start, static_cast<std::size_t>(line_end - line_start)}, may_hold_nul);
    report.line(ring.name, number++, line, verify_line(ring.scheme, line));
    line_start = newline != nullptr ? line_end + 1 : end;
  }
}

char unused_message_area[64];
OutputBuffer unused_messages(-1, unused_message_area);  // verification writes no messages

}  // namespace

bool verify_file_in_parallel(int fd, std::string_view name, keyline::Scheme scheme, Report& report,
                             const ReportSettings& settings, OutputBuffer& out, OutputBuffer& messages,
                             Progress& progress) {
  int error_number = 0;
  // A file that does not fill the first block is left to one thread.
  const Fill first = fill(fd, input_of(0), 0, block_input_size, error_number);
  {
    std::lock_guard lock(ring.mutex);
    ring.next_to_work = ring.filled = 0;
    ring.scheme = scheme;
    ring.name = name;
  }
  Workers workers;
  if (!first.at_end) workers.start(worker_count());
  if (workers.count == 0) {
    workers.stop();
    const bool read_well = check_lines_serially(fd, serial_input_buffer(), first.size, 1, name, false, scheme,
                                                report, messages, progress, 0);
    if (error_number != 0) put_file_error(messages, name, error_number);
    return read_well && error_number == 0;
  }

  for (std::size_t i = 0; i < block_count; ++i) {
    Block& block = blocks[i];
    if (!block.out) block.out.emplace(-1, std::span<char>(block_output[i], block_output_size));
    block.report.reset();
    block.report.emplace(settings, *block.out, unused_messages);
    block.report->begin_file(name);
  }

  std::uint64_t sequence = 0;  // the block being filled
  std::uint64_t written = 0;   // blocks before this one are written
  std::uint64_t lines = 0;     // lines in the blocks handed out
  std::uint64_t bytes = first.size;
  std::size_t held = first.size;
  bool at_end = false;
  bool line_longer_than_block = false;
  for (;;) {
    char* const input = input_of(sequence);
    std::size_t size = held;
    if (!at_end) {
      const void* last_newline = ::memrchr(input, '\n', held);
      if (last_newline == nullptr) {
        line_longer_than_block = true;
        break;
      }
      size = static_cast<std::size_t>(static_cast<const char*>(last_newline) - input) + 1;
    }
    if (size > 0) {
      Block& block = block_of(sequence);
      block.size = size;
      block.first_line = lines + 1;
      block.finished = false;
      lines += count_newlines(input, size) + (input[size - 1] != '\n' ? 1U : 0U);
      {
        std::lock_guard lock(ring.mutex);
        ring.filled = ++sequence;
      }
      ring.work_ready.notify_one();
    }
    if (at_end) break;
    progress.update(bytes, lines);
    // A block's place in the ring is free again once its reports are written.
    if (sequence - written == block_count) write_block(written++, report, out);
    // The unfinished last line moves to the front of the next block.
    char* const next = input_of(sequence);
    const std::size_t carried = held - size;
    std::memcpy(next, input + size, carried);
    const Fill more = fill(fd, next, carried, block_input_size, error_number);
    bytes += more.size - carried;
    held = more.size;
    at_end = more.at_end;
  }
  while (written < sequence) write_block(written++, report, out);
  workers.stop();

  bool read_well = true;
  if (line_longer_than_block) {
    // From here one thread reads on, measuring the long line as it streams past.
    read_well = check_lines_serially(fd, {input_of(sequence), block_input_size}, held, lines + 1, name, false,
                                     scheme, report, messages, progress, bytes - held);
  }
  if (error_number != 0) put_file_error(messages, name, error_number);
  return read_well && error_number == 0;
}

}  // namespace keyline_check
