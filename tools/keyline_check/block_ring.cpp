#include "tools/keyline_check/block_ring.h"

#include <cerrno>

#include "tools/keyline_check/block_check.h"

namespace keyline_check {

void Slot::make_room(OutputBuffer& full) { ring->make_room(*this, full); }

BlockRing::BlockRing(Run& run, std::string_view name, Progress& progress, std::uint64_t first_line,
                     std::size_t input_size)
    : run_(run),
      name_(name),
      progress_(progress),
      input_size_(input_size),
      slot_count_(run.workspace.slot_count()),
      next_line_(first_line),
      next_line_written_(first_line) {
  for (std::size_t i = 0; i < slot_count_; ++i) {
    Slot& slot = run_.workspace.slot(i);
    slot.ring = this;
    slot.printer->begin_file(name);
  }
}

BlockRing::~BlockRing() {
  for (std::size_t i = 0; i < slot_count_; ++i) run_.workspace.slot(i).ring = nullptr;
}

void BlockRing::read_ranges(const Ranges& ranges) {
  std::lock_guard lock(mutex_);
  ranges_ = ranges;
  available_ = ranges.count();
  input_ended_ = true;
  read_on_from_ = ranges.start;
}

Slot* BlockRing::next_slot() {
  std::unique_lock lock(mutex_);
  slot_freed_.wait(lock, [this] { return abandoned_ || available_ < written_ + slot_count_; });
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
  }
  work_ready_.notify_one();
}

void BlockRing::input_ended() {
  {
    std::lock_guard lock(mutex_);
    input_ended_ = true;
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
    next.numbered_now.notify_one();
    next_line_ += next.line_count;
    ++numbered_;
  }
}

void BlockRing::work(std::size_t worker) {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_ready_.wait(lock, [this] { return work_to_take() || nothing_more(); });
    if (!work_to_take()) return;
    const std::uint64_t sequence = taken_++;
    if (nothing_more()) work_ready_.notify_all();  // the last block: the others may leave
    Slot& slot = slot_of(sequence);
    slot.sequence = sequence;
    slot.counted = slot.numbered = slot.done = slot.streaming = false;
    slot.tally.clear();
    slot.out.gather();
    slot.messages.gather();
    lock.unlock();

    bool cut = true;
    if (ranges_) {
      slot.range = read_range(*ranges_, sequence, run_.workspace.worker_input(worker));
      cut = slot.range.cut;
      slot.block = cut ? slot.range.block : Block{};
      slot.bytes_after = slot.range.end - ranges_->start;
    }
    const std::optional<std::uint64_t> all_passed = lines_if_nothing_to_report(run_.check, slot.block);
    if (all_passed) slot.tally.count(LineOutcome::passed, *all_passed);
    const std::uint64_t count = all_passed ? *all_passed : lines_in(slot.block);

    lock.lock();
    if (!cut && sequence < stop_at_) {
      stop_at_ = sequence;
      range_error_ = slot.range.error;
      turn_passed_.notify_all();  // a block after it that waits for its turn never gets it
      work_ready_.notify_all();
    }
    slot.line_count = count;
    slot.counted = true;
    give_numbers();
    if (!all_passed && cut) {
      slot.numbered_now.wait(lock, [&] { return slot.numbered || abandoned_; });
      if (abandoned_) return;
      if (sequence < stop_at_) {
        lock.unlock();
        check_block(run_.check, slot.block, slot.first_line, *slot.printer, slot.tally, slot.out);
        lock.lock();
      }
    }
    finish(lock, slot);
  }
}

void BlockRing::finish(std::unique_lock<std::mutex>& lock, Slot& slot) {
  slot.done = true;
  if (slot.streaming) {
    // This thread holds the turn: the rest of the block's reports go out now.
    lock.unlock();
    write_slot(slot);
    lock.lock();
    pass_turn();
  }
  write_in_turn(lock);
}

void BlockRing::write_in_turn(std::unique_lock<std::mutex>& lock) {
  while (!writing_ && !abandoned_ && written_ < stop_at_ && written_ < taken_) {
    Slot& slot = slot_of(written_);
    if (!slot.done || !slot.numbered) break;
    writing_ = true;
    lock.unlock();
    write_slot(slot);
    lock.lock();
    pass_turn();
  }
}

// With the turn held, outside the lock.
void BlockRing::write_slot(Slot& slot) {
  run_.out.put_directly(slot.out.held());
  slot.out.clear();
  if (!slot.messages.held().empty()) {
    progress_.clear();
    run_.messages.put_directly(slot.messages.held());
    slot.messages.clear();
  }
  run_.tally.add(slot.tally);
  next_line_written_ = slot.first_line + slot.line_count;
  if (ranges_) read_on_from_ = slot.range.end;
  progress_.update(slot.bytes_after, next_line_written_ - 1);
}

// Under the lock, by the thread that held the turn.
void BlockRing::pass_turn() {
  writing_ = false;
  ++written_;
  if (run_.out.failed()) abandon();
  // One slot is free: one more block can be taken, or read.
  work_ready_.notify_one();
  slot_freed_.notify_one();
  turn_passed_.notify_all();
}

void BlockRing::abandon() {
  abandoned_ = true;
  work_ready_.notify_all();
  slot_freed_.notify_all();
  turn_passed_.notify_all();
  for (std::size_t i = 0; i < slot_count_; ++i) run_.workspace.slot(i).numbered_now.notify_all();
}

void BlockRing::make_room(Slot& slot, OutputBuffer& full) {
  if (!slot.streaming) {
    std::unique_lock lock(mutex_);
    turn_passed_.wait(lock, [&] {
      return abandoned_ || slot.sequence >= stop_at_ || (!writing_ && written_ == slot.sequence);
    });
    if (abandoned_ || slot.sequence >= stop_at_) {
      full.fail(ECANCELED);  // the block is never written: its check ends
      return;
    }
    writing_ = true;
    slot.streaming = true;
  }
  // Holding the turn: what the block reported so far goes out, its output first.
  if (&full == &slot.messages) {
    run_.out.put_directly(slot.out.held());
    slot.out.clear();
    progress_.clear();
    run_.messages.put_directly(full.held());
  } else {
    run_.out.put_directly(full.held());
  }
  full.clear();
  if (run_.out.failed()) full.fail(run_.out.error());
}

}  // namespace keyline_check
