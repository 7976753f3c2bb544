#pragma once
// The block ring: a file's stretches checked by the run's workers at once, or by the main
// thread alone, and written in file order. A worker takes the next stretch from the source, counts its lines, learns
// from the stretches before it where its lines' numbers start, unless it has nothing to
// report, and reports into one of the report areas of its own desk, which it hands to the
// ring while it goes on with the next. Whoever finishes the oldest block writes it, and
// every finished block after it, so no thread waits for another to wake before the
// output moves on; a block with nothing to write leaves only its counts. A block whose
// reports outgrow their area waits for its turn then and writes on as it goes.
//
// A stretch the source could not cut (a line runs on too far, a read fails, the file has
// shrunk) stops the ring there: the blocks before it are written, and the file is read on
// in order from the end of the last one. So does a source that is no longer sound: the
// block that finds it so ends at the last lines it checked soundly.

#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string_view>

#include "tools/keyline_check/input/source.h"
#include "tools/keyline_check/parallel/pool.h"
#include "tools/keyline_check/parallel/spinning_wait.h"
#include "tools/keyline_check/parallel/workspace.h"
#include "tools/keyline_check/report/output_buffer.h"
#include "tools/keyline_check/report/progress.h"
#include "tools/keyline_check/verdict/line_checker.h"
#include "tools/keyline_check/verdict/tally.h"

namespace keyline_check {

// What the ring checks with and writes into.
struct RingRun {
  const BlockRun& check;
  OutputBuffer& out;
  OutputBuffer& messages;
  Tally& tally;
  Workspace& workspace;
  Progress& progress;
  bool line_buffered;  // each block written as soon as it can be
};

class BlockRing final : public Job {
 public:
  // The source's lines, numbered from first_line, starting at file offset `start`, checked
  // at the first `desks` desks of the workspace (one for each worker that runs it).
  BlockRing(const RingRun& run, Source& source, std::string_view name, std::uint64_t first_line, std::uint64_t start,
            std::size_t desks);
  ~BlockRing();
  BlockRing(const BlockRing&) = delete;
  BlockRing& operator=(const BlockRing&) = delete;

  void work(std::size_t worker) override;
  // A report area is full: wait for its block's turn, then write it on.
  void make_room(ReportArea& area, OutputBuffer& full);

  // What the ring did, once every worker is done with it. Where it stopped before the
  // end, the file is read on in order from read_on_from, its lines numbered on from
  // next_line.
  struct Result {
    bool output_failed = false;
    bool stopped = false;
    std::uint64_t read_on_from = 0;
    std::uint64_t next_line = 1;
    int range_error = 0;
  };
  Result result() const { return {abandoned_, stop_at_ != none, read_on_from_, next_line_written_, range_error_}; }

 private:
  static constexpr std::uint64_t none = std::numeric_limits<std::uint64_t>::max();

  Slot& slot_of(std::uint64_t sequence) { return run_.workspace.slot(sequence % slot_count_); }
  bool work_to_take() const;
  bool nothing_more() const;
  void stop_at(std::uint64_t sequence, int error);
  void give_numbers();
  void check(Desk& desk, Slot& slot, std::unique_lock<std::mutex>& lock);
  // Waits for the slot's turn; false when it never comes (the output failed, or the ring
  // stopped before the block). Then holds the turn.
  bool take_turn(std::unique_lock<std::mutex>& lock, const Slot& slot);
  void write_area(ReportArea& area, const Slot& slot);
  void note_written(const Slot& slot);
  void pass_turn(const Slot& slot);
  void write_in_turn(std::unique_lock<std::mutex>& lock);
  void abandon();

  RingRun run_;
  Source& source_;
  std::size_t desks_;
  std::size_t slot_count_;

  std::mutex mutex_;
  Changes changes_;                      // stepped on, under the lock, by every change that may end a wait
  std::condition_variable work_ready_;   // a block to take, or the end
  std::condition_variable turn_passed_;  // a block written, so a report area may be free
  // Sequence numbers: block s lives in slot s % slot_count_.
  std::uint64_t available_;  // blocks that can be taken
  std::uint64_t taken_ = 0;
  std::uint64_t numbered_ = 0;    // blocks before this one know their first line number
  std::uint64_t next_line_;       // the first line number of block numbered_
  std::uint64_t written_ = 0;     // blocks before this one are written
  std::uint64_t stop_at_ = none;  // no block from this one on is written
  bool writing_ = false;          // some thread holds the turn and writes
  bool abandoned_ = false;
  // Kept by the thread that holds the turn.
  std::uint64_t read_on_from_;
  std::uint64_t next_line_written_;
  int range_error_ = 0;
};

}  // namespace keyline_check
