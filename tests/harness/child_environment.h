// The environment a program under test starts with: the test's own, made
// predictable. Kept apart from process handling so it can be checked as data.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "terminal_harness.h"

namespace harness {

// Options::fake_time has the shape "YYYY-MM-DD HH:MM:SS".
bool is_fake_time(std::string_view text);

// `inherited` is "NAME=value" entries. LINES and COLUMNS are removed, since a
// program may take them for the pty's size; a test sets them for its program
// through Options::extra_environment. TERM and LC_ALL come from `options`.
// A fake time preloads `faketime_library` with a clock that starts at that
// time when the program starts and then runs, leaving the monotonic clock
// (timeouts, key delays) real. A prefix or a fake time puts a preloaded
// library ahead of the sanitizer runtime, so ASan's link-order check is
// switched off.
std::vector<std::string> child_environment(const std::vector<std::string>& inherited, const Options& options,
                                           std::string_view faketime_library);

}  // namespace harness
