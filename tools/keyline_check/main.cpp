// keyline-check: verifies whole files of keylines, or computes their check characters,
// with the schemes of the keyline library.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <span>
#include <string_view>

#include "keyline/keyline.h"
#include "tools/keyline_check/file_check.h"
#include "tools/keyline_check/options.h"
#include "tools/keyline_check/parallel/cpu_count.h"
#include "tools/keyline_check/parallel/pool.h"
#include "tools/keyline_check/parallel/workspace.h"
#include "tools/keyline_check/report/output_buffer.h"
#include "tools/keyline_check/report/printer.h"
#include "tools/keyline_check/report/progress.h"
#include "tools/keyline_check/report/quoting.h"
#include "tools/keyline_check/report/summary.h"
#include "tools/keyline_check/signals/stop_signals.h"
#include "tools/keyline_check/verdict/tally.h"

#ifndef KEYLINE_VERSION
#define KEYLINE_VERSION "unknown"
#endif

namespace keyline_check {
namespace {

// In the form of GNU tools: the program, its package and version, then the terms.
// Laid out by hand, a line of the text to a line of the source.
// clang-format off
constexpr char version_text[] =
    "keyline-check (keyline) " KEYLINE_VERSION "\n"
    "Copyright (C) 2026 the keyline authors.\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";
// clang-format on

constexpr std::size_t output_buffer_size = std::size_t{256} << 10;
constexpr std::size_t message_buffer_size = std::size_t{64} << 10;

// Standard output failed (a full disk, a closed pipe): named once; nothing more is read.
// A stop fails it too, which finishes the record it holds the rest of.
int output_failed(OutputBuffer& out, OutputBuffer& messages) {
  out.flush();
  put_error(messages, "standard output", out.error());
  messages.flush();
  return status_trouble;
}

// Descriptors 0, 1 and 2 that the tool was started without are opened on /dev/null the
// wrong way round (standard input for writing, the others for reading): a file opened
// later then never takes one of their numbers, and reading or writing them still fails as
// with no descriptor at all (EBADF). Each lands on its own number, the ones below it being
// open. True when standard output was closed.
bool open_closed_standard_streams() {
  bool output_closed = false;
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == 1) output_closed = true;
    ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
  }
  return output_closed;
}

// Whether the open input is the very file standard output writes to: checking it would
// read its own reports, and with --compute or an appending shell grow it for ever. A
// closed standard output writes to no file, though without /dev/null a file opened
// meanwhile would have its number.
bool is_standard_output(int fd, bool output_closed) {
  struct stat input = {};
  struct stat output = {};
  return !output_closed && ::fstat(fd, &input) == 0 && ::fstat(1, &output) == 0 && S_ISREG(input.st_mode) &&
         S_ISREG(output.st_mode) && input.st_dev == output.st_dev && input.st_ino == output.st_ino;
}

std::size_t workers_of(const Options& options) {
  if (options.threads == 0) return workers_for(usable_cpus());
  return options.threads == 1 ? 0 : options.threads;
}

// Names a problem with one file, in its place among the reports; the other files are
// still checked. False when standard output has failed meanwhile.
bool name_problem(OutputBuffer& out, OutputBuffer& messages, std::string_view name, int error_number,
                  std::string_view problem = {}) {
  if (!out.flush()) return false;
  if (problem.empty()) {
    put_file_error(messages, name, error_number);
  } else {
    messages.put("keyline-check: ");
    put_quoted_file_name(messages, name);
    messages.put(problem);
  }
  messages.flush();
  return true;
}

// What the run uses, on standard error, with --debug. The path is asked for first, with or
// without it: the library chooses it then, and names a KEYLINE_BATCH_PATH it cannot take
// before anything else is written.
void say_what_is_used(const Options& options, std::size_t workers, OutputBuffer& messages) {
  const std::string_view path = keyline::batch_path_name();
  if (!options.debug) return;
  messages.put("keyline-check: using the ");
  messages.put(path);
  messages.put(" path of the batch kernel and ");
  if (workers == 0) {
    messages.put("the main thread alone\n");
  } else {
    messages.put("up to ");
    messages.put_number(workers);
    messages.put(" worker threads for input over ");
    messages.put_number(alone_bytes >> 20);
    messages.put(" MiB\n");
  }
}

int run_check(const Options& options, bool output_closed, OutputBuffer& out, OutputBuffer& messages) {
  const std::size_t workers = workers_of(options);
  say_what_is_used(options, workers, messages);
  messages.flush();
  const BlockRun check{options.scheme, options.report};
  Workspace workspace(workers, check, make_sink);
  Pool pool(workers);
  Tally tally;
  const std::unique_ptr<Printer> printer = make_printer(options.report, out, messages);
  const bool line_buffered = options.line_buffered || ::isatty(1) != 0;
  Run run{check, out, messages, *printer, tally, workspace, pool, progress_wanted(), line_buffered};

  bool trouble = false;
  static char* const standard_input_name[] = {const_cast<char*>("-")};
  const std::span<char* const> files =
      options.files.empty() ? std::span<char* const>(standard_input_name) : options.files;
  for (char* const file : files) {
    const std::string_view name = file;
    const bool standard_input = name == "-";
    const int fd = standard_input ? 0 : ::open(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      if (!name_problem(out, messages, name, errno)) return output_failed(out, messages);
      trouble = true;
      continue;
    }
    FileEnd end = FileEnd::trouble;
    if (is_standard_output(fd, output_closed)) {
      if (!name_problem(out, messages, name, 0, ": input file is output file\n")) return output_failed(out, messages);
    } else {
      ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
      end = check_file(run, fd, name);
    }
    if (!standard_input) ::close(fd);
    if (end == FileEnd::output_error) return output_failed(out, messages);
    if (end == FileEnd::trouble) {
      // Named in the order it happened among the reports.
      if (!out.flush()) return output_failed(out, messages);
      messages.flush();
      trouble = true;
    }
  }
  if (!out.flush()) return output_failed(out, messages);
  // --quiet says nothing at all when every line passed, as a check in a script should.
  const bool all_well = !trouble && tally.all_succeeded(options.report);
  const int status = trouble ? status_trouble : tally.exit_status(options.report);
  if (!options.report.silent && !(options.report.quiet && all_well)) {
    printer->summary(tally, status);
    if (!out.flush()) return output_failed(out, messages);
    messages.put("keyline-check: ");
    put_summary(messages, tally, options.report);
    messages.put('\n');
  }
  messages.flush();
  return status;
}

int run(int argc, char** argv) {
  const bool output_closed = open_closed_standard_streams();
  catch_stop_signals();
  // Fixed buffers: memory is the same for any input.
  const std::unique_ptr<char[]> output_area(new char[output_buffer_size]);
  const std::unique_ptr<char[]> message_area(new char[message_buffer_size]);
  OutputBuffer out(1, {output_area.get(), output_buffer_size});
  OutputBuffer messages(2, {message_area.get(), message_buffer_size});
  const Options options = parse_options(argc, argv, messages);
  switch (options.request) {
    case Request::help: out.put(usage_text); return out.flush() ? status_all_passed : output_failed(out, messages);
    case Request::version: out.put(version_text); return out.flush() ? status_all_passed : output_failed(out, messages);
    case Request::usage_error:
      // Named by the parser already.
      messages.flush();
      return status_trouble;
    case Request::check: break;
  }
  return run_check(options, output_closed, out, messages);
}

}  // namespace
}  // namespace keyline_check

int main(int argc, char** argv) {
  const int status = keyline_check::run(argc, argv);
  // Stopped by a signal: the output ends with a whole record, and the signal ends the
  // process as it would have without the handler.
  if (keyline_check::stop_signal() != 0) keyline_check::end_by_stop_signal();
  return status;
}
