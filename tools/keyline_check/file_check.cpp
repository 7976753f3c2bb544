#include "tools/keyline_check/file_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "tools/keyline_check/input/file_map.h"
#include "tools/keyline_check/input/file_size.h"
#include "tools/keyline_check/input/source.h"
#include "tools/keyline_check/parallel/block_ring.h"
#include "tools/keyline_check/report/progress.h"
#include "tools/keyline_check/report/quoting.h"

namespace keyline_check {
namespace {

// Where reading in order goes on from.
struct InOrder {
  std::uint64_t first_line = 1;
  std::uint64_t bytes_before = 0;  // of the input, before the reader began
  bool error_named = false;        // a read error of this file was named already
};

// A regular file smaller than this is read rather than mapped: for a few lines, a map
// costs more calls than it saves copies.
constexpr std::uint64_t smallest_map = block_size / 8;
// The pages of a map checked by the main thread alone leave a piece at a time; with
// workers, seldom, for each letting go interrupts every one of them.
constexpr std::size_t alone_let_go = std::size_t{1} << 20;
constexpr std::size_t workers_let_go = std::size_t{32} << 20;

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

// The source's lines through the ring, numbered from first_line: by the workers, or by
// the main thread alone. False when the output failed.
bool through_ring(Run& run, Source& source, std::string_view name, Progress& progress, bool by_workers,
                  std::uint64_t first_line, std::uint64_t start, BlockRing::Result& result) {
  BlockRing ring({run.check, run.out, run.messages, run.tally, run.workspace, progress, run.line_buffered}, source,
                 name, first_line, start, by_workers ? run.pool.size() : 1);
  if (by_workers) {
    run.pool.start(ring);
    run.pool.finish();
  } else {
    ring.work(0);
  }
  result = ring.result();
  return !result.output_failed;
}

// How a file read in order ended; a read error, or a file cut short while it was read (and
// the line it cut), is named here, once.
FileEnd end_of(Run& run, const BlockReader& reader, std::string_view name, Progress& progress, const InOrder& from) {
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
    put_quoted_file_name(run.messages, name);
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

// The reader's blocks in order, by the main thread; a pipe that may go to the workers
// goes once it has given alone_bytes, for it is then no trickle.
FileEnd read_in_order(Run& run, BlockReader& reader, std::string_view name, Progress& progress, InOrder& from,
                      bool may_hand_over) {
  PipeSource source(reader, from.bytes_before, input_size_for(run), may_hand_over ? alone_bytes : 0);
  BlockRing::Result result;
  for (bool by_workers = false;; by_workers = true) {
    if (!through_ring(run, source, name, progress, by_workers, from.first_line, 0, result))
      return FileEnd::output_error;
    from.first_line = result.next_line;
    if (by_workers || !may_hand_over || reader.at_end()) break;
    source.go_on();
  }
  return end_of(run, reader, name, progress, from);
}

// The rest of a regular file of `file_size` bytes, read in order from `offset`.
FileEnd read_on_in_order(Run& run, int fd, std::string_view name, Progress& progress, InOrder& from,
                         std::uint64_t offset, std::uint64_t file_size) {
  ::lseek(fd, static_cast<off_t>(offset), SEEK_SET);
  BlockReader reader(fd, file_size - offset);
  return read_in_order(run, reader, name, progress, from, false);
}

// A regular file from `start`, in ranges taken from a map of it, or read with pread by
// the workers where it cannot be mapped; the rest is read in order where the ring stopped
// (a line too long for a range, a read error, a file cut short).
FileEnd check_by_ranges(Run& run, int fd, std::string_view name, Progress& progress, std::uint64_t start,
                        std::uint64_t file_size, bool by_workers) {
  const std::size_t input_size = input_size_for(run);
  const Ranges ranges{fd, start, file_size, input_size < largest_range ? input_size : largest_range};
  std::optional<FileMap> map = FileMap::of(fd, start, file_size - start);
  InOrder from;
  if (!map && !by_workers) return read_on_in_order(run, fd, name, progress, from, start, file_size);
  std::optional<MappedSource> mapped;
  std::optional<RangeSource> read;
  Source& source = map ? static_cast<Source&>(mapped.emplace(ranges, *map, by_workers ? workers_let_go : alone_let_go))
                       : read.emplace(ranges);
  BlockRing::Result result;
  if (!through_ring(run, source, name, progress, by_workers, 1, start, result)) return FileEnd::output_error;
  // The file offset ends where reading in order would leave it.
  ::lseek(fd, static_cast<off_t>(result.read_on_from), SEEK_SET);
  if (!result.stopped) return FileEnd::read_whole;

  // A failing device is named even when reading on in order gets the data after all.
  from = {result.next_line, result.read_on_from - start, false};
  if (result.range_error != 0) {
    progress.clear();
    put_file_error(run.messages, name, result.range_error);
    from.error_named = true;
  }
  return read_on_in_order(run, fd, name, progress, from, result.read_on_from, file_size);
}

// A file of `size` bytes where known (0 for one that is not regular, or whose size says
// nothing).
FileEnd check_open_file(Run& run, int fd, bool regular, std::uint64_t size, std::string_view name, Progress& progress) {
  const off_t position = regular ? ::lseek(fd, 0, SEEK_CUR) : -1;
  const std::uint64_t expected =
      position >= 0 && size > static_cast<std::uint64_t>(position) ? size - static_cast<std::uint64_t>(position) : 0;
  if (expected >= smallest_map)
    return check_by_ranges(run, fd, name, progress, static_cast<std::uint64_t>(position), size,
                           expected > alone_bytes && run.pool.size() > 0);
  InOrder from;
  BlockReader reader(fd, position >= 0 ? expected : 0);
  // A pipe whose reports are wanted as its lines arrive stays with the main thread.
  return read_in_order(run, reader, name, progress, from, position < 0 && !run.line_buffered && run.pool.size() > 0);
}

}  // namespace

FileEnd check_file(Run& run, int fd, std::string_view name) {
  struct stat status {};
  const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  const std::uint64_t size = regular ? known_size(fd, status) : 0;
  Progress progress(run.show_progress, name, size, run.messages);
  // The run's printer writes none of the file's lines, but knows how long their records
  // are, its prefix included, which sizes the ring's blocks.
  run.printer.begin_file(name);
  const FileEnd end = check_open_file(run, fd, regular, size, name, progress);
  progress.clear();
  return end;
}

}  // namespace keyline_check
