// keyline-check stopped by SIGINT, SIGTERM or SIGHUP: what it has written, to a file or a
// pipe, ends with a whole record, every line a report of the input in order, and it ends
// by the very signal; so too when the signal comes while it waits for a slow input.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "json_check.h"
#include "tool_run.h"

extern char** environ;

namespace {
using batch_test::lines_of;
using batch_test::Scratch;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds patience{20};  // far longer than any stop takes

// Line k (from 1) of the input: one that passes, then one that does not.
const char* keyline_of(std::uint64_t k) { return k % 2 == 1 ? "79927398714" : "12345675"; }

// Those lines, or as many that all pass.
std::string input_of(std::uint64_t lines, bool all_passing = false) {
  std::string text;
  for (std::uint64_t k = 1; k <= lines; ++k) text.append(keyline_of(all_passing ? 1 : k)).push_back('\n');
  return text;
}

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint64_t size_of(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
}

// The tool with standard input and output on the descriptors given, standard error into
// a file; its stop signals at their default actions, as a shell starts a job in the
// foreground, whatever this test was started with.
pid_t spawn_tool(std::vector<std::string> arguments, int input, int output, const std::string& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, 0);
  posix_spawn_file_actions_adddup2(&actions, output, 1);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, signal_number);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  arguments.insert(arguments.begin(), KEYLINE_CHECK_PATH);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = -1;
  if (posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ) != 0) child = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return child;
}

// How the child ended; killed, and -1, if it has not ended by the deadline.
int wait_until(pid_t child, Clock::time_point deadline) {
  int wait_status = 0;
  while (::waitpid(child, &wait_status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &wait_status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return wait_status;
}

testing::AssertionResult ended_by(int wait_status, int signal_number) {
  if (wait_status == -1) return testing::AssertionFailure() << "did not stop";
  if (WIFSIGNALED(wait_status) && WTERMSIG(wait_status) == signal_number) return testing::AssertionSuccess();
  if (WIFSIGNALED(wait_status)) return testing::AssertionFailure() << "ended by signal " << WTERMSIG(wait_status);
  return testing::AssertionFailure() << "exited with status " << WEXITSTATUS(wait_status);
}

// What a stopped run wrote: whole lines, each the report of the next line of the input,
// from the first on; in JSON, each one a record that parses.
testing::AssertionResult whole_reports(const std::string& out, const std::string& name, bool json) {
  if (!out.empty() && out.back() != '\n')
    return testing::AssertionFailure() << "ends in mid-record: \"" << out.substr(out.rfind('\n') + 1) << '"';
  std::uint64_t k = 0;
  for (const std::string& line : lines_of(out)) {
    ++k;
    const bool passes = k % 2 == 1;
    if (json) {
      const auto record = batch_test::parse_record(line);
      if (!record || record->at("type") != "line" || record->at("line") != std::to_string(k) ||
          record->at("keyline") != keyline_of(k) ||
          record->at("outcome") != (passes ? "passed" : "invalid-check-digit"))
        return testing::AssertionFailure() << "line " << k << " is no record of its line: " << line;
    } else if (line != name + ":" + std::to_string(k) + ": " + keyline_of(k) + " 4 " +
                           (passes ? "passed" : "invalid-check-digit")) {
      return testing::AssertionFailure() << "line " << k << " is no report of its line: " << line;
    }
  }
  return testing::AssertionSuccess() << k << " reports";
}

testing::AssertionResult whole_messages(const std::string& err) {
  if (err.empty() || err.back() == '\n') return testing::AssertionSuccess();
  return testing::AssertionFailure() << "standard error ends in mid-line: " << err;
}

struct Stop {
  int signal_number;
  bool json;
  std::string threads;  // empty: as many as the CPUs allow
  bool to_pipe;         // else to a regular file
  std::uint64_t after;  // bytes of output before the signal is sent
};

std::string describe(const Stop& stop) {
  return std::string(strsignal(stop.signal_number)) + (stop.json ? ", json" : ", text") +
         (stop.threads.empty() ? "" : ", -j " + stop.threads) + (stop.to_pipe ? ", to a pipe" : ", to a file") +
         ", after " + std::to_string(stop.after) + " bytes";
}

// Sends the signal once the output has grown to stop.after bytes: what it wrote, and how
// it ended.
std::pair<std::string, int> stopped_run(const Scratch& scratch, const std::string& input, const Stop& stop) {
  std::vector<std::string> arguments{"-s", "mod10", "--format", stop.json ? "json" : "text", input};
  if (!stop.threads.empty()) arguments.insert(arguments.begin(), {"-j", stop.threads});
  const std::string err = scratch.folder() + "/.stderr";
  const int no_input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  std::string out;
  pid_t child = -1;
  const Clock::time_point deadline = Clock::now() + patience;
  if (stop.to_pipe) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return {"", -1};
    child = spawn_tool(arguments, no_input, ends[1], err);
    ::close(ends[1]);
    bool sent = false;
    char buffer[1 << 16];
    pollfd readable{ends[0], POLLIN, 0};
    for (;;) {
      if (!sent && out.size() >= stop.after) sent = ::kill(child, stop.signal_number) == 0;
      if (::poll(&readable, 1, 100) == 0) {
        if (Clock::now() > deadline) break;
        continue;
      }
      const ssize_t got = ::read(ends[0], buffer, sizeof buffer);
      if (got <= 0) break;
      out.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(ends[0]);
  } else {
    const std::string path = scratch.folder() + "/.stdout";
    const int output = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    child = spawn_tool(arguments, no_input, output, err);
    ::close(output);
    while (size_of(path) < stop.after && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    ::kill(child, stop.signal_number);
    const int wait_status = wait_until(child, deadline);
    ::close(no_input);
    return {read_all(path), wait_status};
  }
  ::close(no_input);
  return {out, wait_until(child, deadline)};
}

// A large file, whose reports run to 70 MB and more, read in order or by the workers; the
// signal comes before the first report, or while the reports are written, and cuts a
// write to the file or the pipe short wherever it comes.
TEST(KeylineCheckStop, SignalEndsTheRunAfterAWholeRecord) {
  Scratch scratch;
  constexpr std::uint64_t lines = 1000000;
  const std::string input = scratch.file("slips", input_of(lines));
  const Stop stops[] = {
      {SIGTERM, false, "", false, 1 << 20}, {SIGINT, true, "", false, 6 << 20},  {SIGHUP, false, "1", false, 3 << 20},
      {SIGINT, true, "1", false, 1 << 20},  {SIGTERM, true, "", false, 0},       {SIGINT, false, "", true, 1 << 20},
      {SIGHUP, true, "", true, 6 << 20},    {SIGTERM, true, "1", true, 2 << 20}, {SIGINT, false, "1", true, 100000},
      {SIGHUP, false, "4", true, 0},
  };
  for (const Stop& stop : stops) {
    SCOPED_TRACE(describe(stop));
    const auto [out, wait_status] = stopped_run(scratch, input, stop);
    EXPECT_TRUE(ended_by(wait_status, stop.signal_number));
    EXPECT_TRUE(whole_reports(out, input, stop.json));
    EXPECT_GE(out.size(), stop.after);
    EXPECT_LT(lines_of(out).size(), lines) << "the run ended before the signal";
    EXPECT_TRUE(whole_messages(read_all(scratch.folder() + "/.stderr")));
  }
}

// A signal while the tool waits for more of a pipe that stays open, after a few lines or
// after megabytes of them (then checked by the workers), ends the run at once, with no
// write to wait for: the lines it has reported are whole; with --quiet or --status, and
// every line passing, there are none.
TEST(KeylineCheckStop, SignalEndsTheRunWhileItWaitsForInput) {
  Scratch scratch;
  struct Wait {
    int signal_number;
    std::vector<std::string> options;
    std::uint64_t lines;  // given before the pipe falls silent
    bool quiet;           // every line passes, and none is reported
  };
  const Wait waits[] = {
      {SIGTERM, {"-s", "mod10"}, 3, false},
      {SIGINT, {"-s", "mod10", "--format", "json", "--line-buffered"}, 5, false},
      {SIGHUP, {"-s", "mod10", "-j", "4"}, 400000, false},
      {SIGHUP, {"-s", "mod10", "-q", "-j", "4"}, 400000, true},
      {SIGINT, {"-s", "mod10", "--status", "-j", "1"}, 400000, true},
      {SIGTERM, {"-s", "mod10", "-q"}, 2, true},
  };
  for (const Wait& wait : waits) {
    std::string options;
    for (const std::string& option : wait.options) options += " " + option;
    SCOPED_TRACE(std::string(strsignal(wait.signal_number)) + " after " + std::to_string(wait.lines) + " lines," +
                 options);
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const std::string path = scratch.folder() + "/.stdout";
    const int output = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const std::string err = scratch.folder() + "/.stderr";
    const pid_t child = spawn_tool(wait.options, ends[0], output, err);
    ::close(ends[0]);
    ::close(output);
    ASSERT_GT(child, 0);
    const std::string given = input_of(wait.lines, wait.quiet);
    ASSERT_EQ(::write(ends[1], given.data(), given.size()), static_cast<ssize_t>(given.size()));
    // Time to read it all and wait for more.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(child, wait.signal_number);
    const int wait_status = wait_until(child, Clock::now() + std::chrono::seconds(5));
    ::close(ends[1]);
    EXPECT_TRUE(ended_by(wait_status, wait.signal_number));
    const std::string out = read_all(path);
    if (wait.quiet) {
      EXPECT_EQ(out, "");
    } else {
      const bool json = wait.options.size() > 2 && wait.options[2] == "--format";
      EXPECT_TRUE(whole_reports(out, "-", json));
    }
    if (wait.options.back() == "--line-buffered") {
      EXPECT_EQ(lines_of(out).size(), wait.lines);
    }
    EXPECT_TRUE(whole_messages(read_all(err)));
  }
}

}  // namespace
