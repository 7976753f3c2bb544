#include "tools/keyline_check/file_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "tools/keyline_check/input/file_map.h"
#include "tools/keyline_check/input/file_size.h"
#include "tools/keyline_check/input/source.h"
#include "tools/keyline_check/parallel/block_ring.h"
#include "tools/keyline_check/report/escaping.h"
#include "tools/keyline_check/report/progress.h"
#include "tools/keyline_check/signals/stop_signals.h"

namespace keyline_check {
namespace {

// Where the main thread goes on from.
struct InOrder {
  std::uint64_t first_line = 1;
  std::uint64_t bytes_before = 0;  // of the input, before the reader began
  bool error_named = false;        // a read error of this file was named already
};

// A regular file smaller than this is read rather than mapped: for a few lines, a map
// costs more calls than it saves copies.
constexpr std::uint64_t smallest_map = block_size / 8;
// Mapped bytes checked between two progress updates.
constexpr std::size_t mapped_piece = std::size_t{1} << 20;

// How much of a block buffer a block of the ring takes: all of it when few lines are
// reported, less when every line's report is several times the line (the longer the
// file's name, the more), so that a block's reports most often fit its desk's output
// area and its worker need not wait for its turn to write them.
std::size_t input_size_for(const Run& run) {
  const ReportSettings& settings = run.check.settings;
  if (settings.silent) return block_size;
  // Half the area, so that longer records fit as well. Where only the lines that do not
  // pass are reported, most lines most often pass, and a block may be larger.
  const std::size_t lines = area_output_size / 2 / run.printer.bytes_per_line();
  const std::size_t size = lines * (keyline::keyline_width + 1) * (settings.reports(LineOutcome::passed) ? 1 : 4);
  constexpr std::size_t smallest = block_size / 64;
  return size < smallest ? smallest : size > block_size / 4 ? block_size / 4 : size;
}

RingRun ring_run(Run& run, Progress& progress) {
  return {run.check, run.out, run.messages, run.tally, run.workspace, progress, run.line_buffered};
}

bool never_cut() { return true; }

enum class Serially { ended, output_failed, hand_over };

// The main thread alone: each block is reported as soon as it is read. It may hand the
// rest over to the ring (a pipe, once it has shown itself to be no trickle), whose blocks
// are then read into buffers of the size given here: the unfinished line at the end of a
// block is carried to the next buffer, which must have room for it.
Serially check_serially(Run& run, BlockReader& reader, Progress& progress, InOrder& from,
                        std::optional<std::size_t> hand_over_with) {
  const std::span<char> buffer = run.workspace.serial_input().first(hand_over_with.value_or(block_size));
  const bool may_hand_over = hand_over_with.has_value();
  LineChecker checker(run.check, run.printer, run.tally);
  Block block;
  while (reader.next(buffer, block)) {
    from.first_line += checker.check_block(block, from.first_line, never_cut, [&] { return run.out.failed(); }).lines;
    progress.update(from.bytes_before + reader.bytes_read(), from.first_line - 1);
    if (run.line_buffered) {
      run.out.flush();
      run.messages.flush();
    }
    if (run.out.failed()) return Serially::output_failed;
    if (may_hand_over && reader.bytes_read() >= alone_bytes && !reader.at_end()) return Serially::hand_over;
  }
  return Serially::ended;
}

// How a file read in order ended; a read error, or a file cut short while it was read (and
// the line it cut), is named here, once.
FileEnd end_of(Run& run, const BlockReader& reader, std::string_view name, Progress& progress,
               const InOrder& from) {
  if (run.out.failed()) return FileEnd::output_error;
  if (reader.error() != 0) {
    if (!from.error_named) {
      progress.clear();
      put_file_error(run.messages, name, reader.error());
    }
    return FileEnd::trouble;
  }
  if (reader.shrank()) {
    progress.clear();
    run.messages.put("keyline-check: ");
    put_text_escaped(run.messages, name);
    if (reader.cut_short()) {
      run.messages.put(':');
      run.messages.put_number(from.first_line);
      run.messages.put(": line cut short");
    }
    run.messages.put(": the file shrank while it was read\n");
    return FileEnd::trouble;
  }
  return from.error_named ? FileEnd::trouble : FileEnd::read_whole;
}

// The rest of a regular file of `file_size` bytes, read in order from `offset` by the main
// thread, which has checked the input before it already.
FileEnd read_on_in_order(Run& run, int fd, std::string_view name, Progress& progress, InOrder& from,
                         std::uint64_t offset, std::uint64_t file_size) {
  ::lseek(fd, static_cast<off_t>(offset), SEEK_SET);
  BlockReader reader(fd, file_size - offset);
  if (check_serially(run, reader, progress, from, std::nullopt) == Serially::output_failed)
    return FileEnd::output_error;
  return end_of(run, reader, name, progress, from);
}

// A pipe that has proved large: the workers read on from it in turn, and check.
FileEnd check_through_ring(Run& run, BlockReader& reader, std::string_view name, Progress& progress,
                           InOrder& from) {
  PipeSource source(reader, from.bytes_before, input_size_for(run));
  BlockRing ring(ring_run(run, progress), source, name, from.first_line, 0);
  run.pool.start(ring);
  run.pool.finish();
  if (ring.output_failed()) return FileEnd::output_error;
  from.first_line = ring.next_line();
  return end_of(run, reader, name, progress, from);
}

// A regular file larger than the main thread should check alone, from `start`: its
// ranges taken from a map of it, or read with pread where it cannot be mapped.
FileEnd check_by_ranges(Run& run, int fd, std::string_view name, Progress& progress, std::uint64_t start,
                        std::uint64_t file_size) {
  const std::size_t input_size = input_size_for(run);
  const Ranges ranges{fd, start, file_size, input_size < largest_range ? input_size : largest_range};
  std::optional<FileMap> map = FileMap::of(fd, start, file_size - start);
  std::optional<MappedSource> mapped;
  std::optional<RangeSource> read;
  Source& source = map ? static_cast<Source&>(mapped.emplace(ranges, *map)) : read.emplace(ranges);
  BlockRing ring(ring_run(run, progress), source, name, 1, start);
  run.pool.start(ring);
  run.pool.finish();
  if (ring.output_failed()) return FileEnd::output_error;
  // The file offset ends where reading in order would leave it.
  ::lseek(fd, static_cast<off_t>(ring.read_on_from()), SEEK_SET);
  if (!ring.stopped()) return FileEnd::read_whole;

  // A failing device is named even when reading on in order gets the data after all.
  InOrder from{ring.next_line(), ring.read_on_from() - start, false};
  if (ring.range_error() != 0) {
    progress.clear();
    put_file_error(run.messages, name, ring.range_error());
    from.error_named = true;
  }
  return read_on_in_order(run, fd, name, progress, from, ring.read_on_from(), file_size);
}

// The next piece of mapped bytes from `done`: about mapped_piece bytes of whole lines, or
// all that is left; empty where a line runs on past that much, which is then read on in
// order, measured as it streams past rather than held in memory.
std::string_view piece_of(std::string_view bytes, std::size_t done) {
  const std::string_view rest = bytes.substr(done);
  if (rest.size() <= mapped_piece) return rest;
  return rest.substr(0, whole_lines_size(rest.substr(0, mapped_piece)));
}

// A regular file by the main thread, from a map of it, with no copy. Should the file be
// cut short under the map, the lines checked since the last sound check are taken back
// and the rest of the file is read the ordinary way, which sees where the file now ends;
// so is a file that cannot be mapped.
FileEnd check_mapped(Run& run, int fd, std::string_view name, Progress& progress, std::uint64_t start,
                     std::uint64_t file_size) {
  InOrder from;
  std::uint64_t done = 0;  // bytes of the input checked
  if (std::optional<FileMap> map = FileMap::of(fd, start, file_size - start)) {
    const std::string_view bytes = map->bytes();
    LineChecker checker(run.check, run.printer, run.tally);
    // Counting at memory speed writes nothing for a long while: a stop is looked for here.
    const auto stopped = [&run] { return run.out.failed() || stop_signal() != 0; };
    while (done < bytes.size()) {
      const std::string_view piece = piece_of(bytes, done);
      if (piece.empty()) break;
      const Checked checked = checker.check_while(piece, from.first_line, [&map] { return !map->was_cut(); }, stopped);
      if (stopped()) return FileEnd::output_error;
      from.first_line += checked.lines;
      done += checked.bytes;
      progress.update(done, from.first_line - 1);
      if (checked.bytes < piece.size()) break;
      map->let_go(done, mapped_piece);
    }
  }
  from.bytes_before = done;
  return read_on_in_order(run, fd, name, progress, from, start + done, file_size);
}

// A file of `size` bytes where known (0 for one that is not regular, or whose size says
// nothing).
FileEnd check_open_file(Run& run, int fd, bool regular, std::uint64_t size, std::string_view name,
                        Progress& progress) {
  const off_t position = regular ? ::lseek(fd, 0, SEEK_CUR) : -1;
  const std::uint64_t expected = position >= 0 && size > static_cast<std::uint64_t>(position)
                                     ? size - static_cast<std::uint64_t>(position)
                                     : 0;
  if (expected > alone_bytes && run.pool.size() > 0)
    return check_by_ranges(run, fd, name, progress, static_cast<std::uint64_t>(position), size);
  if (expected >= smallest_map) return check_mapped(run, fd, name, progress, static_cast<std::uint64_t>(position), size);

  InOrder from;
  BlockReader reader(fd, position >= 0 ? expected : 0);
  // A pipe whose reports are wanted as its lines arrive stays with the main thread.
  const bool may_hand_over = position < 0 && !run.line_buffered && run.pool.size() > 0;
  switch (check_serially(run, reader, progress, from,
                         may_hand_over ? std::optional(input_size_for(run)) : std::nullopt)) {
    case Serially::output_failed: return FileEnd::output_error;
    case Serially::hand_over: return check_through_ring(run, reader, name, progress, from);
    case Serially::ended: break;
  }
  return end_of(run, reader, name, progress, from);
}

}  // namespace

FileEnd check_file(Run& run, int fd, std::string_view name) {
  struct stat status {};
  const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  const std::uint64_t size = regular ? known_size(fd, status) : 0;
  Progress progress(run.show_progress, name, size, run.messages);
  run.printer.begin_file(name);
  run.printer.show_progress_on(&progress);
  const FileEnd end = check_open_file(run, fd, regular, size, name, progress);
  run.printer.end_file();
  progress.clear();
  run.printer.show_progress_on(nullptr);
  return end;
}

}  // namespace keyline_check
