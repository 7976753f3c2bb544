#include "tools/keyline_check/parallel/block_ring.h"

#include <cerrno>
#include <optional>

#include "tools/keyline_check/signals/stop_signals.h"

namespace keyline_check {
namespace {

// The lines of the block when every one passes and the run reports no passed line: then
// nothing more is to be done with it than count them. Empty otherwise.
std::optional<std::uint64_t> lines_if_nothing_to_report(const BlockRun& run, const Block& block) {
  if (block.is_long_line || !run.settings.counts_passed_lines_only()) return std::nullopt;
  return keyline::count_lines_if_all_pass(run.scheme, block.text);
}

std::uint64_t lines_in(const Block& block) { return block.is_long_line ? 1 : keyline::count_lines(block.text); }

}  // namespace

void ReportArea::make_room(OutputBuffer& full) { ring->make_room(*this, full); }

BlockRing::BlockRing(const RingRun& run, Source& source, std::string_view name, std::uint64_t first_line,
                     std::uint64_t start, std::size_t desks)
    : run_(run),
      source_(source),
      desks_(desks),
      slot_count_(run.workspace.slot_count()),
      available_(source.count()),
      next_line_(first_line),
      read_on_from_(start),
      next_line_written_(first_line) {
  for (std::size_t i = 0; i < desks_; ++i) {
    for (const std::unique_ptr<ReportArea>& area : run_.workspace.desk(i).areas) {
      area->ring = this;
      area->pending = false;
      area->sink->begin_file(name);
    }
  }
}

BlockRing::~BlockRing() {
  for (std::size_t i = 0; i < desks_; ++i)
    for (const std::unique_ptr<ReportArea>& area : run_.workspace.desk(i).areas) area->ring = nullptr;
}

// A block can be taken: it is there, its slot is free, and the ring has not stopped before it.
bool BlockRing::work_to_take() const {
  return taken_ < available_ && taken_ < written_ + slot_count_ && taken_ < stop_at_;
}

bool BlockRing::nothing_more() const { return abandoned_ || taken_ >= stop_at_ || taken_ >= available_; }

// Under the lock: no block from `sequence` on is written.
void BlockRing::stop_at(std::uint64_t sequence, int error) {
  if (sequence >= stop_at_) return;
  stop_at_ = sequence;
  range_error_ = error;
  changes_.step();
  turn_passed_.notify_all();  // a block after it that waits for its turn never gets it
  work_ready_.notify_all();
}

// Whoever counts gives numbers to every block whose predecessors are all counted; blocks
// are taken in file order and counting waits for nothing, so every wait for a number ends.
void BlockRing::give_numbers() {
  while (numbered_ < taken_) {
    Slot& next = slot_of(numbered_);
    if (!next.counted) break;
    next.first_line = next_line_;
    next.numbered = true;
    changes_.step();
    next.numbered_now.notify_one();
    next_line_ += next.line_count;
    ++numbered_;
  }
}

void BlockRing::work(std::size_t worker) {
  Desk& desk = run_.workspace.desk(worker);
  std::unique_lock lock(mutex_, std::defer_lock);
  lock_spinning(lock);
  for (;;) {
    wait_spinning(lock, work_ready_, changes_, [this] { return work_to_take() || nothing_more(); });
    if (!work_to_take()) return;
    const std::uint64_t sequence = taken_++;
    if (nothing_more()) {  // the last block: the others may leave
      changes_.step();
      work_ready_.notify_all();
    }
    Slot& slot = slot_of(sequence);
    slot.sequence = sequence;
    slot.counted = slot.numbered = slot.done = false;
    slot.reports = nullptr;
    slot.tally.clear();
    lock.unlock();

    source_.take(sequence, run_.workspace.desk_input(worker), slot.stretch);
    const Stretch& stretch = slot.stretch;
    const bool lines = stretch.whole && !stretch.last;
    std::optional<std::uint64_t> all_passed;
    if (lines) all_passed = lines_if_nothing_to_report(run_.check, stretch.block);
    if (!source_.sound()) all_passed.reset();  // perhaps zeros: checked, it ends where they begin
    if (all_passed) slot.tally.count(LineOutcome::passed, *all_passed);
    const std::uint64_t count = all_passed ? *all_passed : lines ? lines_in(stretch.block) : 0;

    lock_spinning(lock);
    if (stretch.last && sequence < available_) {
      available_ = sequence;  // the input has ended: no block from here on
      changes_.step();
      work_ready_.notify_all();
    }
    if (!stretch.whole) stop_at(sequence, stretch.error);
    slot.line_count = count;
    slot.counted = true;
    give_numbers();
    if (!all_passed && lines) {
      wait_spinning(lock, slot.numbered_now, changes_, [&] { return slot.numbered || abandoned_; });
      if (abandoned_) return;
      if (sequence < stop_at_) {
        check(desk, slot, lock);
        continue;
      }
    }
    slot.done = true;
    write_in_turn(lock);
  }
}

// Checks the block into the desk's current report area, which it hands to the ring to be
// written in the block's turn. Called and left with the lock held.
void BlockRing::check(Desk& desk, Slot& slot, std::unique_lock<std::mutex>& lock) {
  ReportArea& area = *desk.areas[desk.current];
  // Its last block written, or never to be: a block that found its source unsound after
  // later ones were checked stops the ring before them.
  wait_spinning(lock, turn_passed_, changes_,
                [&] { return !area.pending || area.slot->sequence >= stop_at_ || abandoned_; });
  if (abandoned_) return;
  area.pending = false;
  if (slot.sequence >= stop_at_) {
    slot.done = true;
    return;
  }
  area.slot = &slot;
  area.streaming = false;
  area.tally.clear();
  area.out.gather();
  area.messages.gather();
  lock.unlock();
  const Block& block = slot.stretch.block;
  LineChecker& checker = *desk.checker;
  checker.report_into(*area.sink, area.tally);
  const Checked checked = checker.check_block(
      block, slot.first_line, [this] { return source_.sound(); }, [&area] { return area.out.failed(); });
  // The source is no longer sound: the block ends with the last lines checked soundly.
  const bool ended_early = checked.bytes < block.text.size() && !area.out.failed();
  if (ended_early) {
    slot.line_count = checked.lines;
    slot.stretch.end = slot.stretch.start + checked.bytes;
  }
  lock_spinning(lock);
  if (ended_early) stop_at(slot.sequence + 1, 0);
  slot.done = true;
  if (area.streaming) {
    // This thread holds the turn: the rest of the block's reports go out now.
    lock.unlock();
    write_area(area, slot);
    lock_spinning(lock);
    pass_turn(slot);
  } else if (area.holds_reports()) {
    slot.reports = &area;
    area.pending = true;
    desk.current = (desk.current + 1) % areas_per_desk;
  } else {
    slot.tally = area.tally;  // nothing to write: its counts, in its turn
  }
  write_in_turn(lock);
}

bool BlockRing::take_turn(std::unique_lock<std::mutex>& lock, const Slot& slot) {
  wait_spinning(lock, turn_passed_, changes_,
                [&] { return abandoned_ || slot.sequence >= stop_at_ || (!writing_ && written_ == slot.sequence); });
  if (abandoned_ || slot.sequence >= stop_at_) return false;
  writing_ = true;
  return true;
}

// With the turn held, outside the lock.
void BlockRing::write_area(ReportArea& area, const Slot& slot) {
  run_.out.put_directly(area.out.held());
  area.out.clear();
  if (!area.messages.held().empty()) {
    run_.progress.clear();
    run_.messages.put_directly(area.messages.held());
    area.messages.clear();
  }
  if (run_.line_buffered) {
    run_.out.flush();
    run_.messages.flush();
  }
  run_.tally.add(area.tally);
  note_written(slot);
}

// A range with no line of its own lies inside a line that an earlier range took whole,
// which ends past it: reading on in order starts after the furthest end.
void BlockRing::note_written(const Slot& slot) {
  if (slot.stretch.end > read_on_from_) {
    read_on_from_ = slot.stretch.end;
    source_.written_up_to(read_on_from_);
  }
  next_line_written_ = slot.first_line + slot.line_count;
  run_.progress.update(slot.stretch.bytes_after, next_line_written_ - 1);
}

// Under the lock, by the thread that held the turn.
void BlockRing::pass_turn(const Slot& slot) {
  writing_ = false;
  written_ = slot.sequence + 1;
  // A stop is looked for here too: blocks that are only counted write nothing.
  if (run_.out.failed() || stop_signal() != 0) abandon();
  // One slot is free: one more block can be taken.
  changes_.step();
  work_ready_.notify_one();
  turn_passed_.notify_all();
}

// Writes the oldest block, if it is finished, and every finished block after it; under the
// lock, which is let go while reports are written.
void BlockRing::write_in_turn(std::unique_lock<std::mutex>& lock) {
  while (!writing_ && !abandoned_ && written_ < stop_at_ && written_ < taken_) {
    Slot& slot = slot_of(written_);
    if (!slot.done || !slot.numbered) break;
    writing_ = true;
    if (ReportArea* const area = slot.reports) {
      lock.unlock();
      write_area(*area, slot);
      lock_spinning(lock);
      area->pending = false;
    } else {
      run_.tally.add(slot.tally);
      note_written(slot);
    }
    pass_turn(slot);
  }
}

void BlockRing::abandon() {
  abandoned_ = true;
  changes_.step();
  work_ready_.notify_all();
  turn_passed_.notify_all();
  for (std::size_t i = 0; i < slot_count_; ++i) run_.workspace.slot(i).numbered_now.notify_all();
}

void BlockRing::make_room(ReportArea& area, OutputBuffer& full) {
  if (!area.streaming) {
    std::unique_lock lock(mutex_, std::defer_lock);
    lock_spinning(lock);
    write_in_turn(lock);
    if (!take_turn(lock, *area.slot)) {
      // The block is never written: its check ends.
      area.out.fail(ECANCELED);
      area.messages.fail(ECANCELED);
      return;
    }
    area.streaming = true;
  }
  // Holding the turn: what the block reported so far goes out, its output first.
  if (&full == &area.messages) {
    run_.out.put_directly(area.out.held());
    area.out.clear();
    run_.progress.clear();
    run_.messages.put_directly(full.held());
  } else {
    run_.out.put_directly(full.held());
  }
  full.clear();
  if (run_.out.failed()) full.fail(run_.out.error());
}

}  // namespace keyline_check
