/*
 * Sets up what both report formats share before records are written. The settings become a mask of
 * outcomes, begin_file builds the prefix that records copy, and hold makes room in both buffers
 * for a batch of lines. begin_file comes before hold, which reckons a record's room from the name
 * and prefix.
 */
#include "tools/keyline_check/report/printer.h"

namespace keyline_check {

namespace {

// Bit i stands for outcome i, as reports() shifts it back out.
unsigned reported_outcomes(const ReportSettings& settings) {
  unsigned bits = 0;
  for (std::size_t i = 0; i < line_outcome_count; ++i)
    if (settings.reports(static_cast<LineOutcome>(i))) bits |= 1U << i;
  return bits;
}

}  // namespace

Printer::Printer(const ReportSettings& settings, OutputBuffer& out, OutputBuffer& messages, FilePrefix put_file)
    : settings_(settings),
      mode_(settings.mode),
      text_(settings.format == Format::text),
      out_(out),
      messages_(messages),
      reported_(reported_outcomes(settings)),
      put_file_(put_file) {}

void Printer::begin_file(std::string_view name) {
  file_name_ = name;
  // Emptied first, so that a name too long leaves no earlier file's prefix: 674 bytes fit (4092 of
  // 4096), 675 do not (4098).
  file_prefix_ = {};
  // Escaped, a byte takes at most six; the rest of the prefix is short.
  if (6 * name.size() + 48 > file_prefix_area_.size() - 32) return;
  char* const end = put_file_(file_prefix_area_.data(), name);
  file_prefix_ = {file_prefix_area_.data(), static_cast<std::size_t>(end - file_prefix_area_.data())};
}

void Printer::summary(const Tally&, int) {}

std::size_t Printer::hold(std::size_t lines) {
  // Half of each buffer at most, so that what it holds already need not always go first.
  const std::size_t out_lines = out_.capacity() / 2 / record_room();
  std::size_t held = lines < out_lines ? lines : out_lines;
  if (message_room() != 0 && held > messages_.capacity() / 2 / message_room())
    held = messages_.capacity() / 2 / message_room();
  // Zero when one record's room exceeds half a buffer.
  if (held == 0) held = 1;
  // Flushing here, not between the lines, keeps a Mark's byte counts valid.
  out_.reserve(held * record_room());
  messages_.reserve(held * message_room());
  return held;
}

std::unique_ptr<Printer> make_printer(const ReportSettings& settings, OutputBuffer& out, OutputBuffer& messages) {
  if (settings.format == Format::json) return make_json_printer(settings, out, messages);
  return make_text_printer(settings, out, messages);
}

std::unique_ptr<Sink> make_sink(const ReportSettings& settings, OutputBuffer& out, OutputBuffer& messages) {
  return make_printer(settings, out, messages);
}

}  // namespace keyline_check
