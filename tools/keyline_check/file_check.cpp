#include "tools/keyline_check/file_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include "tools/keyline_check/input/block_reader.h"
#include "tools/keyline_check/parallel/block_ring.h"
#include "tools/keyline_check/report/escaping.h"
#include "tools/keyline_check/input/file_map.h"
#include "tools/keyline_check/input/file_size.h"
#include "tools/keyline_check/report/progress.h"
#include "tools/keyline_check/input/range_reader.h"

namespace keyline_check {
namespace {

// Where the main thread goes on from.
struct InOrder {
  std::uint64_t first_line = 1;
  std::uint64_t bytes_before = 0;  // of the input, before the reader began
  bool error_named = false;        // a read error of this file was named already
};

enum class Serially { ended, output_failed, hand_over };

// The main thread alone: each block is reported as soon as it is read. It may hand the
// rest over to the ring (a pipe, once it has shown itself to be no trickle), whose blocks
// are then read into buffers of the size given here: the unfinished line at the end of a
// block is carried to the next buffer, which must have room for it.
Serially check_serially(Run& run, BlockReader& reader, Progress& progress, InOrder& from,
                        std::optional<std::size_t> hand_over_with) {
  const std::span<char> buffer = run.workspace.serial_input().first(hand_over_with.value_or(block_size));
  const bool may_hand_over = hand_over_with.has_value();
  Block block;
  while (reader.next(buffer, block)) {
    from.first_line += check_block(run.check, block, from.first_line, run.printer, run.tally, run.out);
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

// A pipe that has proved large: the main thread reads on, the workers check.
FileEnd check_through_ring(Run& run, BlockReader& reader, std::string_view name, Progress& progress,
                           InOrder& from) {
  BlockRing ring(run, name, progress, from.first_line, input_size_for(run.check.settings, name));
  run.pool.start(ring);
  for (;;) {
    Slot* slot = ring.next_slot();
    if (slot == nullptr || !reader.next(ring.input_of(*slot), slot->block)) break;
    ring.hand_out(*slot, from.bytes_before + reader.bytes_read());
  }
  ring.input_ended();
  run.pool.finish();
  if (ring.output_failed()) return FileEnd::output_error;
  from.first_line = ring.next_line();
  return end_of(run, reader, name, progress, from);
}

// A regular file larger than the main thread should check alone, from `start`.
FileEnd check_by_ranges(Run& run, int fd, std::string_view name, Progress& progress, std::uint64_t start,
                        std::uint64_t file_size) {
  const std::size_t input_size = input_size_for(run.check.settings, name);
  BlockRing ring(run, name, progress, 1, input_size);
  const std::optional<FileMap> map =
      run.check.settings.counts_passed_lines_only() ? FileMap::of(fd, start, file_size - start) : std::nullopt;
  ring.read_ranges({fd, start, file_size, input_size < largest_range ? input_size : largest_range},
                   map ? &*map : nullptr);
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

// A regular file in a run that reports no passed line, by the main thread: stretches of
// whole lines that all pass are counted straight from a map of the file, with no copy;
// any other stretch is read and checked the ordinary way, and so is the rest of the file
// from a line longer than a block, or from where the file was cut short.
FileEnd check_mapped(Run& run, int fd, std::string_view name, Progress& progress, std::uint64_t start,
                     std::uint64_t file_size) {
  InOrder from;
  std::uint64_t done = 0;  // bytes of the input checked
  if (const std::optional<FileMap> map = FileMap::of(fd, start, file_size - start)) {
    const std::string_view bytes = map->bytes();
    const std::span<char> buffer = run.workspace.serial_input();
    while (done < bytes.size()) {
      std::string_view stretch = bytes.substr(done, buffer.size());
      if (done + stretch.size() < bytes.size()) stretch = stretch.substr(0, whole_lines_size(stretch));
      if (stretch.empty()) break;
      const std::optional<std::size_t> lines = keyline::count_lines_if_all_pass(run.check.scheme, stretch);
      if (map->was_cut()) break;
      if (lines) {
        run.tally.count(LineOutcome::passed, *lines);
        from.first_line += *lines;
      } else {
        const long got = read_at(fd, buffer.data(), stretch.size(), start + done);
        if (got != static_cast<long>(stretch.size())) break;
        Block block;
        block.text = {buffer.data(), stretch.size()};
        from.first_line += check_block(run.check, block, from.first_line, run.printer, run.tally, run.out);
        if (run.out.failed()) return FileEnd::output_error;
      }
      done += stretch.size();
      progress.update(done, from.first_line - 1);
    }
  }
  from.bytes_before = done;
  return read_on_in_order(run, fd, name, progress, from, start + done, file_size);
}

FileEnd check_open_file(Run& run, int fd, std::string_view name, Progress& progress) {
  struct stat status {};
  const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  const off_t position = regular ? ::lseek(fd, 0, SEEK_CUR) : -1;
  const std::uint64_t size = known_size(fd, status);
  const std::uint64_t expected = position >= 0 && size > static_cast<std::uint64_t>(position)
                                     ? size - static_cast<std::uint64_t>(position)
                                     : 0;
  if (position >= 0 && expected > alone_bytes && run.pool.size() > 0)
    return check_by_ranges(run, fd, name, progress, static_cast<std::uint64_t>(position), size);
  if (position >= 0 && expected > alone_bytes && run.check.settings.counts_passed_lines_only())
    return check_mapped(run, fd, name, progress, static_cast<std::uint64_t>(position), size);

  InOrder from;
  BlockReader reader(fd, position >= 0 ? expected : 0);
  // A pipe whose reports are wanted as its lines arrive stays with the main thread.
  const bool may_hand_over = position < 0 && !run.line_buffered && run.pool.size() > 0;
  switch (check_serially(run, reader, progress, from,
                         may_hand_over ? std::optional(input_size_for(run.check.settings, name)) : std::nullopt)) {
    case Serially::output_failed: return FileEnd::output_error;
    case Serially::hand_over: return check_through_ring(run, reader, name, progress, from);
    case Serially::ended: break;
  }
  return end_of(run, reader, name, progress, from);
}

std::uint64_t regular_file_size(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  return static_cast<std::uint64_t>(status.st_size);
}

}  // namespace

std::size_t input_size_for(const ReportSettings& settings, std::string_view name) {
  if (settings.silent) return block_size;
  // A record for a keyline of 16 characters: the name, escaped, and the rest (a data part
  // computed as text is only its line and the check character); half the area, so that
  // longer records fit as well. Where only the lines that do not pass are reported, most
  // lines most often pass, and a block may be larger.
  const bool data_parts = settings.mode == Mode::compute && settings.format == Format::text;
  const std::size_t record = data_parts ? keyline::keyline_width + 2
                                        : name.size() + (settings.format == Format::json ? 140 : 80);
  const std::size_t lines = area_output_size / 2 / record;
  const std::size_t size = lines * (keyline::keyline_width + 1) * (settings.reports(LineOutcome::passed) ? 1 : 4);
  constexpr std::size_t smallest = block_size / 64;
  return size < smallest ? smallest : size > block_size / 4 ? block_size / 4 : size;
}

FileEnd check_file(Run& run, int fd, std::string_view name) {
  Progress progress(run.show_progress, name, regular_file_size(fd), run.messages);
  run.printer.begin_file(name);
  run.printer.show_progress_on(&progress);
  const FileEnd end = check_open_file(run, fd, name, progress);
  progress.clear();
  run.printer.show_progress_on(nullptr);
  return end;
}

}  // namespace keyline_check
