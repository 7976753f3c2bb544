#include "screen/command_line.h"

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#ifndef KEYLINE_VERSION
#define KEYLINE_VERSION "unknown"
#endif

namespace screen {
namespace {

constexpr int status_usage_error = 2;

// Laid out by hand, a line of the text to a line of the source.
// clang-format off
constexpr char usage_text[] =
    "Usage: keyline-verify [OPTION]\n"
    "Check the check character of keylines typed on a screen: one field for each scheme\n"
    "(MOD 10 standard, MOD 10 reverse, MOD 21); Enter checks, Escape ends.\n"
    "The terminal must be at least 104 columns by 50 lines.\n"
    "\n"
    "      --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Exit status: 0 after Escape, 2 for a usage error or without a terminal,\n"
    "128 plus the number of a signal that ended it, 70 after an internal fault.\n"
    "See keyline-verify(1).\n";

// In the form of GNU tools, as keyline-check's: the program, its package and version, then the terms.
constexpr char version_text[] =
    "keyline-verify (keyline) " KEYLINE_VERSION "\n"
    "Copyright (C) 2026 the keyline authors.\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";
// clang-format on

enum LongOnly : int { help_option = 256, version_option };

constexpr option long_options[] = {
    {"help", no_argument, nullptr, help_option},
    {"version", no_argument, nullptr, version_option},
    {nullptr, 0, nullptr, 0},
};

// An argument inside quotes, each byte that is not printable ASCII (or is a quote or a
// backslash) as \xHH, so that no argument can write control codes to the terminal.
void put_quoted(std::string_view text) {
  std::fputc('\'', stderr);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f && c != '\'' && c != '\\') std::fputc(c, stderr);
    else std::fprintf(stderr, "\\x%02X", static_cast<unsigned>(byte));
  }
  std::fputc('\'', stderr);
}

// The start of a usage error's message: "keyline-verify: ".
void begin_usage_error() { std::fputs("keyline-verify: ", stderr); }

// Its end, the way to the help, and the exit status.
int end_usage_error() {
  std::fputs("\nTry 'keyline-verify --help' for more information.\n", stderr);
  return status_usage_error;
}

// "keyline-verify: unrecognized option '--colour'", and the way to the help.
int usage_error(const char* problem, std::string_view argument) {
  begin_usage_error();
  std::fputs(problem, stderr);
  put_quoted(argument);
  return end_usage_error();
}

// The help or the version on standard output; a write that failed (a full disk, a closed
// pipe) is an error, as it is for any GNU tool.
int print(const char* text) {
  std::fputs(text, stdout);
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return 0;
  const int error = errno;
  std::fprintf(stderr, "keyline-verify: standard output: %s\n", std::strerror(error));
  return status_usage_error;
}

}  // namespace

std::optional<int> answer_command_line(int argc, char** argv) {
  ::opterr = 0;  // the messages are ours, with what was given quoted
  ::optind = 1;
  for (;;) {
    const int option = ::getopt_long(argc, argv, "", long_options, nullptr);
    if (option == -1) break;
    switch (option) {
      case help_option: return print(usage_text);
      case version_option: return print(version_text);
      default: {
        // getopt_long has gone past the argument it stopped at. optopt is a short
        // option's character, a long option's value when it was given a value it does
        // not take ("--help=x"), or 0 for a long option it does not know.
        const std::string_view argument = argv[::optind - 1];
        if (::optopt == help_option || ::optopt == version_option) {
          begin_usage_error();
          std::fprintf(stderr, "option '--%s' doesn't allow an argument", ::optopt == help_option ? "help" : "version");
          return end_usage_error();
        }
        if (::optopt != 0) {
          const char shown = static_cast<char>(::optopt);
          return usage_error("invalid option -- ", {&shown, 1});
        }
        return usage_error("unrecognized option ", argument);
      }
    }
  }
  // The screen takes no operands; "--" alone only ends the options.
  if (::optind < argc) return usage_error("extra operand ", argv[::optind]);
  return std::nullopt;
}

}  // namespace screen
