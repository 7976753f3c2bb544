#include "tools/keyline_check/file_check.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "tools/keyline_check/block_reader.h"
#include "tools/keyline_check/line_loop.h"
#include "tools/keyline_check/range_reader.h"

namespace keyline_check {
namespace {

// The block ring: blocks are read into it (by the workers themselves, range by range, from
// a regular file; by the main thread from a pipe), a worker counts a block's lines, learns
// from the blocks before it where its lines' numbers start, and reports the block into the
// block's own output and message areas, and the main thread writes the areas out in file
// order. The main thread neither counts nor verifies: with every CPU at work, reading is
// what a run waits for. Memory is the ring's, whatever the input.
constexpr std::size_t block_count = max_workers + 4;  // enough filled ahead to keep all busy
// Three times a block buffer, and twelve or more times a block of input when every line is
// reported (input_size_for): a --quiet run, or a full report of 16-character keylines,
// fits; a block whose reports do not fit has its last lines reported by the main thread.
constexpr std::size_t block_output_size = 3 * block_size;
constexpr std::size_t block_message_size = 4096;  // verification writes no messages

char block_input[block_count][block_size];
char block_output[block_count][block_output_size];
char block_messages[block_count][block_message_size];

struct Slot {
  Block block;
  // A range of a regular file, which the worker reads itself; else the main thread read it.
  std::optional<std::uint64_t> range_index;
  RangeBlock range;
  std::uint64_t line_count = 0;  // counted by its worker
  bool counted = false;
  bool all_passed = false;  // and the run reports no passed line: nothing more to do
  std::uint64_t first_line = 0;  // known once every block before it is counted
  bool numbered = false;
  LinesDone done{};
  bool finished = false;
  std::optional<OutputBuffer> out;
  std::optional<OutputBuffer> messages;  // each block, so each worker, has its own
  std::optional<Report> report;

  bool complete() const { return block.is_long_line ? done.lines == 1 : done.bytes == block.text.size(); }
};
std::array<Slot, block_count> slots;

// What the workers share with the main thread, guarded by the mutex.
struct Ring {
  std::mutex mutex;
  std::condition_variable work_ready;
  std::condition_variable block_numbered;
  std::condition_variable block_finished;
  std::uint64_t next_to_work = 0;  // sequence numbers: block s lives in slots[s % block_count]
  std::uint64_t filled = 0;
  std::uint64_t numbered = 0;   // blocks before this one have their first line number
  std::uint64_t next_line = 1;  // the first line number of block `numbered`
  bool stop = false;     // no more blocks will come
  bool abandon = false;  // the output failed: leave the blocks not begun
  FileRun run{};
  // How much of each block buffer a block of lines read in order fills.
  std::size_t input_size = block_size;
  // Where the ranges are read from, for a regular file read by ranges.
  Ranges ranges{-1, 0, 0, largest_range};
};
Ring ring;

Slot& slot_of(std::uint64_t sequence) { return slots[sequence % block_count]; }
std::span<char> block_buffer_of(std::uint64_t sequence) { return block_input[sequence % block_count]; }
std::span<char> input_of(std::uint64_t sequence) { return block_buffer_of(sequence).first(ring.input_size); }

std::uint64_t lines_in(const Block& block);

// Takes the slot's line count and waits until its first line number is known. Whoever
// counts gives numbers to every block whose predecessors are all counted; the blocks are
// taken in file order and counting waits for nothing, so each wait ends. False when the
// run is abandoned meanwhile.
bool number_lines(Slot& slot) {
  // Where no passed line is reported, verifying first counts the lines of a block that
  // all pass (most blocks, most often) in the same pass.
  const std::optional<std::uint64_t> all_passed =
      ring.run.mode == Mode::verify && !slot.report->records_passed_lines()
          ? lines_if_all_pass(ring.run.scheme, slot.block)
          : std::nullopt;
  slot.all_passed = all_passed.has_value();
  const std::uint64_t count = all_passed ? *all_passed : lines_in(slot.block);
  std::unique_lock lock(ring.mutex);
  slot.line_count = count;
  slot.counted = true;
  bool gave_numbers = false;
  while (ring.numbered < ring.filled && slot_of(ring.numbered).counted) {
    Slot& next = slot_of(ring.numbered++);
    next.first_line = ring.next_line;
    next.numbered = true;
    ring.next_line += next.line_count;
    gave_numbers = true;
  }
  if (gave_numbers) ring.block_numbered.notify_all();
  ring.block_numbered.wait(lock, [&slot] { return slot.numbered || ring.abandon; });
  return slot.numbered && !ring.abandon;
}

void* worker(void*) {
  for (;;) {
    std::uint64_t sequence = 0;
    {
      std::unique_lock lock(ring.mutex);
      ring.work_ready.wait(lock, [] { return ring.stop || ring.abandon || ring.next_to_work < ring.filled; });
      if (ring.abandon || ring.next_to_work == ring.filled) return nullptr;
      sequence = ring.next_to_work++;
    }
    Slot& slot = slot_of(sequence);
    if (slot.range_index) {
      slot.range = read_range(ring.ranges, *slot.range_index, block_buffer_of(sequence));
      // A range not cut into lines has none; the main thread reads on in order from it.
      slot.block = slot.range.cut ? slot.range.block : Block{};
    }
    if (!number_lines(slot)) return nullptr;
    slot.out->clear();
    slot.messages->clear();
    slot.report->clear_counts();
    if (slot.all_passed) {
      slot.report->count_passed(slot.line_count);
      slot.done = {slot.block.text.size(), slot.line_count};
    } else {
      slot.done = check_lines(ring.run, slot.block, 0, slot.first_line, *slot.report);
    }
    {
      std::lock_guard lock(ring.mutex);
      slot.finished = true;
    }
    ring.block_finished.notify_all();
  }
}

struct Workers {
  std::array<pthread_t, max_workers> threads{};
  std::size_t count = 0;

  void start(std::size_t wanted) {
    for (; count < wanted && count < max_workers; ++count)
      if (::pthread_create(&threads[count], nullptr, worker, nullptr) != 0) break;
  }
  void stop(bool abandon) {
    {
      std::lock_guard lock(ring.mutex);
      ring.stop = true;
      ring.abandon = abandon;
    }
    ring.work_ready.notify_all();
    ring.block_numbered.notify_all();
    for (std::size_t i = 0; i < count; ++i) ::pthread_join(threads[i], nullptr);
    count = 0;
  }
};

// Counts newlines 16 bytes at a time where SSE2 is there (every x86-64), else one by one.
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
#endif
  for (; i < size; ++i) count += bytes[i] == '\n' ? 1U : 0U;
  return count;
}

std::uint64_t lines_in(const Block& block) {
  if (block.is_long_line) return 1;
  const std::string_view text = block.text;
  return count_newlines(text.data(), text.size()) + (!text.empty() && text.back() != '\n' ? 1U : 0U);
}

// The slot of block `sequence` once its worker has finished with it.
Slot& finished(std::uint64_t sequence) {
  Slot& slot = slot_of(sequence);
  std::unique_lock lock(ring.mutex);
  ring.block_finished.wait(lock, [&slot] { return slot.finished; });
  return slot;
}

// Writes a finished block's reports in their turn; the lines its output area could not
// hold are reported here.
void write_block(const FileCheck& check, const Slot& slot) {
  check.out.put_directly(slot.out->held());
  check.report.add_counts(*slot.report);
  if (!slot.messages->held().empty()) {
    check.progress.clear();
    check.messages.put_directly(slot.messages->held());
  }
  if (!slot.complete())
    check_lines(ring.run, slot.block, slot.done.bytes, slot.first_line + slot.done.lines, check.report);
}

FileEnd end_of(const FileCheck& check, const BlockReader& reader) {
  if (check.out.failed()) return FileEnd::output_error;
  if (reader.error() == 0) return FileEnd::read_whole;
  check.progress.clear();
  put_file_error(check.messages, check.name, reader.error());
  return FileEnd::read_error;
}

// Where a file read by the main thread alone goes on from: the first block has been read.
struct InOrder {
  std::uint64_t first_line = 1;
  std::uint64_t bytes_before = 0;  // of the input, before the reader began
};

// The main thread alone: each block is reported as soon as it is read, in one buffer.
FileEnd check_serially(const FileCheck& check, const FileRun& run, BlockReader& reader, Block& block,
                       InOrder from = {}) {
  const std::span<char> buffer = input_of(0);
  std::uint64_t number = from.first_line;
  do {
    number += check_lines(run, block, 0, number, check.report).lines;
    check.progress.update(from.bytes_before + reader.bytes_read(), number - 1);
    if (check.out.failed()) return FileEnd::output_error;
  } while (reader.next(buffer, block));
  return end_of(check, reader);
}

void prepare_ring(const FileCheck& check, const FileRun& run) {
  {
    std::lock_guard lock(ring.mutex);
    ring.next_to_work = ring.filled = ring.numbered = 0;
    ring.next_line = 1;
    ring.stop = ring.abandon = false;
    ring.run = run;
  }
  for (std::size_t i = 0; i < block_count; ++i) {
    Slot& slot = slots[i];
    if (!slot.out) slot.out.emplace(-1, std::span<char>(block_output[i]));
    if (!slot.messages) slot.messages.emplace(-1, std::span<char>(block_messages[i]));
    slot.report.reset();
    slot.report.emplace(check.settings, *slot.out, *slot.messages);
    slot.report->begin_file(check.name);
  }
}

// Hands block `sequence` to the workers; its place in the ring must be free. Gives the
// lines numbered so far.
std::uint64_t hand_out(std::uint64_t sequence, std::optional<std::uint64_t> range_index) {
  Slot& slot = slot_of(sequence);
  slot.range_index = range_index;
  std::uint64_t lines_numbered = 0;
  {
    std::lock_guard lock(ring.mutex);
    slot.counted = slot.numbered = slot.finished = false;
    ring.filled = sequence + 1;
    lines_numbered = ring.next_line - 1;
  }
  ring.work_ready.notify_one();
  return lines_numbered;
}

FileEnd check_in_parallel(const FileCheck& check, const FileRun& run, BlockReader& reader) {
  prepare_ring(check, run);
  Workers workers;
  workers.start(check.workers);
  if (workers.count == 0) return check_serially(check, run, reader, slot_of(0).block);  // no thread could start

  std::uint64_t sequence = 0;  // the block read last; slot 0 holds the first
  std::uint64_t written = 0;   // blocks before this one are written
  for (;;) {
    const std::uint64_t lines_numbered = hand_out(sequence++, std::nullopt);
    check.progress.update(reader.bytes_read(), lines_numbered);
    // A block's place in the ring is free again once its reports are written.
    if (sequence - written == block_count) write_block(check, finished(written++));
    if (check.out.failed() || !reader.next(input_of(sequence), slot_of(sequence).block)) break;
  }
  while (written < sequence && !check.out.failed()) write_block(check, finished(written++));
  workers.stop(check.out.failed());
  return end_of(check, reader);
}

// A regular file, read by the workers range by range. Where a range cannot be cut into
// lines, the main thread reads on in order from the end of the block before it.
FileEnd check_by_ranges(const FileCheck& check, const FileRun& run, std::uint64_t input_start,
                        std::uint64_t file_size) {
  prepare_ring(check, run);
  {
    std::lock_guard lock(ring.mutex);
    ring.ranges = {check.fd, input_start, file_size, ring.input_size < largest_range ? ring.input_size : largest_range};
  }
  Workers workers;
  workers.start(check.workers);
  const std::uint64_t ranges = workers.count == 0 ? 0 : ring.ranges.count();
  std::uint64_t written = 0;             // blocks before this one are written
  std::uint64_t read_on_from = input_start;  // just after the last block written
  InOrder in_order;
  bool read_in_order = workers.count == 0;  // no thread could start
  // Writes the oldest block not written, unless it was not cut into lines.
  const auto write_next = [&] {
    const Slot& slot = finished(written);
    if (!slot.range.cut) {
      read_in_order = true;
      in_order.first_line = slot.first_line;
      return;
    }
    write_block(check, slot);
    ++written;
    read_on_from = slot.range.end;
    check.progress.update(read_on_from - input_start, slot.first_line + slot.line_count - 1);
  };
  std::uint64_t sequence = 0;
  for (; sequence < ranges && !read_in_order && !check.out.failed(); ++sequence) {
    if (sequence - written == block_count) write_next();
    if (read_in_order || check.out.failed()) break;
    hand_out(sequence, sequence);
  }
  while (written < sequence && !read_in_order && !check.out.failed()) write_next();
  workers.stop(read_in_order || check.out.failed());
  if (check.out.failed()) return FileEnd::output_error;
  // The file offset ends where reading in order would leave it.
  ::lseek(check.fd, static_cast<off_t>(read_on_from), SEEK_SET);
  if (!read_in_order) return FileEnd::read_whole;

  in_order.bytes_before = read_on_from - input_start;
  BlockReader reader(check.fd);
  Block& block = slot_of(0).block;
  if (!reader.next(input_of(0), block)) return end_of(check, reader);
  return check_serially(check, run, reader, block, in_order);
}

}  // namespace

std::size_t input_size_for(const ReportSettings& settings) {
  if (settings.silent || (settings.quiet && settings.mode == Mode::verify)) return block_size;
  return settings.format == Format::json ? block_size / 8 : block_size / 4;
}

std::size_t workers_for(std::size_t cpus) {
  if (cpus <= 1) return 0;
  return cpus < max_workers ? cpus : max_workers;
}

FileEnd check_file(const FileCheck& check) {
  const FileRun run{check.scheme, check.settings.mode, check.name};
  {
    std::lock_guard lock(ring.mutex);
    ring.input_size = input_size_for(check.settings);
  }
  // A regular file larger than a block is read by the workers themselves.
  struct stat status {};
  if (check.workers > 0 && check.settings.mode == Mode::verify && ::fstat(check.fd, &status) == 0 &&
      S_ISREG(status.st_mode)) {
    const off_t position = ::lseek(check.fd, 0, SEEK_CUR);
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (position >= 0 && size > static_cast<std::uint64_t>(position) + block_size)
      return check_by_ranges(check, run, static_cast<std::uint64_t>(position), size);
  }
  BlockReader reader(check.fd);
  Block& first = slot_of(0).block;
  if (!reader.next(input_of(0), first)) return end_of(check, reader);
  // A file that fits one block, --compute (whose messages must stay in step with its
  // output) and a run on one CPU are left to the main thread.
  if (reader.at_end() || check.workers == 0 || check.settings.mode == Mode::compute)
    return check_serially(check, run, reader, first);
  return check_in_parallel(check, run, reader);
}

}  // namespace keyline_check
