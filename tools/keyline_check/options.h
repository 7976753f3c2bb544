#pragma once
// The command line of keyline-check, parsed as GNU tools do: options and files in any
// order, short options combined (-qs mod10, -smod10), long options abbreviated while
// unambiguous, and "--" ending the options.

#include <cstdint>
#include <span>
#include <string_view>

#include "keyline/keyline.h"
#include "tools/keyline_check/report/output_buffer.h"
#include "tools/keyline_check/verdict/settings.h"

namespace keyline_check {

enum class Request : std::uint8_t { check, help, version, usage_error };

struct Options {
  Request request = Request::check;
  keyline::Scheme scheme = keyline::Scheme::mod10_standard;
  ReportSettings report{Mode::verify, Format::text, false, false, false};
  std::size_t threads = 0;       // --threads: threads that check lines; 0 when not given
  bool debug = false;            // --debug: say which kernel path and how many threads
  bool line_buffered = false;    // --line-buffered: each line's report as soon as it is read
  std::span<char* const> files;  // no file means standard input; "-" names it too
};

// The whole argument vector, program name first; its order may change (the files are
// moved behind the options). A usage error is named on `messages`, in the words GNU tools
// use, with what was given as it was given.
Options parse_options(int argc, char** argv, OutputBuffer& messages);

extern const char usage_text[];

}  // namespace keyline_check
