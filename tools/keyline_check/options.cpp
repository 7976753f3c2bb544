#include "tools/keyline_check/options.h"

#include <optional>

namespace keyline_check {
namespace {

Options usage_error(Options options, std::string_view problem, std::string_view detail) {
  options.request = Request::usage_error;
  options.problem = problem;
  options.detail = detail;
  return options;
}

// "--name=value" or "--name value" (and "-s value"): the value, and how many arguments it took.
struct Value {
  std::optional<std::string_view> text;
  std::size_t used;
};
Value value_of(std::string_view argument, std::string_view long_name, std::string_view short_name,
               std::span<char* const> rest) {
  if (argument == long_name || (!short_name.empty() && argument == short_name)) {
    if (rest.empty()) return {std::nullopt, 1};
    return {std::string_view(rest[0]), 2};
  }
  return {argument.substr(long_name.size() + 1), 1};
}

bool names_option(std::string_view argument, std::string_view long_name, std::string_view short_name) {
  return argument == long_name || (!short_name.empty() && argument == short_name) ||
         (argument.size() > long_name.size() && argument.substr(0, long_name.size()) == long_name &&
          argument[long_name.size()] == '=');
}

}  // namespace

const char usage_text[] =
    "Usage: keyline-check --scheme SCHEME [OPTION]... [FILE]...\n"
    "Verify keylines, one per line, from each FILE or standard input (FILE \"-\" too).\n"
    "Each line gets one report: FILE:LINE: KEYLINE CHECK OUTCOME.\n"
    "\n"
    "  -s, --scheme SCHEME  mod10, mod10-reverse or mod21 (required)\n"
    "  -c, --compute        take each line as a data part and print the complete keyline\n"
    "  -q, --quiet          report only the lines that do not pass\n"
    "      --format FORMAT  text (the default) or json (JSON Lines)\n"
    "  -h, --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "\n"
    "Outcomes: passed, invalid-check-digit, invalid-characters, and for lines refused\n"
    "before the scheme: contains-nul, ends-with-cr, too-long (over 16 bytes, 15 with\n"
    "--compute), blank. --compute gives computed. A summary goes to standard error.\n"
    "Exit status: 0 every line passed, 1 some line did not, 2 usage or read error.\n"
    "See keyline-check(1).\n";

Options parse_options(std::span<char* const> arguments) {
  Options options;
  bool scheme_given = false;
  std::size_t i = 0;
  while (i < arguments.size()) {
    const std::string_view argument = arguments[i];
    if (argument == "--") {
      ++i;
      break;
    }
    if (argument.size() < 2 || argument[0] != '-') break;  // the first file; "-" is one too
    if (argument == "-h" || argument == "--help") {
      options.request = Request::help;
      return options;
    }
    if (argument == "--version") {
      options.request = Request::version;
      return options;
    }
    if (argument == "-c" || argument == "--compute") {
      options.report.mode = Mode::compute;
      ++i;
    } else if (argument == "-q" || argument == "--quiet") {
      options.report.quiet = true;
      ++i;
    } else if (names_option(argument, "--scheme", "-s")) {
      const Value value = value_of(argument, "--scheme", "-s", arguments.subspan(i + 1));
      if (!value.text) return usage_error(options, "option needs a scheme", argument);
      const std::optional<keyline::Scheme> scheme = keyline::scheme_from_name(*value.text);
      if (!scheme) return usage_error(options, "unknown scheme (mod10, mod10-reverse, mod21)", *value.text);
      options.scheme = *scheme;
      scheme_given = true;
      i += value.used;
    } else if (names_option(argument, "--format", "")) {
      const Value value = value_of(argument, "--format", "", arguments.subspan(i + 1));
      if (!value.text) return usage_error(options, "option needs a format", argument);
      if (*value.text == "text") options.report.format = Format::text;
      else if (*value.text == "json") options.report.format = Format::json;
      else return usage_error(options, "unknown format (text, json)", *value.text);
      i += value.used;
    } else {
      return usage_error(options, "unknown option", argument);
    }
  }
  if (!scheme_given) return usage_error(options, "no scheme chosen: give --scheme", "");
  if (options.report.quiet && options.report.mode == Mode::compute)
    return usage_error(options, "--quiet does not go with --compute", "");
  options.files = arguments.subspan(i);
  return options;
}

}  // namespace keyline_check
