#include "terminal_harness.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace harness {
namespace {

const std::string probe = KEYLINE_TERMINAL_PROBE;

// sh prints its first argument untouched, so the bytes on the pty are exactly the C++ literal.
std::vector<std::string> shell_printing(std::string_view bytes, std::string_view then = "exit 0") {
  return {"/bin/sh", "-c", "printf '%s' \"$1\"; " + std::string(then), "sh", std::string(bytes)};
}

TEST(TerminalScreen, CellsCarryCharacterColourAndAttributes) {
  const std::string bytes =
      "\033[5;10H\033[30;42mAB"  // black on green
      "\033[1;5mC\033[0m D"      // bold and blinking, then back to the defaults
      "\xe6\x97\xa5"             // a wide character: two cells
      "E\033[38;5;201mF"         // a colour beyond the first sixteen
      "\033[4;7mG";              // underlined and reversed
  Terminal terminal(shell_printing(bytes, "exit 3"));
  EXPECT_EQ(terminal.wait_for_exit(), 3);

  struct Expected {
    int column;
    Cell cell;
  };
  const Expected row_five[] = {
      {9, {" ", -1, -1}},
      {10, {"A", 0, 2}},
      {11, {"B", 0, 2}},
      {12, {"C", 0, 2, true, true}},
      {13, {" ", -1, -1}},
      {14, {"D", -1, -1}},
      {15, {"\xe6\x97\xa5", -1, -1}},
      {16, {"", -1, -1}},
      {17, {"E", -1, -1}},
      {18, {"F", 201, -1}},
      {19, {"G", 201, -1, false, false, true, true}},
      {20, {" ", -1, -1}},
  };
  for (const Expected& expected : row_five) {
    EXPECT_EQ(terminal.cell(5, expected.column), expected.cell) << "line 5, column " << expected.column;
  }
  EXPECT_EQ(terminal.cell(1, 1), (Cell{" ", -1, -1}));
  EXPECT_EQ(terminal.cell(51, 1).character, "") << "beyond the last line";
  EXPECT_EQ(terminal.text(5, 10, 10),
            "ABC D\xe6\x97\xa5"
            "EFG");
  EXPECT_TRUE(terminal.text_at(5, 14,
                               "D\xe6\x97\xa5"
                               "E"));
  EXPECT_FALSE(terminal.text_at(5, 14, "DE"));
  EXPECT_EQ(terminal.line_text(5),
            "         ABC D\xe6\x97\xa5"
            "EFG");
  EXPECT_EQ(terminal.cursor(), std::make_pair(5, 20));
  EXPECT_EQ(terminal.bytes_received(), bytes.size()) << terminal.screen_dump();
}

// What the program wrote from the moment recording began, escape sequences and all, even
// where they leave nothing on the screen.
TEST(TerminalOutput, IsRecordedAsItCameFromTheStartOfTheRecording) {
  Terminal terminal(shell_printing("before\n", "read line; printf 'A\\033[?1h\\033=B'"));
  ASSERT_TRUE(terminal.wait_for_text(1, 1, "before"));
  terminal.record_output();
  terminal.type("\r");
  EXPECT_EQ(terminal.wait_for_exit(), 0);
  EXPECT_EQ(terminal.recorded_output(), "\r\nA\033[?1h\033=B");
}

TEST(TerminalScreen, FollowsAlternateScreenAndCursorVisibility) {
  // The shell waits for Enter between entering and leaving the alternate screen.
  Terminal terminal(shell_printing("main",
                                   "printf '\\033[?1049h\\033[?25l\\033[2;3Hother'; read line; "
                                   "printf '\\033[?1049l\\033[?25h'"));
  ASSERT_TRUE(terminal.wait_for_text(2, 3, "other")) << terminal.screen_dump();
  EXPECT_TRUE(terminal.alternate_screen());
  EXPECT_FALSE(terminal.cursor_visible());
  EXPECT_EQ(terminal.line_text(1), "");

  terminal.press(Key::enter);
  ASSERT_EQ(terminal.wait_for_exit(), 0);
  EXPECT_FALSE(terminal.alternate_screen());
  EXPECT_TRUE(terminal.cursor_visible());
  EXPECT_EQ(terminal.line_text(1), "main");
  EXPECT_EQ(terminal.line_text(2), "") << "the alternate screen's text stays there";
  EXPECT_EQ(terminal.cursor(), std::make_pair(1, 5)) << "the cursor saved on entering comes back";
}

TEST(TerminalKeys, FollowTheProgramsCursorKeyMode) {
  struct KeyBytes {
    Key key;
    const char* normal;
    const char* application;
  };
  const KeyBytes keys[] = {
      {Key::up, "1b 5b 41", "1b 4f 41"},
      {Key::down, "1b 5b 42", "1b 4f 42"},
      {Key::right, "1b 5b 43", "1b 4f 43"},
      {Key::left, "1b 5b 44", "1b 4f 44"},
      {Key::home, "1b 5b 48", "1b 4f 48"},
      {Key::end, "1b 5b 46", "1b 4f 46"},
      {Key::insert, "1b 5b 32 7e", "1b 5b 32 7e"},
      {Key::del, "1b 5b 33 7e", "1b 5b 33 7e"},
      {Key::page_up, "1b 5b 35 7e", "1b 5b 35 7e"},
      {Key::page_down, "1b 5b 36 7e", "1b 5b 36 7e"},
      {Key::enter, "0d", "0d"},
      {Key::tab, "09", "09"},
      {Key::back_tab, "1b 5b 5a", "1b 5b 5a"},
      {Key::backspace, "7f", "7f"},
      {Key::escape, "1b", "1b"},
      {Key::f1, "1b 4f 50", "1b 4f 50"},
      {Key::f4, "1b 4f 53", "1b 4f 53"},
      {Key::f5, "1b 5b 31 35 7e", "1b 5b 31 35 7e"},
      {Key::f10, "1b 5b 32 31 7e", "1b 5b 32 31 7e"},
      {Key::f12, "1b 5b 32 34 7e", "1b 5b 32 34 7e"},
  };
  struct Typed {
    const char* text;
    const char* bytes;
  };
  const Typed typed[] = {
      {"7", "37"},
      {"\xc3\xa9", "c3 a9"},  // one character, two bytes of UTF-8
      {"\x03", "03"},         // Ctrl+C reaches a raw-mode program as a byte
  };
  for (const bool application : {false, true}) {
    SCOPED_TRACE(application ? "application cursor keys" : "normal cursor keys");
    std::vector<std::string> command{probe, "keys"};
    if (application) command.emplace_back("application");
    Terminal terminal(command);
    ASSERT_TRUE(terminal.wait_for_text(1, 1, "ready")) << terminal.screen_dump();
    int line = 2;
    for (const KeyBytes& key : keys) {
      terminal.press(key.key);
      terminal.send_bytes("!");
      const std::string expected = application ? key.application : key.normal;
      EXPECT_TRUE(terminal.wait_for_text(line, 1, expected + " ")) << "key " << static_cast<int>(key.key) << "\n"
                                                                   << terminal.screen_dump();
      ++line;
    }
    for (const Typed& text : typed) {
      terminal.type(text.text);
      terminal.send_bytes("!");
      EXPECT_TRUE(terminal.wait_for_text(line, 1, std::string(text.bytes) + " ")) << terminal.screen_dump();
      ++line;
    }
    terminal.send_bytes("!");
    EXPECT_EQ(terminal.wait_for_exit(), 0);
  }
}

// What the probe reports, read from the screen or, when standard output is a pipe, from the pipe.
std::vector<std::string> report_of(Terminal& terminal, bool from_pipe) {
  std::vector<std::string> lines;
  if (from_pipe) {
    std::istringstream text(terminal.stdout_text());
    for (std::string line; std::getline(text, line);) lines.push_back(line);
  } else {
    for (int line = 1; line <= 50 && !terminal.line_text(line).empty(); ++line) {
      lines.push_back(terminal.line_text(line));
    }
  }
  return lines;
}

class TerminalOptions : public testing::Test {
 protected:
  // Set in the test's own environment to show that the program does not inherit them.
  void SetUp() override {
    setenv("LINES", "7", 1);
    setenv("COLUMNS", "9", 1);
  }
  void TearDown() override {
    unsetenv("LINES");
    unsetenv("COLUMNS");
  }
};

TEST_F(TerminalOptions, ShapeWhatTheProgramStartsWith) {
  struct Case {
    const char* name;
    Options options;
    std::vector<std::string> expected_lines;
    std::string expected_stderr;
  };
  const Case cases[] = {
      {"defaults",
       {},
       {"stdin terminal", "stdout terminal", "stderr terminal", "size 50x104", "TERM xterm-256color", "LINES (unset)",
        "COLUMNS (unset)", "LC_ALL C.UTF-8", "KEYLINE_PROBE (unset)"},
       ""},
      {"size, terminal type, extra variable, standard input and error",
       {.lines = 24,
        .columns = 80,
        .term = "xterm",
        .extra_environment = {"KEYLINE_PROBE=hello"},
        .stdin_not_terminal = true,
        .capture_stderr = true},
       {"stdin not a terminal", "stdout terminal", "stderr not a terminal", "size 24x80", "TERM xterm",
        "KEYLINE_PROBE hello"},
       "probe: standard error\n"},
      {"standard output to a pipe",
       {.stdout_not_terminal = true},
       {"stdin terminal", "stdout not a terminal", "stderr terminal", "size 50x104"},
       ""},
      // The clock starts at the fake time when the program starts, to the second.
      {"fake clock", {.fake_time = "2012-03-07 09:05:03"}, {"date 2012-03-07", "time 09:05:03"}, ""},
      // The faketime command preloads its library ahead of a sanitizer runtime.
      {"faketime command as prefix", {.prefix = {"faketime", "2012-03-07 09:05:03"}}, {"date 2012-03-07"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal terminal({probe, "report"}, c.options);
    ASSERT_EQ(terminal.wait_for_exit(), 0) << terminal.screen_dump();
    const std::vector<std::string> report = report_of(terminal, c.options.stdout_not_terminal);
    for (const std::string& line : c.expected_lines) {
      EXPECT_NE(std::find(report.begin(), report.end(), line), report.end()) << line << "\n" << terminal.screen_dump();
    }
    if (c.options.capture_stderr) {
      EXPECT_EQ(terminal.stderr_text(), c.expected_stderr);
    }
    if (c.options.stdout_not_terminal) {
      EXPECT_EQ(terminal.line_text(1), "probe: standard error") << "standard error stays on the screen";
    }
  }
}

TEST(TerminalExit, ReportsStatusAndTheModesLeftBehind) {
  struct Case {
    std::vector<std::string> command;
    int status;
    bool canonical_and_echo;
  };
  const Case cases[] = {
      {{"/bin/sh", "-c", "exit 3"}, 3, true},
      {{"/bin/sh", "-c", "stty raw -echo"}, 0, false},
      {{"/bin/sh", "-c", "kill -9 $$"}, 128 + SIGKILL, true},
      {{"/nonexistent/program"}, 127, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command.back());
    Terminal terminal(c.command);
    EXPECT_EQ(terminal.wait_for_exit(), c.status) << terminal.screen_dump();
    EXPECT_FALSE(terminal.running());
    const termios modes = terminal.modes();
    EXPECT_EQ((modes.c_lflag & ICANON) != 0, c.canonical_and_echo);
    EXPECT_EQ((modes.c_lflag & ECHO) != 0, c.canonical_and_echo);
  }
  Terminal missing({"/nonexistent/program"});
  ASSERT_EQ(missing.wait_for_exit(), 127);
  EXPECT_EQ(missing.line_text(1), "cannot run /nonexistent/program: No such file or directory");
}

TEST(TerminalExit, StillRunningIsAnOpenWaitNotAStatus) {
  Terminal terminal({"/bin/sh", "-c", "read line"});
  EXPECT_EQ(terminal.wait_for_exit(100ms), std::nullopt);
  EXPECT_TRUE(terminal.running());
  terminal.send_signal(SIGTERM);
  EXPECT_EQ(terminal.wait_for_exit(), 128 + SIGTERM);
}

TEST(TerminalResize, ChangesTheScreenAndSignalsTheProgram) {
  Terminal terminal({probe, "sizes"});
  ASSERT_TRUE(terminal.wait_for_text(1, 1, "size 50x104")) << terminal.screen_dump();
  terminal.resize(24, 80);
  EXPECT_TRUE(terminal.wait_for_text(2, 1, "size 24x80")) << terminal.screen_dump();
  EXPECT_EQ(terminal.cell(24, 80).character, " ");
  EXPECT_EQ(terminal.cell(25, 1).character, "") << "line 25 is gone";
  EXPECT_EQ(terminal.cell(1, 81).character, "") << "column 81 is gone";
  terminal.type("q");
  terminal.press(Key::enter);
  EXPECT_EQ(terminal.wait_for_exit(), 0);
}

TEST(TerminalResize, ReportsASizeTooLargeToEmulateWithoutEmulatingIt) {
  Terminal terminal({probe, "sizes"}, {.reported_size = std::pair{65535, 65535}});
  ASSERT_TRUE(terminal.wait_for_text(1, 1, "size 65535x65535")) << terminal.screen_dump();
  terminal.report_size(0, 0);
  EXPECT_TRUE(terminal.wait_for_text(2, 1, "size 0x0")) << terminal.screen_dump();
  EXPECT_EQ(terminal.cell(50, 104).character, " ") << "the emulated screen keeps its 104x50";
  EXPECT_EQ(terminal.cell(51, 1).character, "");
  terminal.type("q");
  terminal.press(Key::enter);
  EXPECT_EQ(terminal.wait_for_exit(), 0);
}

TEST(TerminalExit, TellsADeathBySignalFromAnExitStatusOfTheSameNumber) {
  struct Case {
    const char* script;
    int status;
    int signal;
  };
  const Case cases[] = {
      {"kill -SEGV $$", 128 + SIGSEGV, SIGSEGV},
      {"exit 139", 139, 0},
      {"exit 0", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Terminal terminal({"/bin/sh", "-c", c.script}, {.no_core_dump = true});
    EXPECT_EQ(terminal.wait_for_exit(), c.status);
    EXPECT_EQ(terminal.ending_signal(), c.signal);
  }
}

TEST(TerminalExit, CoreDumpsCanBeSwitchedOff) {
  Terminal terminal({"/bin/sh", "-c", "ulimit -c"}, {.no_core_dump = true});
  EXPECT_EQ(terminal.wait_for_exit(), 0);
  EXPECT_EQ(terminal.line_text(1), "0");
}

// True once the process is gone or only a zombie awaiting its new parent.
bool ended(pid_t process) {
  std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
  std::string pid_field;
  std::string name;
  std::string state;
  return !(stat >> pid_field >> name >> state) || state == "Z";
}

TEST(TerminalCleanUp, EndsEveryProcessTheProgramStarted) {
  struct Case {
    const char* name;
    Options options;
  };
  const Case cases[] = {
      {"a background child of the program", {}},
      // The faketime command forks: the shell is its child, not pid().
      {"a program started by a forking prefix", {.prefix = {"faketime", "2012-03-07 09:05:03"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pid_t left_behind = 0;
    {
      // Ignoring SIGHUP and SIGTERM, the sleep outlives the hangup that closing the pty
      // sends and the harness's request to end: only SIGKILL ends it.
      Terminal terminal({"/bin/sh", "-c", "trap '' HUP TERM; sleep 60 & echo \"started $!\"; wait"}, c.options);
      ASSERT_TRUE(terminal.wait_until([&] { return terminal.line_text(1).starts_with("started "); }))
          << terminal.screen_dump();
      left_behind = std::atoi(terminal.line_text(1).substr(8).c_str());
      ASSERT_GT(left_behind, 0);
      ASSERT_FALSE(ended(left_behind));
    }
    // SIGKILL is delivered asynchronously: look again until a deadline.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!ended(left_behind) && std::chrono::steady_clock::now() < deadline) poll(nullptr, 0, 10);
    EXPECT_TRUE(ended(left_behind));
  }
}

// A program still running when the test lets go of it is asked to end with SIGTERM,
// which it may handle (restore the terminal, run its exit-time clean-up), before SIGKILL.
TEST(TerminalCleanUp, AsksAProgramToEndWithSigtermFirst) {
  const std::string marker = testing::TempDir() + "terminal_probe_ending_" + std::to_string(getpid());
  {
    Terminal terminal({probe, "ending", marker});
    ASSERT_TRUE(terminal.wait_for_text(1, 1, "ready")) << terminal.screen_dump();
  }
  std::ifstream file(marker);
  std::stringstream signals;
  signals << file.rdbuf();
  std::remove(marker.c_str());
  EXPECT_EQ(signals.str(), std::to_string(SIGTERM) + "\n") << "the signals the program got, one a line";
}

// libfaketime keeps the fake clock in /dev/shm files named after the pid of the process
// that set it up, and removes them when that process exits by itself, which a process
// killed outright never does: the program preloaded with it, or the faketime command,
// which owns pid() and exits once the program it started has.
TEST(TerminalCleanUp, LeavesNoFakeClockFilesBehind) {
  struct Case {
    const char* name;
    Options options;
  };
  const Case cases[] = {
      {"library preloaded", {.fake_time = "2012-03-07 09:05:03"}},
      {"faketime command as prefix", {.prefix = {"faketime", "2012-03-07 09:05:03"}}},
  };
  const auto exists = [](const std::string& path) { return access(path.c_str(), F_OK) == 0; };
  const std::string marker = testing::TempDir() + "terminal_probe_fake_clock_" + std::to_string(getpid());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> files;
    {
      Terminal terminal({probe, "ending", marker}, c.options);
      ASSERT_TRUE(terminal.wait_for_text(1, 1, "ready")) << terminal.screen_dump();
      const std::string pid = std::to_string(terminal.pid());
      files = {"/dev/shm/faketime_shm_" + pid, "/dev/shm/sem.faketime_sem_" + pid};
      for (const std::string& path : files) ASSERT_TRUE(exists(path)) << path << " while the program runs";
    }
    std::remove(marker.c_str());
    for (const std::string& path : files) EXPECT_FALSE(exists(path)) << path;
  }
}

}  // namespace
}  // namespace harness
