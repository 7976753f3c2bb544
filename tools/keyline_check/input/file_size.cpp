#include "tools/keyline_check/input/file_size.h"

#include <linux/magic.h>
#include <sys/vfs.h>

namespace keyline_check {
namespace {

// Not in every version of linux/magic.h.
constexpr decltype(statfs::f_type) configfs_magic = 0x62656570;

// The file systems whose files are made by the kernel as they are read: the sizes they give
// are 0 (proc) or a page (sysfs and the other attribute files), whatever is read.
bool sizes_unknown(decltype(statfs::f_type) type) {
  switch (type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case RDTGROUP_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case SELINUX_MAGIC:
    case SMACK_MAGIC:
    case BINFMTFS_MAGIC:
    case BPF_FS_MAGIC:
    case configfs_magic: return true;
    default: return false;
  }
}

}  // namespace

std::uint64_t known_size(int fd, const struct stat& status) {
  if (!S_ISREG(status.st_mode) || status.st_size <= 0) return 0;
  struct statfs file_system {};
  if (::fstatfs(fd, &file_system) == 0 && sizes_unknown(file_system.f_type)) return 0;
  return static_cast<std::uint64_t>(status.st_size);
}

}  // namespace keyline_check
