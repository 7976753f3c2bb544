#pragma once
// One open file, from its first byte to its summary counts: read in blocks, verified by
// the line loop, by the main thread alone or with worker threads, and reported in file
// order either way.

#include <cstddef>
#include <string_view>

#include "keyline/keyline.h"
#include "tools/keyline_check/output_buffer.h"
#include "tools/keyline_check/progress.h"
#include "tools/keyline_check/report.h"

namespace keyline_check {

// What checking one file needs.
struct FileCheck {
  int fd;
  std::string_view name;
  keyline::Scheme scheme;
  ReportSettings settings;
  std::size_t workers;  // worker threads for a file larger than one block; 0 for none
  Report& report;       // has had begin_file
  OutputBuffer& out;
  OutputBuffer& messages;
  Progress& progress;
};

enum class FileEnd { read_whole, read_error, output_error };

// Checks every line. A read error is named here, once; an output error is left to the
// caller, which stops.
FileEnd check_file(const FileCheck& check);

// How much of a block buffer a block of input takes: all of it when few lines are
// reported, less when every line's report is several times the line, so that a block's
// reports fit its output area and its worker writes them all.
std::size_t input_size_for(const ReportSettings& settings);

// Workers for a run on `cpus` CPUs: none on one, since the main thread then does it all,
// else one for each CPU, at most max_workers. The main thread mostly waits for reads and
// for workers, so it takes no CPU of its own.
inline constexpr std::size_t max_workers = 12;
std::size_t workers_for(std::size_t cpus);

}  // namespace keyline_check
