#pragma once
// The storage of a run, made once and given to the block ring for each of its files: each
// worker's desk, where it reads a stretch and writes the reports of its blocks (the main
// thread, checking alone, takes the first); and the slots of the ring, one for each
// block in flight with what the ring knows of it. Buffers are taken from the system on
// first use, and their pages only as they are written. A desk's report areas serve block
// after block, so they stay in the worker's cache.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "tools/keyline_check/input/block_reader.h"
#include "tools/keyline_check/input/source.h"
#include "tools/keyline_check/report/output_buffer.h"
#include "tools/keyline_check/verdict/line_checker.h"
#include "tools/keyline_check/verdict/sink.h"
#include "tools/keyline_check/verdict/tally.h"

namespace keyline_check {

class BlockRing;
struct Slot;

// Report areas a worker has: the blocks it may be ahead of the one being written, so that
// a worker that the system holds back for a while holds back the others less.
inline constexpr std::size_t areas_per_desk = 4;
// Slots of the ring for a run of `workers`: enough filled ahead to keep all busy.
constexpr std::size_t slot_count_for(std::size_t workers) { return (areas_per_desk + 1) * workers + 4; }
inline constexpr std::size_t area_output_size = 2 * block_size;
inline constexpr std::size_t area_message_size = std::size_t{64} << 10;

// The run's printer for a pair of buffers: the workspace knows no format.
using SinkMaker = std::unique_ptr<Sink> (*)(const ReportSettings& settings, OutputBuffer& out, OutputBuffer& messages);

// Where a block's reports are written: an output and a message area with their sink, and
// the block's tally.
struct ReportArea final : OutputBuffer::Overflow {
  ReportArea(const ReportArea&) = delete;
  ReportArea& operator=(const ReportArea&) = delete;
  ReportArea(const BlockRun& run, SinkMaker make_sink, std::span<char> out_area, std::span<char> message_area)
      : out(-1, out_area, this), messages(-1, message_area, this), sink(make_sink(run.settings, out, messages)) {}
  void make_room(OutputBuffer& full) override;
  bool holds_reports() const { return !out.held().empty() || !messages.held().empty(); }

  OutputBuffer out;
  OutputBuffer messages;
  std::unique_ptr<Sink> sink;
  Tally tally;
  BlockRing* ring = nullptr;
  Slot* slot = nullptr;    // the block it holds the reports of
  bool pending = false;    // handed to the ring, to be written in the block's turn
  bool streaming = false;  // the block's reports outgrew it: its worker holds the turn and writes on
};

// A worker's own: its input buffer, its report areas, one to write the next block's
// reports into while the others wait for their blocks' turns, and the checker it gives
// its lines to them with, whose arrays stay in its cache.
struct Desk {
  std::unique_ptr<char[]> input;
  std::unique_ptr<ReportArea> areas[areas_per_desk];
  std::size_t current = 0;
  std::unique_ptr<LineChecker> checker;
};

// One block in flight through the ring, and what the ring knows of it.
struct Slot {
  std::uint64_t sequence = 0;
  Stretch stretch;
  std::uint64_t line_count = 0;
  std::uint64_t first_line = 0;
  bool counted = false;
  bool numbered = false;
  std::condition_variable numbered_now;  // its worker waits here for its first line number
  bool done = false;
  ReportArea* reports = nullptr;  // null for a block with nothing to write
  Tally tally;                    // a block with nothing to write: its counts, added in its turn
};

class Workspace {
 public:
  Workspace(std::size_t workers, const BlockRun& run, SinkMaker make_sink)
      : workers_(workers), run_(run), make_sink_(make_sink) {}

  // Desks, made on first use: desk(i) for i below desk_count(), one at the least.
  std::size_t desk_count() const { return workers_ > 0 ? workers_ : 1; }
  Desk& desk(std::size_t worker);
  std::span<char> desk_input(std::size_t worker) { return area(desk(worker).input, block_size); }
  // The ring's slots: slot(i) for i below slot_count().
  std::size_t slot_count() const { return slot_count_for(workers_); }
  Slot& slot(std::size_t i);

 private:
  static std::span<char> area(std::unique_ptr<char[]>& storage, std::size_t size);
  void make_ring();

  std::size_t workers_;
  const BlockRun& run_;
  SinkMaker make_sink_;
  std::unique_ptr<char[]> area_storage_;
  std::vector<Desk> desks_;  // their areas point into themselves: never moved
  std::vector<std::unique_ptr<Slot>> slots_;
};

}  // namespace keyline_check
