#pragma once
// The command line of keyline-check.

#include <cstdint>
#include <span>
#include <string_view>

#include "keyline/keyline.h"
#include "tools/keyline_check/report.h"

namespace keyline_check {

enum class Request : std::uint8_t { check, help, version, usage_error };

struct Options {
  Request request = Request::check;
  keyline::Scheme scheme = keyline::Scheme::mod10_standard;
  ReportSettings report{Mode::verify, Format::text, false};
  std::span<char* const> files;  // no file means standard input; "-" names it too
  std::string_view problem;      // what is wrong with a usage_error
  std::string_view detail;       // the argument it concerns, if any
};

// The arguments after the program name. Options come before the files; "--" ends them.
Options parse_options(std::span<char* const> arguments);

extern const char usage_text[];

}  // namespace keyline_check
