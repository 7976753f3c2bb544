#include "tools/keyline_check/options.h"

#include <getopt.h>

#include <charconv>
#include <optional>
#include <string_view>

#include "tools/keyline_check/parallel/pool.h"

namespace keyline_check {
namespace {

Options usage_error(Options options, std::string_view problem, std::string_view detail) {
  options.request = Request::usage_error;
  options.problem = problem;
  options.detail = detail;
  return options;
}

// The names of the schemes as the help and the messages give them, held to the keyline
// library's table of schemes when compiling.
#define SCHEME_CHOICES "mod10, mod10-reverse, mod21"
constexpr bool names_every_scheme(std::string_view choices) {
  for (const keyline::SchemeNames& entry : keyline::schemes) {
    if (choices.substr(0, entry.name.size()) != entry.name) return false;
    choices.remove_prefix(entry.name.size());
    if (!choices.empty() && choices.substr(0, 2) != ", ") return false;
    choices.remove_prefix(choices.empty() ? 0 : 2);
  }
  return choices.empty();
}
static_assert(names_every_scheme(SCHEME_CHOICES));

#define MAX_THREADS_TEXT "64"
constexpr std::size_t max_threads = 64;
static_assert(max_threads == max_workers);

enum LongOnly : int { format_option = 256, status_option, version_option, debug_option, line_buffered_option };

constexpr option long_options[] = {
    {"scheme", required_argument, nullptr, 's'},
    {"compute", no_argument, nullptr, 'c'},
    {"quiet", no_argument, nullptr, 'q'},
    {"status", no_argument, nullptr, status_option},
    {"format", required_argument, nullptr, format_option},
    {"threads", required_argument, nullptr, 'j'},
    {"debug", no_argument, nullptr, debug_option},
    {"line-buffered", no_argument, nullptr, line_buffered_option},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, version_option},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

const char usage_text[] =
    "Usage: keyline-check --scheme SCHEME [OPTION]... [FILE]...\n"
    "Verify keylines, one per line, from each FILE or standard input (FILE \"-\" too).\n"
    "Each line gets one report: FILE:LINE: KEYLINE CHECK OUTCOME.\n"
    "\n"
    "  -s, --scheme SCHEME  " SCHEME_CHOICES " (required)\n"
    "  -c, --compute        take each line as a data part and print the complete keyline\n"
    "  -q, --quiet          report only the lines that do not pass, and nothing at\n"
    "                       all when every line passed\n"
    "      --status         print nothing: the exit status tells\n"
    "      --format FORMAT  text (the default) or json (JSON Lines)\n"
    "  -j, --threads N      check with N threads, 1 to " MAX_THREADS_TEXT " (1: the main thread\n"
    "                       alone; by default one for each CPU it may use, at most 12)\n"
    "      --line-buffered  write each line's report as soon as the line is read (so\n"
    "                       too when standard output is a terminal)\n"
    "      --debug          say on standard error which path of the batch kernel and\n"
    "                       how many threads are used\n"
    "  -h, --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "\n"
    "Outcomes: passed, invalid-check-digit, invalid-characters, and for lines refused\n"
    "before the scheme: contains-nul, too-long (over 16 bytes, 15 with\n"
    "--compute), blank. --compute gives computed. A summary goes to standard error\n"
    "(with --quiet only when a line did not pass).\n"
    "Exit status: 0 every line passed, 1 some line did not, 2 usage, read or write error.\n"
    "See keyline-check(1).\n";

Options parse_options(int argc, char** argv) {
  Options options;
  bool scheme_given = false;
  ::opterr = 0;  // the messages are ours
  ::optind = 1;
  for (;;) {
    const int previous = ::optind;
    const int option = ::getopt_long(argc, argv, ":s:cqj:h", long_options, nullptr);
    if (option == -1) break;
    const std::string_view argument =
        previous < argc ? std::string_view(argv[previous]) : std::string_view();
    switch (option) {
      case 's': {
        const std::optional<keyline::Scheme> scheme = keyline::scheme_from_name(::optarg);
        if (!scheme) return usage_error(options, "unknown scheme (" SCHEME_CHOICES ")", ::optarg);
        options.scheme = *scheme;
        scheme_given = true;
        break;
      }
      case 'c': options.report.mode = Mode::compute; break;
      case 'q': options.report.quiet = true; break;
      case status_option: options.report.silent = true; break;
      case format_option: {
        const std::string_view format = ::optarg;
        if (format == "text") options.report.format = Format::text;
        else if (format == "json") options.report.format = Format::json;
        else return usage_error(options, "unknown format (text, json)", format);
        break;
      }
      case 'j': {
        const std::string_view count = ::optarg;
        std::size_t threads = 0;
        const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), threads);
        if (error != std::errc{} || end != count.data() + count.size() || threads < 1 || threads > max_threads)
          return usage_error(options, "invalid thread count (1 to " MAX_THREADS_TEXT ")", count);
        options.threads = threads;
        break;
      }
      case debug_option: options.debug = true; break;
      case line_buffered_option: options.line_buffered = true; break;
      case 'h': options.request = Request::help; return options;
      case version_option: options.request = Request::version; return options;
      case ':': return usage_error(options, "option needs a value", argument);
      default: return usage_error(options, "unknown or ambiguous option", argument);
    }
  }
  if (!scheme_given) return usage_error(options, "no scheme chosen: give --scheme", "");
  if ((options.report.quiet || options.report.silent) && options.report.mode == Mode::compute)
    return usage_error(options, "--quiet and --status do not go with --compute", "");
  options.files = std::span<char* const>(argv + ::optind, static_cast<std::size_t>(argc - ::optind));
  return options;
}

}  // namespace keyline_check
