#include "tools/keyline_check/report/progress.h"

#include <sys/stat.h>
#include <unistd.h>

#include "tools/keyline_check/report/quoting.h"

namespace keyline_check {

bool progress_wanted() {
  if (::isatty(2) == 0) return false;
  if (::isatty(1) == 0) return true;
  // Both terminals: only when they are different ones, so reports and progress never mix.
  struct stat out = {};
  struct stat err = {};
  return ::fstat(1, &out) == 0 && ::fstat(2, &err) == 0 && out.st_rdev != err.st_rdev;
}

Progress::Progress(bool shown, std::string_view file_name, std::uint64_t total_bytes, OutputBuffer& messages)
    : shown_(shown && (total_bytes == 0 || total_bytes >= large_input_bytes)),
      file_name_(file_name),
      total_(total_bytes),
      // A pipe of unknown size earns a progress line once it has proved large.
      next_(total_bytes == 0 ? large_input_bytes : progress_step_bytes),
      messages_(messages) {}

void Progress::draw(std::uint64_t bytes_read, std::uint64_t lines) {
  next_ = bytes_read + progress_step_bytes;
  drawn_ = true;
  messages_.put("\rkeyline-check: ");
  put_quoted_file_name(messages_, file_name_);
  messages_.put(": ");
  messages_.put_number(lines);
  messages_.put(" lines, ");
  messages_.put_number(bytes_read >> 20);
  messages_.put(" MiB");
  if (total_ != 0) {
    messages_.put(" (");
    messages_.put_number(bytes_read * 100 / total_);
    messages_.put("%)");
  }
  messages_.put("\x1b[K");
  messages_.flush();
}

void Progress::clear() {
  if (!drawn_) return;
  messages_.put("\r\x1b[K");
  messages_.flush();
  drawn_ = false;
}

}  // namespace keyline_check
