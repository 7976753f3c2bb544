// keyline-check: verifies whole files of keylines, or computes their check characters,
// with the schemes of the keyline library.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <span>
#include <string_view>

#include "tools/keyline_check/line_check.h"
#include "tools/keyline_check/options.h"
#include "tools/keyline_check/parallel_check.h"
#include "tools/keyline_check/output_buffer.h"
#include "tools/keyline_check/progress.h"
#include "tools/keyline_check/report.h"

#ifndef KEYLINE_VERSION
#define KEYLINE_VERSION "unknown"
#endif

namespace keyline_check {
namespace {

// Fixed buffers: memory is the same for any input. Input goes through the blocks of
// parallel_check.cpp; a line longer than a block is measured as it streams past.
constexpr std::size_t output_buffer_size = std::size_t{1} << 20;
constexpr std::size_t message_buffer_size = std::size_t{64} << 10;
char output_buffer[output_buffer_size];
char message_buffer[message_buffer_size];

constexpr int status_all_passed = 0;
constexpr int status_some_failed = 1;
constexpr int status_trouble = 2;

std::uint64_t regular_file_size(int fd) {
  struct stat status{};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  return static_cast<std::uint64_t>(status.st_size);
}

// Reports every line of one open file; false on a read error, which is reported.
bool check_file(int fd, std::string_view name, const Options& options, Report& report, OutputBuffer& out,
                OutputBuffer& messages, bool show_progress) {
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  report.begin_file(name);
  Progress progress(show_progress, name, regular_file_size(fd), messages);
  const bool read_well =
      options.report.mode == Mode::compute
          ? check_lines_serially(fd, serial_input_buffer(), 0, 1, name, true, options.scheme, report, messages,
                                 progress, 0)
          : verify_file_in_parallel(fd, name, options.scheme, report, options.report, out, messages, progress);
  progress.finish();
  return read_well;
}

int run(std::span<char* const> arguments) {
  OutputBuffer out(1, output_buffer);
  OutputBuffer messages(2, message_buffer);
  const Options options = parse_options(arguments);
  switch (options.request) {
    case Request::help:
      out.put(usage_text);
      return out.flush() ? status_all_passed : status_trouble;
    case Request::version:
      out.put("keyline-check " KEYLINE_VERSION "\n");
      return out.flush() ? status_all_passed : status_trouble;
    case Request::usage_error:
      messages.put("keyline-check: ");
      messages.put(options.problem);
      if (!options.detail.empty()) {
        messages.put(": ");
        put_text_escaped(messages, options.detail);
      }
      messages.put("\nTry 'keyline-check --help'.\n");
      messages.flush();
      return status_trouble;
    case Request::check: break;
  }

  Report report(options.report, out, messages);
  const bool show_progress = progress_wanted();
  bool trouble = false;
  static char* const standard_input_name[] = {const_cast<char*>("-")};
  const std::span<char* const> files = options.files.empty() ? std::span<char* const>(standard_input_name)
                                                             : options.files;
  for (char* const file : files) {
    const std::string_view name = file;
    if (name == "-") {
      trouble = !check_file(0, name, options, report, out, messages, show_progress) || trouble;
      continue;
    }
    const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      // Named, and the other files are still checked.
      out.flush();
      put_file_error(messages, name, errno);
      messages.flush();
      trouble = true;
      continue;
    }
    trouble = !check_file(fd, name, options, report, out, messages, show_progress) || trouble;
    ::close(fd);
  }
  if (!out.flush()) {
    put_file_error(messages, "standard output", out.error());
    trouble = true;
  }
  messages.put("keyline-check: ");
  report.write_summary(messages);
  messages.put('\n');
  messages.flush();
  if (trouble) return status_trouble;
  return report.all_succeeded() ? status_all_passed : status_some_failed;
}

}  // namespace
}  // namespace keyline_check

int main(int argc, char** argv) {
  return keyline_check::run(std::span<char* const>(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)));
}
