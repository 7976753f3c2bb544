#pragma once
// How many CPUs this process may use: those its affinity mask allows, and no more than
// its cgroup's CPU quota gives time for.

#include <cstddef>
#include <optional>
#include <string_view>

namespace keyline_check {

std::size_t usable_cpus();

// The CPUs a cgroup quota gives time for, rounded up: from cgroup v2's cpu.max ("max
// 100000" or "QUOTA PERIOD") or v1's cpu.cfs_quota_us and cpu.cfs_period_us; empty for
// no limit or text that says nothing.
std::optional<std::size_t> cpus_of_quota(std::string_view quota, std::string_view period);

}  // namespace keyline_check
