// Any bytes through keyline-check's reading, block ring, block checks, printers, tally and
// output buffers, fed through a pipe in chunks whose sizes come from the input, against a plain
// reference: the same bytes split at each newline and reported line by line. Output and
// summary must be byte for byte the same. Built with 512-byte blocks, so that lines cross
// block boundaries and outgrow blocks often.
//
// The first byte chooses the run: bit 0 --compute, bit 1 JSON, bit 2 --quiet (with
// --compute, --strict), bit 3 worker threads (two, in the run's pool), bits 4-7 the
// scheme, and bits 6-7 also the chunk sizes' scale, or (both set) a regular file instead
// of a pipe, which the workers read range by range.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include "fuzz_check.h"
#include "tools/keyline_check/file_check.h"
#include "tools/keyline_check/parallel/pool.h"
#include "tools/keyline_check/parallel/workspace.h"
#include "tools/keyline_check/report/output_buffer.h"
#include "tools/keyline_check/report/printer.h"
#include "tools/keyline_check/report/summary.h"
#include "tools/keyline_check/verdict/line_verdict.h"
#include "tools/keyline_check/verdict/tally.h"

namespace {

using namespace keyline_check;

char out_area[1 << 16];
char messages_area[1 << 12];
char reference_out_area[1 << 16];
char reference_messages_area[1 << 12];

std::string contents_of(int fd) {
  std::string text(static_cast<std::size_t>(::lseek(fd, 0, SEEK_END)), '\0');
  if (!text.empty()) FUZZ_CHECK(::pread(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()));
  return text;
}

void write_summary(const Tally& tally, OutputBuffer& messages, const ReportSettings& settings) {
  if (settings.silent) return;
  messages.put("keyline-check: ");
  put_summary(messages, tally, settings);
  messages.put('\n');
}

// Split at newlines, each line whole, reported in order.
void reference_run(std::string_view bytes, keyline::Scheme scheme, const ReportSettings& settings, int out_fd,
                   int messages_fd) {
  OutputBuffer out(out_fd, reference_out_area);
  OutputBuffer messages(messages_fd, reference_messages_area);
  const auto printer = make_printer(settings, out, messages);
  Tally tally;
  printer->begin_file("f");
  std::uint64_t number = 1;
  for (std::size_t start = 0; start < bytes.size(); ++number) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    const Line line = whole_line(bytes.substr(start, end - start));
    const SettledLine verdict =
        settings.mode == Mode::compute ? data_part_verdict(scheme, line) : keyline_verdict(scheme, line);
    tally.count(verdict.outcome);
    printer->lines(SettledLines::one(number, verdict));
    start = end + 1;
  }
  out.flush();
  write_summary(tally, messages, settings);
  messages.flush();
}

void check_and_summarize(int input, keyline::Scheme scheme, const ReportSettings& settings, std::size_t workers,
                         int out_fd, int messages_fd) {
  OutputBuffer out(out_fd, out_area);
  OutputBuffer messages(messages_fd, messages_area);
  const auto printer = make_printer(settings, out, messages);
  Tally tally;
  const BlockRun check{scheme, settings};
  Workspace workspace(workers, check, make_sink);
  Pool pool(workers);
  Run run{check, out, messages, *printer, tally, workspace, pool, false, false};
  const FileEnd end = check_file(run, input, "f");
  FUZZ_CHECK(end == FileEnd::read_whole);
  FUZZ_CHECK(out.flush());
  write_summary(tally, messages, settings);
  messages.flush();
}

void tool_run_on_file(std::string_view bytes, keyline::Scheme scheme, const ReportSettings& settings,
                      std::size_t workers, int out_fd, int messages_fd) {
  const int input = ::memfd_create("tool-input", 0);
  FUZZ_CHECK(input >= 0);
  FUZZ_CHECK(::write(input, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
  FUZZ_CHECK(::lseek(input, 0, SEEK_SET) == 0);
  check_and_summarize(input, scheme, settings, workers, out_fd, messages_fd);
  ::close(input);
}

void tool_run(std::string_view bytes, std::size_t chunk_scale, keyline::Scheme scheme, const ReportSettings& settings,
              std::size_t workers, int out_fd, int messages_fd) {
  int pipe_ends[2];
  FUZZ_CHECK(::pipe(pipe_ends) == 0);
  // Chunk sizes taken from the bytes themselves.
  std::thread writer([&bytes, chunk_scale, write_end = pipe_ends[1]] {
    std::size_t at = 0;
    while (at < bytes.size()) {
      const std::size_t wanted = 1 + static_cast<unsigned char>(bytes[at]) * chunk_scale;
      const std::size_t size = wanted < bytes.size() - at ? wanted : bytes.size() - at;
      const ssize_t written = ::write(write_end, bytes.data() + at, size);
      FUZZ_CHECK(written > 0);
      at += static_cast<std::size_t>(written);
    }
    ::close(write_end);
  });
  check_and_summarize(pipe_ends[0], scheme, settings, workers, out_fd, messages_fd);
  writer.join();
  ::close(pipe_ends[0]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const Mode mode = (choice & 1) != 0 ? Mode::compute : Mode::verify;
  const ReportSettings settings{mode, (choice & 2) != 0 ? Format::json : Format::text,
                                mode == Mode::verify && (choice & 4) != 0, false,
                                mode == Mode::compute && (choice & 4) != 0};
  const std::size_t workers = (choice & 8) != 0 ? 2 : 0;
  const keyline::Scheme scheme = keyline::schemes[(choice >> 4) % 3].scheme;
  const std::size_t chunk_scale = 1 + (choice >> 6) * 8;

  const int files[4] = {::memfd_create("tool-out", 0), ::memfd_create("tool-messages", 0),
                        ::memfd_create("reference-out", 0), ::memfd_create("reference-messages", 0)};
  for (int fd : files) FUZZ_CHECK(fd >= 0);
  if ((choice >> 6) == 3) {
    tool_run_on_file(bytes, scheme, settings, workers, files[0], files[1]);
  } else {
    tool_run(bytes, chunk_scale, scheme, settings, workers, files[0], files[1]);
  }
  reference_run(bytes, scheme, settings, files[2], files[3]);
  FUZZ_CHECK(contents_of(files[0]) == contents_of(files[2]));
  FUZZ_CHECK(contents_of(files[1]) == contents_of(files[3]));
  for (int fd : files) ::close(fd);
  return 0;
}
