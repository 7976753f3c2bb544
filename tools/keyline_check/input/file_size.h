#pragma once
// How many bytes a regular file holds, as far as its size can be trusted: the pseudo files
// of the kernel (/proc, /sys and their like) are made as they are read, and their size says
// nothing of it (0, or a page), so such a file is read to its end instead.

#include <sys/stat.h>

#include <cstdint>

namespace keyline_check {

// The size of the open regular file `fd`, whose fstat is `status`; 0 when its file system
// does not know it (a pseudo file system), as for an input that is not a regular file.
std::uint64_t known_size(int fd, const struct stat& status);

}  // namespace keyline_check
