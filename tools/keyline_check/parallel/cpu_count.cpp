#include "tools/keyline_check/parallel/cpu_count.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>

namespace keyline_check {
namespace {

constexpr std::size_t most_cpus = 4096;

std::size_t affinity_cpus() {
  cpu_set_t* set = CPU_ALLOC(most_cpus);
  if (set == nullptr) return 1;
  const std::size_t size = CPU_ALLOC_SIZE(most_cpus);
  std::size_t count = 0;
  if (::sched_getaffinity(0, size, set) == 0) count = static_cast<std::size_t>(CPU_COUNT_S(size, set));
  CPU_FREE(set);
  return count > 0 ? count : 1;
}

// The first line of a small file, without its newline; empty if it cannot be read.
std::string_view first_line(const char* path, char (&area)[128]) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  const ssize_t count = ::read(fd, area, sizeof area);
  ::close(fd);
  if (count <= 0) return {};
  std::string_view text(area, static_cast<std::size_t>(count));
  const std::size_t newline = text.find('\n');
  return newline == std::string_view::npos ? text : text.substr(0, newline);
}

std::optional<std::int64_t> number_of(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// This process's own cgroup is where /sys/fs/cgroup shows it inside a container; on a
// host it may be elsewhere, and the quota then stays unknown, as if there were none.
std::optional<std::size_t> quota_cpus() {
  char area[128];
  const std::string_view cpu_max = first_line("/sys/fs/cgroup/cpu.max", area);
  if (!cpu_max.empty()) {
    const std::size_t space = cpu_max.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    return cpus_of_quota(cpu_max.substr(0, space), cpu_max.substr(space + 1));
  }
  char quota_area[128];
  const std::string_view quota = first_line("/sys/fs/cgroup/cpu/cpu.cfs_quota_us", quota_area);
  const std::string_view period = first_line("/sys/fs/cgroup/cpu/cpu.cfs_period_us", area);
  return cpus_of_quota(quota, period);
}

}  // namespace

std::optional<std::size_t> cpus_of_quota(std::string_view quota, std::string_view period) {
  const std::optional<std::int64_t> time = number_of(quota);
  const std::optional<std::int64_t> interval = number_of(period);
  // "max", or -1 in v1: no limit.
  if (!time || !interval || *time <= 0 || *interval <= 0) return std::nullopt;
  return static_cast<std::size_t>((*time + *interval - 1) / *interval);
}

std::size_t usable_cpus() {
  const std::size_t allowed = affinity_cpus();
  const std::optional<std::size_t> quota = quota_cpus();
  return quota && *quota < allowed ? *quota : allowed;
}

}  // namespace keyline_check
