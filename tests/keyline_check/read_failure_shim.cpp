// Preloaded into keyline-check by the tests: read() on standard input delivers the first
// KEYLINE_TEST_READ_LIMIT bytes of the input and then fails with EIO, as a failing disk
// would in the middle of a file.

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

using ReadFunction = ssize_t (*)(int, void*, size_t);

ReadFunction real_read() {
  static ReadFunction function = [] {
    void* symbol = ::dlsym(RTLD_NEXT, "read");
    ReadFunction found = nullptr;
    std::memcpy(&found, &symbol, sizeof found);
    return found;
  }();
  return function;
}

std::size_t delivered = 0;  // only the main thread of the tool reads

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  const char* limit_text = std::getenv("KEYLINE_TEST_READ_LIMIT");
  if (fd != 0 || limit_text == nullptr) return real_read()(fd, buffer, count);
  const auto limit = static_cast<std::size_t>(std::strtoull(limit_text, nullptr, 10));
  if (delivered >= limit) {
    errno = EIO;
    return -1;
  }
  if (count > limit - delivered) count = limit - delivered;
  const ssize_t got = real_read()(fd, buffer, count);
  if (got > 0) delivered += static_cast<std::size_t>(got);
  return got;
}
