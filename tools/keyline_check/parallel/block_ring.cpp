#include "tools/keyline_check/parallel/block_ring.h"

#include <cerrno>

#include "tools/keyline_check/verdict/block_check.h"
#include "tools/keyline_check/parallel/spinning_wait.h"

namespace keyline_check {

void ReportArea::make_room(OutputBuffer& full) { ring->make_room(*this, full); }

BlockRing::BlockRing(Run& run, std::string_view name, Progress& progress, std::uint64_t first_line,
                     std::size_t input_size)
    : run_(run),
      progress_(progress),
      input_size_(input_size),
      slot_count_(run.workspace.slot_count()),
      next_line_(first_line),
      next_line_written_(first_line) {
  for (std::size_t i = 0; i < run_.workspace.worker_count(); ++i) {
    for (const std::unique_ptr<ReportArea>& area : run_.workspace.desk(i).areas) {
      area->ring = this;
      area->pending = false;
      area->printer->begin_file(name);
    }
  }
}

BlockRing::~BlockRing() {
  for (std::size_t i = 0; i < run_.workspace.worker_count(); ++i)
    for (const std::unique_ptr<ReportArea>& area : run_.workspace.desk(i).areas) area->ring = nullptr;
}

void BlockRing::read_ranges(const Ranges& ranges, const FileMap* map) {
  std::lock_guard lock(mutex_);
  ranges_ = ranges;
  map_ = map;
  available_ = ranges.count();
  input_ended_ = true;
  read_on_from_ = ranges.start;
}

Slot* BlockRing::next_slot() {
  std::unique_lock lock(mutex_, std::defer_lock);
  lock_spinning(lock);
  wait_spinning(lock, slot_freed_, changes_, [this] { return abandoned_ || available_ < written_ + slot_count_; });
  if (abandoned_) return nullptr;
  Slot& slot = slot_of(available_);
  slot.sequence = available_;
  return &slot;
}

std::span<char> BlockRing::input_of(const Slot& slot) {
  return run_.workspace.slot_input(slot.sequence % slot_count_).first(input_size_);
}

void BlockRing::hand_out(Slot& slot, std::uint64_t bytes_read) {
  {
    std::lock_guard lock(mutex_);
    slot.bytes_after = bytes_read;
    ++available_;
    changes_.step();
  }
  work_ready_.notify_one();
}

void BlockRing::input_ended() {
  {
    std::lock_guard lock(mutex_);
    input_ended_ = true;
    changes_.step();
  }
  work_ready_.notify_all();
}

// A block can be taken: it is there, its slot is free, and the ring has not stopped before it.
bool BlockRing::work_to_take() const {
  return taken_ < available_ && taken_ < written_ + slot_count_ && taken_ < stop_at_;
}

bool BlockRing::nothing_more() const {
  return abandoned_ || taken_ >= stop_at_ || (input_ended_ && taken_ >= available_);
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

    bool cut = true;
    std::optional<std::uint64_t> all_passed;
    bool asked = false;  // whether all_passed is the answer for this block's lines
    if (ranges_) {
      // Lines that all pass are counted from the map; any others are read into the desk.
      if (map_ != nullptr) {
        slot.range = map_range(*ranges_, sequence, map_->bytes());
        if (slot.range.cut) {
          all_passed = lines_if_nothing_to_report(run_.check, slot.range.block);
          asked = true;
        }
        if (map_->was_cut()) {
          all_passed.reset();
          asked = false;  // the map read zeros: what the file now holds is read
        }
      }
      if (!all_passed) {
        slot.range = read_range(*ranges_, sequence, run_.workspace.desk_input(worker));
        cut = slot.range.cut;
        slot.block = cut ? slot.range.block : Block{};
      }
      slot.bytes_after = slot.range.end - ranges_->start;
    }
    if (!asked) all_passed = lines_if_nothing_to_report(run_.check, slot.block);
    if (all_passed) slot.tally.count(LineOutcome::passed, *all_passed);
    const std::uint64_t count = all_passed ? *all_passed : lines_in(slot.block);

    lock_spinning(lock);
    if (!cut && sequence < stop_at_) {
      stop_at_ = sequence;
      range_error_ = slot.range.error;
      changes_.step();
      turn_passed_.notify_all();  // a block after it that waits for its turn never gets it
      work_ready_.notify_all();
    }
    slot.line_count = count;
    slot.counted = true;
    give_numbers();
    if (!all_passed && cut) {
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
  wait_spinning(lock, turn_passed_, changes_, [&] { return !area.pending || abandoned_; });  // its last block written
  if (abandoned_) return;
  area.slot = &slot;
  area.streaming = false;
  area.tally.clear();
  area.out.gather();
  area.messages.gather();
  lock.unlock();
  check_block(run_.check, slot.block, slot.first_line, *area.printer, area.tally, area.out);
  lock_spinning(lock);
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
  wait_spinning(lock, turn_passed_, changes_, [&] {
    return abandoned_ || slot.sequence >= stop_at_ || (!writing_ && written_ == slot.sequence);
  });
  if (abandoned_ || slot.sequence >= stop_at_) return false;
  writing_ = true;
  return true;
}

// With the turn held, outside the lock.
void BlockRing::write_area(ReportArea& area, const Slot& slot) {
  run_.out.put_directly(area.out.held());
  area.out.clear();
  if (!area.messages.held().empty()) {
    progress_.clear();
    run_.messages.put_directly(area.messages.held());
    area.messages.clear();
  }
  if (run_.line_buffered) {
    run_.out.flush();
    run_.messages.flush();
  }
  run_.tally.add(area.tally);
  next_line_written_ = slot.first_line + slot.line_count;
  note_written(slot);
  progress_.update(slot.bytes_after, next_line_written_ - 1);
}

// A range with no line of its own lies inside a line that an earlier range took whole,
// which ends past it: reading on in order starts after the furthest end.
void BlockRing::note_written(const Slot& slot) {
  if (ranges_ && slot.range.end > read_on_from_) read_on_from_ = slot.range.end;
}

// Under the lock, by the thread that held the turn.
void BlockRing::pass_turn(const Slot& slot) {
  writing_ = false;
  written_ = slot.sequence + 1;
  if (run_.out.failed()) abandon();
  // One slot is free: one more block can be taken, or read.
  changes_.step();
  work_ready_.notify_one();
  slot_freed_.notify_one();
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
      next_line_written_ = slot.first_line + slot.line_count;
      note_written(slot);
      progress_.update(slot.bytes_after, next_line_written_ - 1);
    }
    pass_turn(slot);
  }
}

void BlockRing::abandon() {
  abandoned_ = true;
  changes_.step();
  work_ready_.notify_all();
  slot_freed_.notify_all();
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
    progress_.clear();
    run_.messages.put_directly(full.held());
  } else {
    run_.out.put_directly(full.held());
  }
  full.clear();
  if (run_.out.failed()) full.fail(run_.out.error());
}

}  // namespace keyline_check
