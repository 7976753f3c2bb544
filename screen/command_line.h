#pragma once
// keyline-verify's command line: --help and --version in the GNU form, and nothing else.

#include <optional>

namespace screen {

// Answers --help and --version on standard output, and any other argument with a usage
// error on standard error: the exit status then. Empty where the screen is to start: no
// arguments, or "--" alone.
std::optional<int> answer_command_line(int argc, char** argv);

}  // namespace screen
