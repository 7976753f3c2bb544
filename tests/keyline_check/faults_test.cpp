// keyline-check under failure: a read error in the middle of a line, standard output that
// cannot be written, a progress line in the way of a message, and the CPUs it may use.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tool_run.h"
#include "tools/keyline_check/file_check.h"
#include "tools/keyline_check/input/file_size.h"
#include "tools/keyline_check/parallel/cpu_count.h"
#include "tools/keyline_check/parallel/pool.h"
#include "tools/keyline_check/report/printer.h"
#include "tools/keyline_check/report/progress.h"
#include "tools/keyline_check/verdict/line_verdict.h"

extern char** environ;

namespace {
using batch_test::count_of;
using batch_test::lines_of;
using batch_test::same_report;
using batch_test::Scratch;

// Standard input fails with EIO after `limit` bytes.
std::vector<std::string> failing_read_after(std::size_t limit) {
  // AddressSanitizer's runtime wants to be first among the preloaded libraries; the shim
  // only wraps read(), so the order does not matter here.
  return {"LD_PRELOAD=" READ_FAILURE_SHIM, "KEYLINE_TEST_READ_LIMIT=" + std::to_string(limit),
          "ASAN_OPTIONS=verify_asan_link_order=0"};
}

// The line an error cut short is not a keyline: it gets no verdict, the lines read whole
// before it do, and the error is named once. Small input is read by the main thread
// alone; a large one by the block ring and workers.
TEST(KeylineCheckFaults, ReadErrorInMidLineGivesTheFragmentNoVerdict) {
  Scratch scratch;
  const auto small = scratch.run({"-s", "mod10"}, "12345674\nLDJD53CVGNL\n", failing_read_after(15));
  EXPECT_EQ(small.status, 2);
  EXPECT_EQ(lines_of(small.out), std::vector<std::string>{"-:1: 12345674 4 passed"});
  EXPECT_EQ(count_of(small.err, "Input/output error"), 1U) << small.err;
  EXPECT_NE(small.err.find("1 line: 1 passed"), std::string::npos) << small.err;

  std::string large;
  for (int i = 0; i < 200000; ++i) large += "79927398714\n";  // 12 bytes a line, 2.4 MB
  for (const std::vector<std::string>& mode :
       {std::vector<std::string>{"-s", "mod10"}, std::vector<std::string>{"-s", "mod10", "--format", "json"}}) {
    const auto cut = scratch.run(mode, large, failing_read_after(600005));
    EXPECT_EQ(cut.status, 2);
    std::vector<std::string> reports = lines_of(cut.out);
    if (mode.size() > 2) {  // JSON ends with its summary: the status the run gives
      ASSERT_FALSE(reports.empty());
      EXPECT_NE(reports.back().find("\"exit_status\":2}"), std::string::npos) << reports.back();
      reports.pop_back();
    }
    ASSERT_EQ(reports.size(), 50000U);  // 600,000 bytes of whole lines
    EXPECT_NE(reports.back().find("50000"), std::string::npos) << reports.back();
    EXPECT_NE(reports.back().find("79927398714"), std::string::npos) << reports.back();
    EXPECT_EQ(count_of(cut.err, "Input/output error"), 1U) << cut.err;
    EXPECT_NE(cut.err.find("50000 lines: 50000 passed"), std::string::npos) << cut.err;
  }

  // A line longer than a block, cut by the error while it streams past.
  const auto long_line =
      scratch.run({"-s", "mod10"}, "12345674\n" + std::string(2 << 20, '7') + "\n", failing_read_after(1 << 20));
  EXPECT_EQ(long_line.status, 2);
  EXPECT_EQ(lines_of(long_line.out), std::vector<std::string>{"-:1: 12345674 4 passed"});
  EXPECT_EQ(count_of(long_line.err, "Input/output error"), 1U) << long_line.err;
}

// A file cut short while the workers read it: what comes out is the file as it now is,
// with no gap where one range saw the cut and a later one still the old bytes; the line
// the cut went through was never a line of the file, so it gets no verdict, is named, and
// the run ends with status 2.
TEST(KeylineCheckFaults, FileCutShortWhileReadIsReadAsItNowIs) {
  Scratch scratch;
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "79927398714\n";  // 2.4 MB, several ranges
  constexpr std::size_t cut = 1000003;                       // in the middle of a line
  const auto cut_short = scratch.run({"-s", "mod10"}, text,
                                     {"LD_PRELOAD=" READ_FAILURE_SHIM, "KEYLINE_TEST_SHRINK_AT=" + std::to_string(cut),
                                      "ASAN_OPTIONS=verify_asan_link_order=0"});
  const auto whole_lines = scratch.run({"-s", "mod10"}, text.substr(0, cut / 12 * 12));
  EXPECT_EQ(cut_short.status, 2);
  EXPECT_EQ(lines_of(cut_short.out).size(), cut / 12);
  EXPECT_TRUE(same_report(cut_short.out, whole_lines.out));
  EXPECT_EQ(cut_short.err, "keyline-check: -:" + std::to_string(cut / 12 + 1) +
                               ": line cut short: the file shrank while it was read\n" + whole_lines.err);
}

// A full disk or a closed pipe stops the run at once, names the error and exits 2, also
// for --help and --version, and with endless input.
TEST(KeylineCheckFaults, OutputErrorStopsTheRun) {
  Scratch scratch;
  struct Case {
    std::string command;
    std::string error;
  };
  const Case cases[] = {
      {"yes 12345675 | timeout 60 \"$TOOL\" -s mod10 > /dev/full",
       "keyline-check: standard output: No space left on device"},
      {"yes '' | timeout 60 \"$TOOL\" -s mod10 --strict > /dev/full",
       "keyline-check: standard output: No space left on device"},
      // A file large enough to be read range by range by the workers.
      {"yes 12345675 | head -n 400000 > \"$SCRATCH/big\"; timeout 60 \"$TOOL\" -s mod10 \"$SCRATCH/big\" > /dev/full",
       "keyline-check: standard output: No space left on device"},
      {"trap '' PIPE; yes 12345675 | timeout 60 \"$TOOL\" -s mod10 | head -n 1 > /dev/null; exit 0",
       "keyline-check: standard output: Broken pipe"},
      {"timeout 60 \"$TOOL\" --help > /dev/full", "keyline-check: standard output: No space left on device"},
      {"timeout 60 \"$TOOL\" --version > /dev/full", "keyline-check: standard output: No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const auto run = scratch.shell(c.command + "; echo \"status $?\" >&2");
    EXPECT_EQ(count_of(run.err, c.error), 1U) << run.err;
    EXPECT_EQ(run.err.find("status 124"), std::string::npos) << "did not end: " << run.err;
    if (c.command.find("head") == std::string::npos) {
      EXPECT_NE(run.err.find("status 2"), std::string::npos) << run.err;
    }
    EXPECT_EQ(run.err.find("lines:"), std::string::npos) << "no summary of a run cut short: " << run.err;
  }
}

// The faults of the input and output that the tool must not take in silence: a device
// that fails once while the workers read ranges (named, though reading on gets the data),
// a write that takes nothing (an error, not a loop), a file that is standard output (it
// would read its own reports, and grow for ever), and a file cut to nothing while it is
// read in order (its cut line gets no verdict).
TEST(KeylineCheckFaults, FaultsOfTheInputAndOutputAreNamed) {
  Scratch scratch;
  std::string text;
  for (int i = 0; i < 400000; ++i) text += "79927398714\n";  // 4.8 MB, read by ranges
  const std::string shim = "LD_PRELOAD=" READ_FAILURE_SHIM;
  const std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0";
  const auto clean = scratch.run({"-s", "mod10", "-j", "4"}, text);
  const auto failing_once =
      scratch.run({"-s", "mod10", "-j", "4"}, text, {shim, "KEYLINE_TEST_PREAD_FAILS_ONCE_AT=2000000", asan});
  EXPECT_EQ(failing_once.status, 2);
  EXPECT_TRUE(same_report(failing_once.out, clean.out));
  EXPECT_EQ(failing_once.err, "keyline-check: -: Input/output error\n" + clean.err);

  const auto takes_nothing =
      scratch.shell("echo 12345674 | LD_PRELOAD=" READ_FAILURE_SHIM " KEYLINE_TEST_WRITE_TAKES_NOTHING=1 " + asan +
                    " timeout 60 \"$TOOL\" -s mod10; echo \"status $?\" >&2");
  EXPECT_EQ(count_of(takes_nothing.err, "keyline-check: standard output: No space left on device"), 1U)
      << takes_nothing.err;
  EXPECT_NE(takes_nothing.err.find("status 2"), std::string::npos) << takes_nothing.err;

  scratch.file("slips.txt", "12345674\n12345675\n");
  for (const std::string& options : {std::string("-s mod10"), std::string("-c -s mod10")}) {
    SCOPED_TRACE(options);
    const auto appending =
        scratch.shell("cp \"$SCRATCH/slips.txt\" \"$SCRATCH/f\"; timeout 60 \"$TOOL\" " + options +
                      " \"$SCRATCH/slips.txt\" \"$SCRATCH/f\" >> \"$SCRATCH/f\"; echo \"status $?\" >&2;"
                      " wc -c < \"$SCRATCH/f\" >&2");
    EXPECT_NE(appending.err.find(scratch.folder() + "/f: input file is output file\n"), std::string::npos)
        << appending.err;
    EXPECT_NE(appending.err.find("status 2"), std::string::npos) << appending.err;
    EXPECT_EQ(appending.out, "");
  }

  // Cut to nothing after its first 64 KiB were read: the line that read ended in was
  // never a line of the file.
  std::string slow;
  for (int i = 0; i < 20000; ++i) slow += "12345674\n";  // 180 KB, read in order
  const auto truncated = scratch.run({"-s", "mod10", "-q"}, slow, {shim, "KEYLINE_TEST_SHRINK_AT=65536", asan});
  EXPECT_EQ(truncated.status, 2);
  EXPECT_EQ(truncated.out, "");
  EXPECT_EQ(truncated.err,
            "keyline-check: -:7282: line cut short: the file shrank while it was read\n"
            "keyline-check: 7281 lines: 7281 passed\n");
}

// A standard stream the tool was started without is no file: nothing is taken for the
// file standard output writes to, a run with nothing to write gives its status, and one
// with something to write names the write error as for any standard output that fails.
// Standard input closed stays an error to read, not an empty input.
TEST(KeylineCheckFaults, ClosedStandardStreamsAreNoFiles) {
  Scratch scratch;
  scratch.file("good", "12345674\n79927398714\n");
  scratch.file("bad", "12345674\n12345675\n");
  const std::string bad_descriptor = "keyline-check: standard output: Bad file descriptor\n";
  struct Case {
    std::string command;
    std::string err;
  };
  const Case cases[] = {
      {"--status -s mod10 \"$SCRATCH/good\" \"$SCRATCH/good\" >&-", "status 0\n"},
      {"--status -s mod10 \"$SCRATCH/bad\" >&-", "status 1\n"},
      {"-q -s mod10 \"$SCRATCH/good\" \"$SCRATCH/good\" >&-", "status 0\n"},
      {"-q -s mod10 --format json \"$SCRATCH/good\" >&-", "status 0\n"},
      {"-q -s mod10 \"$SCRATCH/good\" \"$SCRATCH/bad\" >&-", bad_descriptor + "status 2\n"},
      {"-s mod10 \"$SCRATCH/good\" >&-", bad_descriptor + "status 2\n"},
      {"-c -s mod10 \"$SCRATCH/good\" >&-", bad_descriptor + "status 2\n"},
      {"--status -s mod10 \"$SCRATCH/good\" >&- 2>&-", "status 0\n"},
      {"--status -s mod10 \"$SCRATCH/bad\" >&- 2>&-", "status 1\n"},
      {"-s mod10 \"$SCRATCH/good\" >&- 2>&-", "status 2\n"},
      {"--status -s mod10 \"$SCRATCH/good\" <&- >&-", "status 0\n"},
      {"--status -s mod10 <&-", "keyline-check: -: Bad file descriptor\nstatus 2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const auto run = scratch.shell("timeout 60 \"$TOOL\" " + c.command + "; echo \"status $?\" >&2");
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
}

// The attribute files of /sys say they hold a page and give a few bytes: their size is
// not taken for what they hold (that would make every one a file that shrank while it was
// read); they are read to their end and give the verdicts of their bytes, as the same
// bytes from a pipe do.
TEST(KeylineCheckFaults, KernelAttributeFilesAreReadToTheirEnd) {
  std::vector<std::string> attributes;
  for (const char* path : {"/sys/devices/system/cpu/online", "/sys/devices/system/cpu/possible",
                           "/sys/kernel/mm/transparent_hugepage/enabled"}) {
    struct stat status {};
    if (::stat(path, &status) == 0 && status.st_size > 0 && ::access(path, R_OK) == 0) attributes.emplace_back(path);
  }
  if (attributes.empty()) GTEST_SKIP() << "no /sys mounted";
  Scratch scratch;
  for (const std::string& path : attributes) {
    std::ifstream file(path);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(bytes.empty()) << path;
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    ASSERT_GT(static_cast<std::size_t>(status.st_size), bytes.size()) << path << ": its size is known after all";
    const auto piped = scratch.run({"-s", "mod10"}, bytes);
    for (const std::string& threads : {std::string("1"), std::string("4")}) {
      SCOPED_TRACE(path + ", -j " + threads);
      const auto run = scratch.run({"-s", "mod10", "-j", threads, path});
      EXPECT_EQ(run.status, piped.status);
      EXPECT_NE(run.status, 2);
      EXPECT_EQ(run.err.find("shrank"), std::string::npos) << run.err;
      EXPECT_EQ(run.err, piped.err);
      std::string expected;
      for (const std::string& report : lines_of(piped.out)) expected += path + report.substr(1) + "\n";
      EXPECT_TRUE(same_report(run.out, expected));
    }
  }
  // Each file's size, as it can be trusted.
  const std::string regular = scratch.file("slips", "12345674\n");
  for (const auto& [path, size] :
       {std::pair{regular, std::uint64_t{9}}, std::pair{attributes.front(), std::uint64_t{0}},
        std::pair{std::string("/dev/null"), std::uint64_t{0}}}) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0) << path;
    struct stat status {};
    ASSERT_EQ(::fstat(fd, &status), 0);
    EXPECT_EQ(keyline_check::known_size(fd, status), size) << path;
    ::close(fd);
  }
}

// A file cut short for real while the tool checks it straight from a map of it: the pages
// past the new end read as zeros, which must neither kill the tool with SIGBUS nor be
// reported as lines; what it reports is the file as it was read, or where it was cut. So
// in every manner: counting only the lines that fail, and reporting every line, each
// report then numbered on from the one before.
TEST(KeylineCheckFaults, FileCutShortWhileMappedIsNoCrashAndNoInventedLine) {
  Scratch scratch;
  // Every report must be line N of the file as it was, numbered on from the one before,
  // or the line the cut left (all that is left of line 111112).
  const std::string odd_reports =
      " | awk -v f=\"$SCRATCH/f\" '{ n++; if ($0 != f \":\" n \": 12345674 4 passed\" &&"
      " $0 != f \":111112: 1234 0 invalid-check-digit\") { print \"not a line of the file: \" $0; exit } }'";
  for (const std::string& manner : {std::string("-q"), std::string("")}) {
    for (const std::string& threads : {std::string("1"), std::string("4")}) {
      for (const std::string& delay : {std::string("0.001"), std::string("0.005"), std::string("0.02")}) {
        SCOPED_TRACE(manner + " -j " + threads + ", cut after " + delay + " s");
        const auto run = scratch.shell("yes 12345674 | head -n " + std::string(manner.empty() ? "1000000" : "4000000") +
                                       " > \"$SCRATCH/f\"; { \"$TOOL\" " + manner + " -j " + threads +
                                       " -s mod10 \"$SCRATCH/f\"; echo \"status $?\" >&2; }" + odd_reports +
                                       " & sleep " + delay + "; truncate -s 1000003 \"$SCRATCH/f\"; wait $!");
        EXPECT_EQ(run.out, "");
        // All of it read before the cut; or the cut seen, and named, with the line it went
        // through if it went through one; or the file already cut when it was opened.
        const bool whole = run.err == "status 0\n" || run.err.find(": 1000000 passed\nstatus 0\n") != std::string::npos;
        const bool cut = run.err.find(": the file shrank while it was read\n") != std::string::npos &&
                         run.err.find("status 2") != std::string::npos;
        const bool cut_before =
            run.err.find("111112 lines: 111111 passed, 1 invalid-check-digit\nstatus 1") != std::string::npos;
        EXPECT_TRUE(whole || cut || cut_before) << run.err;
      }
    }
  }
}

// A reader that goes away ends the tool by SIGPIPE, with nothing said, as Unix tools end;
// where SIGPIPE is ignored the write error is named instead (above).
TEST(KeylineCheckFaults, ClosedPipeEndsTheRunSilently) {
  Scratch scratch;
  const auto run = scratch.shell(
      "{ yes 12345675 | timeout 60 \"$TOOL\" -s mod10; echo \"status $?\" >&2; } | head -n 1 > /dev/null");
  EXPECT_EQ(run.err, "status 141\n");
}

// A --compute message on a terminal: the progress line, drawn once 16 MiB of a large file
// are checked, is cleared before it. The file's last 46 MiB are a hole: one line of NULs.
TEST(KeylineCheckFaults, ProgressLineIsClearedBeforeAMessage) {
  const int input = ::memfd_create("tl.txt", 0);
  ASSERT_GE(input, 0);
  std::string lines;
  for (int i = 0; i < 1100000; ++i) lines += "123456789012345\n";
  lines += "12 4\n";
  ASSERT_EQ(::write(input, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  ASSERT_EQ(::ftruncate(input, static_cast<off_t>(keyline_check::large_input_bytes)), 0);
  ASSERT_EQ(::lseek(input, 0, SEEK_SET), 0);

  std::FILE* shown_file = std::tmpfile();
  ASSERT_NE(shown_file, nullptr);
  std::vector<char> out_area(1 << 16), message_area(1 << 16);
  keyline_check::OutputBuffer out(::open("/dev/null", O_WRONLY | O_CLOEXEC), out_area);
  keyline_check::OutputBuffer messages(fileno(shown_file), message_area);
  const keyline_check::BlockRun check{keyline::Scheme::mod10_standard,
                                      {keyline_check::Mode::compute, keyline_check::Format::text, false, false, false}};
  const auto printer = keyline_check::make_printer(check.settings, out, messages);
  keyline_check::Workspace workspace(0, check, keyline_check::make_sink);
  keyline_check::Pool pool(0);
  keyline_check::Tally tally;
  keyline_check::Run run{check, out, messages, *printer, tally, workspace, pool, true, false};
  EXPECT_EQ(keyline_check::check_file(run, input, "tl.txt"), keyline_check::FileEnd::read_whole);
  messages.flush();
  ::close(input);
  std::string shown(8192, '\0');
  shown.resize(static_cast<std::size_t>(::pread(fileno(shown_file), shown.data(), shown.size(), 0)));
  std::fclose(shown_file);
  const std::size_t progress = shown.find("\rkeyline-check: tl.txt: ");
  const std::size_t message = shown.find("keyline-check: tl.txt:1100001: 12 4 invalid-characters\n");
  ASSERT_NE(message, std::string::npos) << shown;
  ASSERT_LT(progress, message) << shown;
  EXPECT_EQ(shown.substr(message - 4, 4), "\r\x1b[K") << shown;
}

// The CPUs of the affinity mask and of a cgroup quota; never more workers than CPUs, none
// on one CPU.
TEST(KeylineCheckThreads, WorkerCountFitsTheCpus) {
  struct Quota {
    const char* quota;
    const char* period;
    std::optional<std::size_t> cpus;
  };
  const Quota quotas[] = {{"max", "100000", std::nullopt}, {"-1", "100000", std::nullopt}, {"150000", "100000", 2},
                          {"100000", "100000", 1},         {"50000", "100000", 1},         {"", "", std::nullopt},
                          {"12x", "100000", std::nullopt}};
  for (const Quota& q : quotas) EXPECT_EQ(keyline_check::cpus_of_quota(q.quota, q.period), q.cpus) << q.quota;
  EXPECT_EQ(keyline_check::workers_for(1), 0U);
  for (std::size_t cpus = 2; cpus < 64; ++cpus) {
    EXPECT_LE(keyline_check::workers_for(cpus), cpus);
    EXPECT_GE(keyline_check::workers_for(cpus), 1U);
  }
  EXPECT_GE(keyline_check::usable_cpus(), 1U);
}

int threads_of(pid_t process) {
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  return -1;
}

// Started with an affinity mask of some CPUs and fed a large input through a pipe that
// stays open, the tool runs no more threads than the mask allows workers for.
TEST(KeylineCheckThreads, ThreadCountFollowsTheAffinityMask) {
  // The test's own CPUs stand for what a quota allows; a test run pinned to one CPU cannot
  // tell a second one from a quota.
  const std::size_t cpus = keyline_check::usable_cpus();
  // With --threads 1 the main thread does it all, whatever the CPUs.
  for (const std::string& mask : {std::string("0"), std::string("0,1"), std::string("0,1 -j1")}) {
    if (mask != "0" && cpus < 2) continue;
    SCOPED_TRACE("taskset -c " + mask);
    const bool alone = mask.find("-j1") != std::string::npos;
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], 0);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string taskset = "taskset", c = "-c", m = mask.substr(0, mask.find(' ')), tool = KEYLINE_CHECK_PATH,
                q = alone ? "-qj1" : "-q", s = "-s", scheme = "mod10";
    char* argv[] = {taskset.data(), c.data(), m.data(), tool.data(), q.data(), s.data(), scheme.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawnp(&child, "taskset", &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[0]);
    std::string block;
    for (int i = 0; i < 100000; ++i) block += "79927398714\n";
    for (int round = 0; round < 3; ++round)
      ASSERT_EQ(::write(pipe_ends[1], block.data(), block.size()), static_cast<ssize_t>(block.size()));
    // The tool is now past its first blocks, waiting for more; its threads are running.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int threads = threads_of(child);
    ::close(pipe_ends[1]);
    int wait_status = 0;
    ::waitpid(child, &wait_status, 0);
    EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0);
    // A cgroup quota may allow fewer CPUs than the mask.
    const std::size_t allowed = std::min<std::size_t>(mask == "0" ? 1 : 2, keyline_check::usable_cpus());
    EXPECT_EQ(threads, alone ? 1 : static_cast<int>(1 + keyline_check::workers_for(allowed)));
  }
}

}  // namespace
