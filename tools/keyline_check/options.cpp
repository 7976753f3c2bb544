#include "tools/keyline_check/options.h"

#include <getopt.h>

#include <charconv>
#include <optional>
#include <string_view>

#include "tools/keyline_check/parallel/pool.h"
#include "tools/keyline_check/report/quoting.h"

namespace keyline_check {
namespace {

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

enum LongOnly : int {
  format_option = 256,
  status_option,
  strict_option,
  version_option,
  debug_option,
  line_buffered_option,
};

constexpr option long_options[] = {
    {"scheme", required_argument, nullptr, 's'},
    {"compute", no_argument, nullptr, 'c'},
    {"quiet", no_argument, nullptr, 'q'},
    {"status", no_argument, nullptr, status_option},
    {"strict", no_argument, nullptr, strict_option},
    {"format", required_argument, nullptr, format_option},
    {"threads", required_argument, nullptr, 'j'},
    {"debug", no_argument, nullptr, debug_option},
    {"line-buffered", no_argument, nullptr, line_buffered_option},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, version_option},
    {nullptr, 0, nullptr, 0},
};

// An option as it was given, for a message to name it so: by its short name (-q) or by its
// long name, written out however it was shortened (--quiet).
struct Spelling {
  char short_name = '\0';
  const char* long_name = nullptr;

  bool given() const { return short_name != '\0' || long_name != nullptr; }
};

Spelling spelling_of(int option, int long_index) {
  if (long_index >= 0) return {'\0', long_options[long_index].name};
  return {static_cast<char>(option), nullptr};
}

// '-q' or '--quiet'.
void put_option(OutputBuffer& to, const Spelling& spelling) {
  if (spelling.long_name != nullptr) {
    to.put("'--");
    to.put(spelling.long_name);
  } else {
    to.put("'-");
    to.put(spelling.short_name);
  }
  to.put('\'');
}

// The long option whose getopt value this is; none for a character no option has.
const char* long_name_of(int value) {
  for (const option& each : long_options)
    if (each.name != nullptr && each.val == value) return each.name;
  return nullptr;
}

// The start of a usage error's message; end_usage_error ends it.
OutputBuffer& begin_usage_error(OutputBuffer& messages) {
  messages.put("keyline-check: ");
  return messages;
}

Options end_usage_error(Options options, OutputBuffer& messages) {
  messages.put("\nTry 'keyline-check --help' for more information.\n");
  options.request = Request::usage_error;
  return options;
}

// A value the option does not take: "invalid thread count (1 to 64): '0'".
Options bad_value(Options options, OutputBuffer& messages, std::string_view problem, std::string_view value) {
  begin_usage_error(messages).put(problem);
  messages.put(": ");
  put_quoted(messages, value);
  return end_usage_error(options, messages);
}

// An option getopt_long did not take, named in getopt_long's own words. `character` is what
// it gives in optopt: a short option's character, a long option's value when it was given
// a value it does not take, or 0 for a long option it does not know, which `argument` is.
Options unknown_option(Options options, OutputBuffer& messages, std::string_view argument, int character) {
  OutputBuffer& to = begin_usage_error(messages);
  const char* const long_name = character != 0 ? long_name_of(character) : nullptr;
  if (character != 0 && long_name == nullptr) {
    to.put("invalid option -- ");
    const char shown = static_cast<char>(character);
    put_quoted(to, {&shown, 1});
  } else if (character != 0) {
    to.put("option '--");
    to.put(long_name);
    to.put("' doesn't allow an argument");
  } else {
    // Unknown, or the start of more than one.
    const std::string_view typed = argument.substr(2, argument.find('=') - 2);
    std::size_t matches = 0;
    for (const option& each : long_options)
      if (each.name != nullptr && std::string_view(each.name).starts_with(typed)) ++matches;
    if (matches < 2) {
      to.put("unrecognized option ");
      put_quoted(to, argument);
    } else {
      to.put("option ");
      put_quoted(to, argument);
      to.put(" is ambiguous; possibilities:");
      for (const option& each : long_options) {
        if (each.name == nullptr || !std::string_view(each.name).starts_with(typed)) continue;
        to.put(" '--");
        to.put(each.name);
        to.put('\'');
      }
    }
  }
  return end_usage_error(options, messages);
}

// An option given without its value, last in `argument`.
Options missing_value(Options options, OutputBuffer& messages, std::string_view argument, int character) {
  OutputBuffer& to = begin_usage_error(messages);
  if (argument.starts_with("--")) {
    to.put("option '--");
    to.put(long_name_of(character));
    to.put("' requires an argument");
  } else {
    to.put("option requires an argument -- ");
    const char shown = static_cast<char>(character);
    put_quoted(to, {&shown, 1});
  }
  return end_usage_error(options, messages);
}

}  // namespace

// Laid out by hand, a line of the text to a line of the source.
// clang-format off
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
    "      --strict         fail each blank line, with its report (without it blank\n"
    "                       lines are only counted, and fail nothing)\n"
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
    "--compute), blank (with --strict). --compute gives computed. A summary goes to\n"
    "standard error (with --quiet only when a line did not pass).\n"
    "Exit status: 0 every line passed, 1 some line did not, 2 usage, read or write error.\n"
    "See keyline-check(1).\n";
// clang-format on

Options parse_options(int argc, char** argv, OutputBuffer& messages) {
  Options options;
  bool scheme_given = false;
  Spelling compute, quiet, status;  // given, and how, for a message that they do not go together
  ::opterr = 0;                     // the messages are ours, with the tool's name and what was given quoted
  ::optind = 1;
  for (;;) {
    int long_index = -1;
    const int option = ::getopt_long(argc, argv, ":s:cqj:h", long_options, &long_index);
    if (option == -1) break;
    switch (option) {
      case 's': {
        const std::optional<keyline::Scheme> scheme = keyline::scheme_from_name(::optarg);
        if (!scheme) return bad_value(options, messages, "unknown scheme (" SCHEME_CHOICES ")", ::optarg);
        options.scheme = *scheme;
        scheme_given = true;
        break;
      }
      case 'c':
        options.report.mode = Mode::compute;
        compute = spelling_of(option, long_index);
        break;
      case 'q':
        options.report.quiet = true;
        quiet = spelling_of(option, long_index);
        break;
      case status_option:
        options.report.silent = true;
        status = spelling_of(option, long_index);
        break;
      case strict_option: options.report.strict = true; break;
      case format_option: {
        const std::string_view format = ::optarg;
        if (format == "text") options.report.format = Format::text;
        else if (format == "json") options.report.format = Format::json;
        else return bad_value(options, messages, "unknown format (text, json)", format);
        break;
      }
      case 'j': {
        const std::string_view count = ::optarg;
        std::size_t threads = 0;
        const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), threads);
        if (error != std::errc{} || end != count.data() + count.size() || threads < 1 || threads > max_threads)
          return bad_value(options, messages, "invalid thread count (1 to " MAX_THREADS_TEXT ")", count);
        options.threads = threads;
        break;
      }
      case debug_option: options.debug = true; break;
      case line_buffered_option: options.line_buffered = true; break;
      case 'h': options.request = Request::help; return options;
      case version_option: options.request = Request::version; return options;
      // getopt_long has gone past the argument where it found the option, which for a long
      // option is the option alone, and for a missing value ends with it.
      case ':': return missing_value(options, messages, argv[::optind - 1], ::optopt);
      default: return unknown_option(options, messages, argv[::optind - 1], ::optopt);
    }
  }
  if (!scheme_given) {
    begin_usage_error(messages).put("no scheme chosen: give --scheme");
    return end_usage_error(options, messages);
  }
  const Spelling& reporting = quiet.given() ? quiet : status;
  if (compute.given() && reporting.given()) {
    begin_usage_error(messages).put("option ");
    put_option(messages, reporting);
    messages.put(" does not go with ");
    put_option(messages, compute);
    return end_usage_error(options, messages);
  }
  options.files = std::span<char* const>(argv + ::optind, static_cast<std::size_t>(argc - ::optind));
  return options;
}

}  // namespace keyline_check
