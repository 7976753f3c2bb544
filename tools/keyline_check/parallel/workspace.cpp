#include "tools/keyline_check/parallel/workspace.h"

namespace keyline_check {

std::span<char> Workspace::area(std::unique_ptr<char[]>& storage, std::size_t size) {
  // Not filled in: the pages come as they are first written.
  if (!storage) storage.reset(new char[size]);
  return {storage.get(), size};
}

// The desks and the slots, made by the main thread before the ring first starts.
void Workspace::make_ring() {
  if (!slots_.empty()) return;
  const std::size_t each = area_output_size + area_message_size;
  area(area_storage_, areas_per_desk * desk_count() * each);
  desks_.resize(desk_count());
  for (std::size_t k = 0; k < areas_per_desk * desk_count(); ++k) {
    char* const start = area_storage_.get() + k * each;
    desks_[k / areas_per_desk].areas[k % areas_per_desk] =
        std::make_unique<ReportArea>(run_, make_sink_, std::span<char>(start, area_output_size),
                                     std::span<char>(start + area_output_size, area_message_size));
  }
  for (Desk& desk : desks_)
    desk.checker = std::make_unique<LineChecker>(run_, *desk.areas[0]->sink, desk.areas[0]->tally);
  slots_.reserve(slot_count());
  for (std::size_t k = 0; k < slot_count(); ++k) slots_.push_back(std::make_unique<Slot>());
}

Desk& Workspace::desk(std::size_t worker) {
  make_ring();
  return desks_[worker];
}

Slot& Workspace::slot(std::size_t i) {
  make_ring();
  return *slots_[i];
}

}  // namespace keyline_check
