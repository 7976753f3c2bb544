#pragma once
// The storage of a run, made once and given to the strategies that check its files: the
// main thread's block buffer, each worker's own, and the slots of the block ring, each with
// its input buffer (for a pipe), its output and message areas, its printer and its tally.
// Buffers are taken from the system on first use, and their pages only as they are
// written, so a run that never needs the ring costs nothing for it.

#include <cstddef>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "tools/keyline_check/block.h"
#include "tools/keyline_check/block_reader.h"
#include "tools/keyline_check/output_buffer.h"
#include "tools/keyline_check/printer.h"
#include "tools/keyline_check/range_reader.h"
#include "tools/keyline_check/tally.h"

namespace keyline_check {

class BlockRing;

// Slots of the ring for a run of `workers`: enough filled ahead to keep all busy.
constexpr std::size_t slot_count_for(std::size_t workers) { return 2 * workers + 4; }
inline constexpr std::size_t slot_output_size = 2 * block_size;
inline constexpr std::size_t slot_message_size = std::size_t{16} << 10;


// One block in flight through the ring, and what the ring knows of it.
struct Slot final : OutputBuffer::Overflow {
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;
  Slot(const ReportSettings& settings, std::span<char> out_area, std::span<char> message_area)
      : out(-1, out_area, this), messages(-1, message_area, this), printer(make_printer(settings, out, messages)) {}
  void make_room(OutputBuffer& full) override;

  OutputBuffer out;
  OutputBuffer messages;
  std::unique_ptr<Printer> printer;
  Tally tally;
  BlockRing* ring = nullptr;
  std::uint64_t sequence = 0;
  Block block;
  RangeBlock range;               // a range of a regular file, read by its worker
  std::uint64_t bytes_after = 0;  // of the input, once this block is done
  std::uint64_t line_count = 0;
  std::uint64_t first_line = 0;
  bool counted = false;
  bool numbered = false;
  std::condition_variable numbered_now;  // its worker waits here for its first line number
  bool done = false;
  bool streaming = false;  // its reports outgrew its areas: it holds the turn and writes on
};

class Workspace {
 public:
  Workspace(std::size_t workers, const ReportSettings& settings)
      : workers_(workers), settings_(settings), worker_inputs_(workers), slot_inputs_(slot_count_for(workers)) {}

  std::span<char> serial_input() { return area(serial_input_, block_size); }
  // Each worker's own, taken by that worker alone.
  std::span<char> worker_input(std::size_t worker) { return area(worker_inputs_[worker], block_size); }
  // The ring's slots, made on first use; slot(i) for i below slot_count().
  std::size_t slot_count() const { return slot_count_for(workers_); }
  Slot& slot(std::size_t i);
  std::span<char> slot_input(std::size_t slot) { return area(slot_inputs_[slot], block_size); }

 private:
  static std::span<char> area(std::unique_ptr<char[]>& storage, std::size_t size);

  std::size_t workers_;
  ReportSettings settings_;
  std::unique_ptr<char[]> serial_input_;
  std::vector<std::unique_ptr<char[]>> worker_inputs_;
  std::vector<std::unique_ptr<char[]>> slot_inputs_;
  std::unique_ptr<char[]> slot_outputs_;
  std::vector<std::unique_ptr<Slot>> slots_;  // each points into itself: never moved
};

}  // namespace keyline_check
