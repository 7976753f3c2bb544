// The command line as GNU tools take it, --status, read errors named once, JSON that
// carries any bytes, and the same output whatever the threads or the kind of input.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "json_check.h"
#include "keyline/keyline.h"
#include "tool_run.h"

extern char** environ;

namespace {
using batch_test::count_of;
using batch_test::lines_of;
using batch_test::same_report;
using batch_test::Scratch;

TEST(KeylineCheckManners, OptionsAsGnuToolsTakeThem) {
  Scratch scratch;
  const std::string file = scratch.file("slips", "79927398714\n79927398713\n");
  const std::vector<std::string> quiet_report = {file + ":2: 79927398713 4 invalid-check-digit"};
  const std::vector<std::string> full_report = {file + ":1: 79927398714 4 passed", quiet_report[0]};
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::vector<std::string> out;
  };
  const Case cases[] = {
      {{"-qs", "mod10", file}, 1, quiet_report},
      {{"-qsmod10", file}, 1, quiet_report},
      {{"-smod10", file}, 1, full_report},
      {{file, "-s", "mod10", "-q"}, 1, quiet_report},     // options after the file
      {{"--sch=mod10", "--qui", file}, 1, quiet_report},  // unambiguous abbreviations
      {{"--sch", "mod10", "--form", "text", file}, 1, full_report},
      {{"-s", "mod10", "--", file}, 1, full_report},
      {{"--s", "mod10", file}, 2, {}},  // --scheme, --status or --strict
      {{"-s", "mod10", "-x", file}, 2, {}},
      {{"-s", "mod10", "--frobnicate", file}, 2, {}},
      {{"-s"}, 2, {}},
      {{"--hel"}, 0, {}},
      {{"-j", "3", "-qs", "mod10", file}, 1, quiet_report},
      {{"--threads=1", "-qs", "mod10", file}, 1, quiet_report},
      {{"-j", "0", "-s", "mod10", file}, 2, {}},  // no thread at all is no count
      {{"-j", "-2", "-s", "mod10", file}, 2, {}},
      {{"--threads=65", "-s", "mod10", file}, 2, {}},
      {{"-j", "x", "-s", "mod10", file}, 2, {}},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += argument + " ";
    SCOPED_TRACE(shown);
    const auto run = scratch.run(c.arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.status == 2) {
      EXPECT_NE(run.err.find("Try 'keyline-check --help' for more information."), std::string::npos) << run.err;
      // The arguments, not the line shown: the scratch folder's random name may hold "-j".
      const bool threads = std::any_of(c.arguments.begin(), c.arguments.end(), [](const std::string& argument) {
        return argument.starts_with("-j") || argument.starts_with("--threads");
      });
      if (threads) {
        EXPECT_NE(run.err.find("invalid thread count (1 to 64)"), std::string::npos) << run.err;
      }
    } else if (!c.out.empty()) {
      EXPECT_EQ(lines_of(run.out), c.out);
    }
  }
}

// Each message names what was given as it was given: an ambiguous option its candidates,
// as getopt_long itself would, a conflict the option's own spelling, and a value or a
// file name quoted as GNU tools quote them, control bytes and all. Reports keep their own
// form.
TEST(KeylineCheckManners, MessagesNameWhatWasGiven) {
  Scratch scratch;
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } usage_errors[] = {
      {{"--s", "x"}, "option '--s' is ambiguous; possibilities: '--scheme' '--status' '--strict'"},
      {{"-s", "mod10", "--st"}, "option '--st' is ambiguous; possibilities: '--status' '--strict'"},
      {{"-s", "mod10", "--s=mod21"},
       "option '--s=mod21' is ambiguous; possibilities: '--scheme' '--status' '--strict'"},
      {{"-s", "mod10", "--frobnicate"}, "unrecognized option '--frobnicate'"},
      {{"slips", "--frob=1", "-s", "mod10"}, "unrecognized option '--frob=1'"},  // after a file
      {{"-s", "mod10", "--\x1b[2J"}, "unrecognized option '--'$'\\033''[2J'"},
      {{"-s", "mod10", "-x"}, "invalid option -- 'x'"},
      {{"slips", "-qx", "-s", "mod10"}, "invalid option -- 'x'"},
      {{"--quiet=yes", "-s", "mod10"}, "option '--quiet' doesn't allow an argument"},
      {{"--sch"}, "option '--scheme' requires an argument"},
      {{"-q", "-s"}, "option requires an argument -- 's'"},
      {{"-c", "-q", "-s", "mod10"}, "option '-q' does not go with '-c'"},
      {{"--compute", "--qu", "-s", "mod10"}, "option '--quiet' does not go with '--compute'"},
      {{"--status", "-s", "mod10", "-c"}, "option '--status' does not go with '-c'"},
      {{"-s", "mod11"}, "unknown scheme (mod10, mod10-reverse, mod21): 'mod11'"},
      {{"-s", ""}, "unknown scheme (mod10, mod10-reverse, mod21): ''"},
      {{"-s", "mod10", "--format", "x\ny"}, "unknown format (text, json): 'x'$'\\n''y'"},
      {{"-s", "mod10", "-j", "0"}, "invalid thread count (1 to 64): '0'"},
      {{"-q"}, "no scheme chosen: give --scheme"},
  };
  for (const auto& c : usage_errors) {
    SCOPED_TRACE(c.message);
    const auto run = scratch.run(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "keyline-check: " + c.message + "\nTry 'keyline-check --help' for more information.\n");
  }

  // Names relative to the folder the tests run in, where none of them is.
  const struct {
    std::string name;
    std::string shown;
  } missing_files[] = {
      {"", "''"},
      {"no-such-file", "no-such-file"},
      {"no such file", "'no such file'"},
      {"no\nsuch", "'no'$'\\n''such'"},
      {"isn't", "\"isn't\""},
      {"no:such", "'no:such'"},
  };
  for (const auto& c : missing_files) {
    SCOPED_TRACE(c.shown);
    const auto run = scratch.run({"-s", "mod10", c.name});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "keyline-check: " + c.shown + ": No such file or directory\nkeyline-check: 0 lines\n");
  }

  // Other messages about a file quote its name the same way; its reports do not.
  const std::string spaced = scratch.file("a b", "12345674\n");
  const auto itself = scratch.shell("\"$TOOL\" -s mod10 \"$SCRATCH/a b\" >> \"$SCRATCH/a b\"");
  EXPECT_EQ(itself.status, 2);
  EXPECT_EQ(lines_of(itself.err)[0], "keyline-check: '" + spaced + "': input file is output file");
  const auto reported = scratch.run({"-s", "mod10", spaced});
  EXPECT_EQ(reported.out, spaced + ":1: 12345674 4 passed\n");
  const std::string quoted = scratch.file("it's", "12 4\n");
  const auto computed = scratch.run({"-c", "-s", "mod10", quoted});
  EXPECT_EQ(computed.status, 1);
  EXPECT_EQ(lines_of(computed.err)[0], "keyline-check: \"" + quoted + "\":1: 12 4 invalid-characters");
}

// --version as GNU tools give it: the program, its package and version, the terms.
TEST(KeylineCheckManners, VersionNamesThePackageAndTheLicence) {
  Scratch scratch;
  const auto run = scratch.run({"--version"});
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), 5U) << run.out;
  EXPECT_EQ(lines[0].rfind("keyline-check (keyline) ", 0), 0U) << lines[0];
  EXPECT_GT(lines[0].size(), std::string("keyline-check (keyline) ").size());
  EXPECT_EQ(lines[1].rfind("Copyright (C) ", 0), 0U) << lines[1];
  EXPECT_EQ(lines[2], "License MIT: <https://opensource.org/licenses/MIT>.");
  EXPECT_EQ(lines[4], "There is NO WARRANTY, to the extent permitted by law.");
}

// --debug says which path of the batch kernel and how many threads the run uses, and a
// path that KEYLINE_BATCH_PATH asks for in vain is named, debug or not.
TEST(KeylineCheckManners, DebugNamesThePathAndTheThreads) {
  Scratch scratch;
  const std::string taken = std::string(keyline::batch_path_name());
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::string err;
  };
  const Case cases[] = {
      {{"--debug", "-j", "3"},
       {"KEYLINE_BATCH_PATH=scalar"},
       "keyline-check: using the scalar path of the batch kernel and up to 3 worker threads for input over 2 MiB\n"},
      {{"--debug", "-j1"},
       {},
       "keyline-check: using the " + taken + " path of the batch kernel and the main thread alone\n"},
      {{"-j1"},
       {"KEYLINE_BATCH_PATH=neon"},
       "keyline: KEYLINE_BATCH_PATH: no such path of the batch kernel on this processor: neon (the " + taken +
           " path is taken)\n"},
      {{}, {}, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"-q", "-s", "mod10"});
    const auto run = scratch.run(arguments, "79927398714\n", c.environment);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, c.err);
  }
}

// What the tool writes to `from` within ten seconds, up to and with `want` newlines.
std::string read_lines(int from, std::size_t want) {
  std::string got;
  char buffer[4096];
  while (static_cast<std::size_t>(std::count(got.begin(), got.end(), '\n')) < want) {
    pollfd ready{from, POLLIN, 0};
    if (::poll(&ready, 1, 10000) <= 0) break;
    const ssize_t count = ::read(from, buffer, sizeof buffer);
    if (count <= 0) break;
    got.append(buffer, static_cast<std::size_t>(count));
  }
  return got;
}

// Reports as lines arrive: with --line-buffered into a pipe, and by itself into a
// terminal, each line's report comes while the input stays open, as with tail -f.
TEST(KeylineCheckManners, ReportsComeAsTheLinesArrive) {
  for (const bool terminal : {false, true}) {
    SCOPED_TRACE(terminal ? "standard output a terminal" : "--line-buffered into a pipe");
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    int reader = -1, writer = -1;
    if (terminal) {
      ASSERT_EQ(::openpty(&reader, &writer, nullptr, nullptr, nullptr), 0);
    } else {
      int output[2];
      ASSERT_EQ(::pipe(output), 0);
      reader = output[0];
      writer = output[1];
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, writer, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawn_file_actions_addclose(&actions, reader);
    std::string tool = KEYLINE_CHECK_PATH, s = "-s", scheme = "mod10", line_buffered = "--line-buffered";
    char* with_option[] = {tool.data(), s.data(), scheme.data(), line_buffered.data(), nullptr};
    char* without[] = {tool.data(), s.data(), scheme.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, tool.c_str(), &actions, nullptr, terminal ? without : with_option, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(writer);
    ASSERT_EQ(::write(input[1], "12345674\n", 9), 9);
    std::string first = read_lines(reader, 1);
    std::erase(first, '\r');  // a terminal ends its lines with CR LF
    EXPECT_EQ(first, "-:1: 12345674 4 passed\n");
    ASSERT_EQ(::write(input[1], "12345675\n", 9), 9);
    std::string second = read_lines(reader, 1);
    std::erase(second, '\r');
    EXPECT_EQ(second, "-:2: 12345675 4 invalid-check-digit\n");
    ::close(input[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(reader);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  }
}

TEST(KeylineCheckManners, StatusPrintsNothing) {
  Scratch scratch;
  const std::string good = scratch.file("good", "79927398714\n");
  const std::string bad = scratch.file("bad", "79927398713\n");
  for (const auto& [file, status] : {std::pair{good, 0}, std::pair{bad, 1}}) {
    const auto run = scratch.run({"--status", "-s", "mod10", file});
    EXPECT_EQ(run.status, status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
  }
  EXPECT_EQ(scratch.run({"--status", "-c", "-s", "mod10", good}).status, 2);
}

// A folder, and a standard input that is closed, are each named once.
TEST(KeylineCheckManners, EachReadErrorIsNamedOnce) {
  Scratch scratch;
  const auto folder = scratch.run({"-s", "mod10", scratch.folder()});
  EXPECT_EQ(folder.status, 2);
  EXPECT_EQ(count_of(folder.err, "Is a directory"), 1U) << folder.err;
  const auto closed = scratch.shell("\"$TOOL\" -s mod10 <&-");
  EXPECT_EQ(closed.status, 2);
  EXPECT_EQ(count_of(closed.err, "Bad file descriptor"), 1U) << closed.err;
}

// Valid UTF-8 stands as itself; other bytes come as {"bytes":BASE64}, and both read back
// to the bytes of the line and of the file name.
TEST(KeylineCheckManners, JsonCarriesAnyBytesWithoutLoss) {
  Scratch scratch;
  const std::vector<std::string> lines = {"caf\xc3\xa9",
                                          "\xff\xfe"
                                          "12",
                                          "a\"b\\c\x01\x7f",
                                          "\xc3",
                                          "\xed\xa0\x80",
                                          "\xf0\x9f\x98\x80"};
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  for (const std::string& name : {std::string("plain"), std::string("na\xefme")}) {
    const std::string path = scratch.file(name, text);
    const auto run = scratch.run({"-s", "mod21", "--format", "json", path});
    const std::vector<std::string> records = lines_of(run.out);
    ASSERT_EQ(records.size(), lines.size() + 1);  // and the summary
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const auto record = batch_test::parse_record(records[i]);
      ASSERT_TRUE(record.has_value()) << records[i];
      EXPECT_EQ(record->at("keyline"), lines[i]);
      EXPECT_EQ(record->at("file"), path);
    }
    EXPECT_NE(run.out.find("\"keyline\":{\"text\":\"caf\xc3\xa9\"}"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"keyline\":{\"bytes\":\"//4xMg==\"}"), std::string::npos) << run.out;
  }
}

// One file read whole, through a pipe, and with one CPU or all: the same bytes out.
TEST(KeylineCheckManners, OutputIsTheSameWhateverThePathOfTheInput) {
  Scratch scratch;
  std::string text;
  for (int i = 0; i < 150000; ++i)
    text += std::vector<std::string>{"79927398714",
                                     "79927398713",
                                     "",
                                     "12\r",
                                     std::string(20, '8'),
                                     "1\0"
                                     "2"}[static_cast<std::size_t>(i % 6)] +
            "\n";
  text += std::string(600000, 'Z') + "\n79927398714";  // a line longer than a block, no last newline
  const std::string path = scratch.file("mixed", text);
  for (const std::string format : {"text", "json"}) {
    SCOPED_TRACE(format);
    const std::string options = "-s mod10 --format " + format;
    const auto file = scratch.shell("\"$TOOL\" " + options + " - < \"$SCRATCH/mixed\"");
    const auto pipe = scratch.shell("cat \"$SCRATCH/mixed\" | \"$TOOL\" " + options);
    const auto one_cpu = scratch.shell("taskset -c 0 \"$TOOL\" " + options + " - < \"$SCRATCH/mixed\"");
    const auto fifo = scratch.shell(
        "rm -f \"$SCRATCH/fifo\"; mkfifo \"$SCRATCH/fifo\"; cat \"$SCRATCH/mixed\" > "
        "\"$SCRATCH/fifo\" & \"$TOOL\" " +
        options + " - < \"$SCRATCH/fifo\"");
    EXPECT_EQ(file.status, 1);
    // A line in six is blank, and not reported; JSON ends with a summary.
    EXPECT_EQ(lines_of(file.out).size(), format == "json" ? 125003U : 125002U);
    EXPECT_TRUE(same_report(pipe.out, file.out));
    EXPECT_TRUE(same_report(one_cpu.out, file.out));
    EXPECT_TRUE(same_report(fifo.out, file.out));
    EXPECT_EQ(pipe.err, file.err);
    EXPECT_EQ(fifo.err, file.err);
  }
}

// A regular file is read range by range by the workers: lines of every length cross the
// ranges' edges, some longer than a range's margin or than a whole block, and the input
// may start partway into the file. Each run must give what a pipe of the same bytes gives.
TEST(KeylineCheckManners, FileReadInRangesGivesWhatAPipeGives) {
  Scratch scratch;
  std::string text;
  std::uint32_t state = 12345;
  const auto next = [&state](std::uint32_t bound) {
    state = state * 1103515245U + 12345U;
    return (state >> 8) % bound;
  };
  const std::string keylines[] = {"79927398714",
                                  "79927398713",
                                  "",
                                  "   ",
                                  "12\r",
                                  "1\0"
                                  "2",
                                  "ABC0"};
  while (text.size() < (3U << 20)) {
    const std::uint32_t kind = next(100);
    if (kind < 90) {
      text += keylines[next(7)];
    } else if (kind < 98) {
      text += std::string(next(5000), '7');
    } else {
      text += std::string(40000 + next(50000), 'Q');  // about the margin past a range
    }
    text += '\n';
  }
  text += std::string(700000, 'Z') + "\n79927398714";  // longer than a block, no last newline
  scratch.file("ranges", text);
  scratch.file("ranges-after-100", text.substr(100));
  for (const std::string format : {"text", "json"}) {
    SCOPED_TRACE(format);
    const std::string options = "-s mod10 --format " + format;
    const auto file = scratch.shell("\"$TOOL\" " + options + " - < \"$SCRATCH/ranges\"");
    const auto pipe = scratch.shell("cat \"$SCRATCH/ranges\" | \"$TOOL\" " + options);
    EXPECT_EQ(file.status, 1);
    EXPECT_GT(lines_of(file.out).size(), 1000U);
    EXPECT_TRUE(same_report(file.out, pipe.out));
    EXPECT_EQ(file.err, pipe.err);
    // Standard input whose first 100 bytes another program has read already.
    const auto partway = scratch.shell("{ dd bs=100 count=1 of=/dev/null 2>/dev/null; \"$TOOL\" " + options +
                                       "; } < \"$SCRATCH/ranges\"");
    const auto rest = scratch.shell("cat \"$SCRATCH/ranges-after-100\" | \"$TOOL\" " + options);
    EXPECT_TRUE(same_report(partway.out, rest.out));
    EXPECT_EQ(partway.err, rest.err);
  }
  // Lines of two bytes: every other range ends just after a newline, and no line may be
  // counted twice or lost there.
  std::string short_lines;
  for (int i = 0; i < 1500000; ++i) short_lines += "0\n";
  scratch.file("short", short_lines);
  const auto file = scratch.shell("\"$TOOL\" -s mod10 \"$SCRATCH/short\" > /dev/null");
  EXPECT_EQ(file.status, 0);
  EXPECT_NE(file.err.find("1500000 lines: 1500000 passed"), std::string::npos) << file.err;
  // Two lines that fail among ranges that all pass keep their numbers.
  short_lines[2 * 700000] = '1';
  short_lines[2 * 1400000] = '1';
  const std::string path = scratch.file("short", short_lines);
  const auto two = scratch.run({"-q", "-s", "mod10", path});
  EXPECT_EQ(two.status, 1);
  EXPECT_EQ(lines_of(two.out), (std::vector<std::string>{path + ":700001: 1 0 invalid-check-digit",
                                                         path + ":1400001: 1 0 invalid-check-digit"}));
}

}  // namespace
