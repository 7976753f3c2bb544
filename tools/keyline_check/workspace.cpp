/*
 * Allocates the run's buffers and ring slots on first request, then hands out the same storage
 * again.
 */
#include "tools/keyline_check/workspace.h"

namespace keyline_check {

std::span<char> Workspace::area(std::unique_ptr<char[]>& storage, std::size_t size) {
  // Not filled in: the pages come as they are first written.
  if (!storage) storage.reset(new char[size]);
  // Existing storage is never regrown, so each later call must pass the size of the first.
  return {storage.get(), size};
}

Slot& Workspace::slot(std::size_t i) {
  if (slots_.empty()) {
    const std::size_t count = slot_count_for(workers_);
    const std::size_t each = slot_output_size + slot_message_size;
    area(slot_outputs_, count * each);
    slots_.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
      // Slot k owns the bytes from k * each: its output area, then its message area.
      char* const start = slot_outputs_.get() + k * each;
      slots_.push_back(std::make_unique<Slot>(settings_, std::span<char>(start, slot_output_size),
                                              std::span<char>(start + slot_output_size, slot_message_size)));
    }
  }
  return *slots_[i];
}

}  // namespace keyline_check
