// Preloaded into keyline-check by the tests, for standard input:
// - KEYLINE_TEST_READ_LIMIT: it delivers its first that many bytes and then fails with
//   EIO, as a failing disk would in the middle of a file: read() past that many bytes of
//   the input, and pread() at or past that offset of a file.
// - KEYLINE_TEST_SHRINK_AT: the file is cut to that many bytes while it is being read:
//   read(), and a pread() across the cut, see it end there; a thread that has seen the
//   cut sees it from then on, while a pread() wholly past the cut in another thread still
//   gets the old bytes, as a read that came before the cut would have.
// - KEYLINE_TEST_PREAD_FAILS_ONCE_AT: the first pread() of the file that takes in that
//   offset fails with EIO; every read after it succeeds, as a device that fails once.
// - KEYLINE_TEST_WRITE_TAKES_NOTHING: write() to standard output returns 0, taking nothing,
//   which POSIX allows and a loop that tries again would never leave.
// With any of the first three, standard input cannot be mapped (mmap fails with ENODEV,
// as for a file system that has no maps), so that the faults reach reads, where they
// are put; the faults of a map are tested with a real file cut short.

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

using ReadFunction = ssize_t (*)(int, void*, size_t);
using ReadAtFunction = ssize_t (*)(int, void*, size_t, off_t);
using WriteFunction = ssize_t (*)(int, const void*, size_t);
using MapFunction = void* (*)(void*, size_t, int, int, int, off_t);

template <typename Function>
Function real(const char* name) {
  void* symbol = ::dlsym(RTLD_NEXT, name);
  Function found = nullptr;
  std::memcpy(&found, &symbol, sizeof found);
  return found;
}

ReadFunction real_read() {
  static const ReadFunction function = real<ReadFunction>("read");
  return function;
}

ReadAtFunction real_pread() {
  static const ReadAtFunction function = real<ReadAtFunction>("pread");
  return function;
}

WriteFunction real_write() {
  static const WriteFunction function = real<WriteFunction>("write");
  return function;
}

MapFunction real_mmap() {
  static const MapFunction function = real<MapFunction>("mmap");
  return function;
}

const char* limit_text() { return std::getenv("KEYLINE_TEST_READ_LIMIT"); }
const char* shrink_text() { return std::getenv("KEYLINE_TEST_SHRINK_AT"); }

const char* fail_once_text() { return std::getenv("KEYLINE_TEST_PREAD_FAILS_ONCE_AT"); }
std::atomic<bool> failed_once{false};

std::size_t delivered = 0;  // by read() from a pipe; only the main thread of the tool reads
thread_local bool saw_the_cut = false;

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  if (fd == 0 && shrink_text() != nullptr) {
    const auto cut = static_cast<off_t>(std::strtoull(shrink_text(), nullptr, 10));
    const off_t position = ::lseek(fd, 0, SEEK_CUR);
    if (position >= cut) return 0;
    if (static_cast<off_t>(count) > cut - position) count = static_cast<std::size_t>(cut - position);
    return real_read()(fd, buffer, count);
  }
  if (fd != 0 || limit_text() == nullptr) return real_read()(fd, buffer, count);
  const auto limit = static_cast<std::size_t>(std::strtoull(limit_text(), nullptr, 10));
  // In a file, where it stands; in a pipe, what came before.
  const off_t position = ::lseek(fd, 0, SEEK_CUR);
  const std::size_t at = position >= 0 ? static_cast<std::size_t>(position) : delivered;
  if (at >= limit) {
    errno = EIO;
    return -1;
  }
  if (count > limit - at) count = limit - at;
  const ssize_t got = real_read()(fd, buffer, count);
  if (got > 0) delivered += static_cast<std::size_t>(got);
  return got;
}

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
  if (fd == 1 && std::getenv("KEYLINE_TEST_WRITE_TAKES_NOTHING") != nullptr) return 0;
  return real_write()(fd, buffer, count);
}

extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  if (fd == 0 && fail_once_text() != nullptr) {
    const auto at = static_cast<off_t>(std::strtoull(fail_once_text(), nullptr, 10));
    if (offset <= at && at < offset + static_cast<off_t>(count) && !failed_once.exchange(true)) {
      errno = EIO;
      return -1;
    }
  }
  if (fd == 0 && shrink_text() != nullptr) {
    const auto cut = static_cast<off_t>(std::strtoull(shrink_text(), nullptr, 10));
    if (offset >= cut && saw_the_cut) return 0;
    if (offset<cut&& static_cast<off_t>(count)> cut - offset) {
      count = static_cast<std::size_t>(cut - offset);
      saw_the_cut = true;
    }
    return real_pread()(fd, buffer, count, offset);
  }
  if (fd != 0 || limit_text() == nullptr) return real_pread()(fd, buffer, count, offset);
  const auto limit = static_cast<off_t>(std::strtoull(limit_text(), nullptr, 10));
  if (offset >= limit) {
    errno = EIO;
    return -1;
  }
  if (static_cast<off_t>(count) > limit - offset) count = static_cast<std::size_t>(limit - offset);
  return real_pread()(fd, buffer, count, offset);
}

extern "C" void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
  if (fd == 0 && (limit_text() != nullptr || shrink_text() != nullptr || fail_once_text() != nullptr)) {
    errno = ENODEV;
    return MAP_FAILED;
  }
  return real_mmap()(address, length, protection, flags, fd, offset);
}
