#include "tools/keyline_check/input/file_map.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace keyline_check {
namespace {

// The maps the SIGBUS handler knows, and what it needs of its own: a signal handler's
// state. A record is claimed by `used`; the handler reads it while its end is not 0.
struct MapRecord {
  std::atomic<bool> used{false};
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
  std::atomic<bool> cut{false};
};
constexpr std::size_t most_maps = 64;
MapRecord map_records[most_maps];
struct sigaction earlier_bus_action;
std::atomic<std::uintptr_t> page_size{4096};

void on_bus_error(int signal_number, siginfo_t* info, void* context) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (MapRecord& record : map_records) {
    const std::uintptr_t end = record.end.load(std::memory_order_acquire);
    const std::uintptr_t begin = record.begin.load(std::memory_order_acquire);
    if (end == 0 || address < begin || address >= end) continue;
    // Marked cut before the zeros are put in, so that a thread that reads a zero after
    // this (no fault of its own) finds the mark when it next looks.
    record.cut.store(true, std::memory_order_seq_cst);
    // Zeros from the faulting page to the end of the map, where the file has gone.
    const std::uintptr_t from = address & ~(page_size.load() - 1);
    if (::mmap(reinterpret_cast<void*>(from), end - from, PROT_READ, MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) ==
        MAP_FAILED)
      break;
    return;
  }
  // Not a map of ours: what would have happened without this handler.
  if ((earlier_bus_action.sa_flags & SA_SIGINFO) != 0 && earlier_bus_action.sa_sigaction != nullptr) {
    earlier_bus_action.sa_sigaction(signal_number, info, context);
    return;
  }
  ::signal(SIGBUS, SIG_DFL);
  ::raise(SIGBUS);
}

bool handler_installed() {
  static const bool installed = [] {
    page_size.store(static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE)));
    struct sigaction action {};
    action.sa_sigaction = on_bus_error;
    action.sa_flags = SA_SIGINFO;
    ::sigemptyset(&action.sa_mask);
    return ::sigaction(SIGBUS, &action, &earlier_bus_action) == 0;
  }();
  return installed;
}

}  // namespace

std::optional<FileMap> FileMap::of(int fd, std::uint64_t offset, std::uint64_t size) {
  if (size == 0 || !handler_installed()) return std::nullopt;
  const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  const std::uint64_t mapped_from = offset / page * page;
  const auto mapping_size = static_cast<std::size_t>(offset - mapped_from + size);
  void* const mapping = ::mmap(nullptr, mapping_size, PROT_READ, MAP_PRIVATE, fd, static_cast<off_t>(mapped_from));
  if (mapping == MAP_FAILED) return std::nullopt;
  ::madvise(mapping, mapping_size, MADV_SEQUENTIAL);
  for (std::size_t i = 0; i < most_maps; ++i) {
    MapRecord& record = map_records[i];
    if (record.used.exchange(true)) continue;
    record.cut.store(false);
    record.begin.store(reinterpret_cast<std::uintptr_t>(mapping), std::memory_order_release);
    record.end.store(reinterpret_cast<std::uintptr_t>(mapping) + mapping_size, std::memory_order_release);
    char* const bytes = static_cast<char*>(mapping);
    return FileMap(bytes, mapping_size, bytes + (offset - mapped_from), static_cast<std::size_t>(size), i);
  }
  ::munmap(mapping, mapping_size);
  return std::nullopt;
}

FileMap::FileMap(FileMap&& other) noexcept
    : mapping_(other.mapping_),
      mapping_size_(other.mapping_size_),
      start_(other.start_),
      size_(other.size_),
      record_(other.record_),
      let_go_(other.let_go_) {
  other.mapping_ = nullptr;
}

FileMap::~FileMap() {
  if (mapping_ == nullptr) return;
  MapRecord& record = map_records[record_];
  record.end.store(0, std::memory_order_release);
  record.begin.store(0);
  ::munmap(mapping_, mapping_size_);
  record.used.store(false, std::memory_order_release);
}

void FileMap::let_go(std::size_t done, std::size_t at_once) {
  const auto page = static_cast<std::size_t>(page_size.load());
  const std::size_t whole_pages = static_cast<std::size_t>(start_ + done - mapping_) / page * page;
  if (whole_pages < let_go_ + at_once) return;
  ::madvise(mapping_ + let_go_, whole_pages - let_go_, MADV_DONTNEED);
  let_go_ = whole_pages;
}

bool FileMap::was_cut() const { return map_records[record_].cut.load(std::memory_order_acquire); }

}  // namespace keyline_check
