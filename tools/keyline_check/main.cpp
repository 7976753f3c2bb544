// keyline-check: verifies whole files of keylines, or computes their check characters,
// with the schemes of the keyline library.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <span>
#include <string_view>

#include "tools/keyline_check/cpu_count.h"
#include "tools/keyline_check/file_check.h"
#include "tools/keyline_check/options.h"
#include "tools/keyline_check/output_buffer.h"
#include "tools/keyline_check/progress.h"
#include "tools/keyline_check/report.h"

#ifndef KEYLINE_VERSION
#define KEYLINE_VERSION "unknown"
#endif

namespace keyline_check {
namespace {

// Fixed buffers: memory is the same for any input.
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

// Standard output failed (a full disk, a closed pipe): named once; nothing more is read.
int output_failed(OutputBuffer& out, OutputBuffer& messages) {
  put_file_error(messages, "standard output", out.error());
  messages.flush();
  return status_trouble;
}

// What every file of the run shares.
struct Run {
  const Options& options;
  Report& report;
  OutputBuffer& out;
  OutputBuffer& messages;
  std::size_t workers;
  bool show_progress;
};

FileEnd check_open_file(const Run& run, int fd, std::string_view name) {
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  run.report.begin_file(name);
  Progress progress(run.show_progress, name, regular_file_size(fd), run.messages);
  run.report.show_progress_on(&progress);
  const FileEnd end = check_file(
      {fd, name, run.options.scheme, run.options.report, run.workers, run.report, run.out, run.messages, progress});
  progress.clear();
  run.report.show_progress_on(nullptr);
  return end;
}

int run_check(const Options& options, OutputBuffer& out, OutputBuffer& messages) {
  Report report(options.report, out, messages);
  const Run run{options, report, out, messages, workers_for(usable_cpus()), progress_wanted()};
  bool trouble = false;
  static char* const standard_input_name[] = {const_cast<char*>("-")};
  const std::span<char* const> files = options.files.empty() ? std::span<char* const>(standard_input_name)
                                                             : options.files;
  for (char* const file : files) {
    const std::string_view name = file;
    FileEnd end = FileEnd::read_whole;
    if (name == "-") {
      end = check_open_file(run, 0, name);
    } else {
      const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
      if (fd < 0) {
        // Named, and the other files are still checked.
        if (!out.flush()) return output_failed(out, messages);
        put_file_error(messages, name, errno);
        messages.flush();
        trouble = true;
        continue;
      }
      end = check_open_file(run, fd, name);
      ::close(fd);
    }
    if (end == FileEnd::output_error) return output_failed(out, messages);
    if (end == FileEnd::read_error) {
      // Named in the order it happened among the reports.
      if (!out.flush()) return output_failed(out, messages);
      messages.flush();
      trouble = true;
    }
  }
  if (!out.flush()) return output_failed(out, messages);
  if (!options.report.silent) {
    messages.put("keyline-check: ");
    report.write_summary(messages);
    messages.put('\n');
  }
  messages.flush();
  if (trouble) return status_trouble;
  return report.all_succeeded() ? status_all_passed : status_some_failed;
}

int run(int argc, char** argv) {
  OutputBuffer out(1, output_buffer);
  OutputBuffer messages(2, message_buffer);
  const Options options = parse_options(argc, argv);
  switch (options.request) {
    case Request::help:
      out.put(usage_text);
      return out.flush() ? status_all_passed : output_failed(out, messages);
    case Request::version:
      out.put("keyline-check " KEYLINE_VERSION "\n");
      return out.flush() ? status_all_passed : output_failed(out, messages);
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
  return run_check(options, out, messages);
}

}  // namespace
}  // namespace keyline_check

int main(int argc, char** argv) { return keyline_check::run(argc, argv); }
