// Every way out of the program gives the terminal back as it was found.
#include <termios.h>

#include <csignal>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>

#include "tests/screen/screen_fixture.h"

namespace screen_test {
namespace {

using harness::Key;

// One case for both parameterized suites below: leave is run on a program that already shows typed
// digits, and the test then compares the way it ended with status() and signal_number.
struct WayOut {
  const char* name;
  std::function<void(harness::Terminal&)> leave;
  int signal_number;  // the signal the program ends by, 0 for an exit of its own
  // Read only where there is no alternate screen: it decides whether a blue background and the
  // cursor at the prompt's place are expected. Rows that leave it out get false.
  bool ends_on_blank_screen = false;
  // Follows the shell's convention for death by a signal: SIGTERM is 15, so 143 is expected, and
  // SIGINT is 2, so 130. A way out with signal_number 0 must end with status 0.
  int status() const { return signal_number == 0 ? 0 : 128 + signal_number; }
};
// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failure would print the parameter as raw bytes.
void PrintTo(const WayOut& way, std::ostream* out) { *out << way.name; }

// Every signal whose default action ends a program, sent from outside.
WayOut sent(const char* name, int signal_number) {
  // The number is captured by value because the lambda is kept in the table long after this call
  // has returned. The same number becomes the signal the program is expected to end by.
  return {name, [signal_number](harness::Terminal& program) { program.send_signal(signal_number); }, signal_number};
}

// Both suites draw on this table, so a new row adds one test to the first and one per terminal
// type to the second. The names become parts of test names: they must be unique and hold only
// letters, digits and underscores.
const WayOut ways_out[] = {
    WayOut{"escape", [](harness::Terminal& program) { program.press(Key::escape); }, 0, true},
    WayOut{"ctrl_c", [](harness::Terminal& program) { program.send_bytes("\x03"); }, SIGINT},
    WayOut{"ctrl_backslash", [](harness::Terminal& program) { program.send_bytes("\x1c"); }, SIGQUIT},
    WayOut{"ctrl_c_in_the_pause",
           [](harness::Terminal& program) {
             // The test has typed a keyline before this runs, so Enter leads to a result and to
             // the pause after it.
             program.press(Key::enter);
             program.wait_until([&] { return program.cursor() == std::pair{1, 1}; });
             program.send_bytes("\x03");
           },
           SIGINT},
    sent("sigterm", SIGTERM),
    sent("sighup", SIGHUP),
    sent("sigusr1", SIGUSR1),
    sent("sigusr2", SIGUSR2),
    sent("sigalrm", SIGALRM),
    sent("sigvtalrm", SIGVTALRM),
    sent("sigprof", SIGPROF),
    sent("sigpoll", SIGPOLL),
    sent("sigpipe", SIGPIPE),
    sent("sigxcpu", SIGXCPU),
    sent("sigxfsz", SIGXFSZ),
    sent("sigstkflt", SIGSTKFLT),
    sent("sigpwr", SIGPWR),
    sent("sigtrap", SIGTRAP),
    sent("sigsys", SIGSYS),
    sent("sigrtmin", SIGRTMIN),
    sent("sigrtmax", SIGRTMAX),
};

// Some of the signals dump core by their default action: not into the build tree.
harness::Options without_core_dumps(harness::Options options) {
  // The options come in by value, so the caller's own are unchanged and the call can be wrapped
  // around program_options().
  options.no_core_dump = true;
  return options;
}

class WaysOut : public VerificationScreen, public testing::WithParamInterface<WayOut> {
 protected:
  // This replaces the base class's SetUp without calling it, so the program has to be started
  // here, with the changed options.
  void SetUp() override { start(without_core_dumps(program_options())); }
};

TEST_P(WaysOut, RestoreTheTerminalAndEndWithTheirStatus) {
  const WayOut& way = GetParam();
  // SetUp has started the program by now, so its own terminal may already have changed modes. A
  // new terminal supplies the modes to compare with.
  const termios found = modes_of_a_new_terminal();
  ASSERT_TRUE(main_screen_is_waiting());
  terminal().type("12345674");
  // The echo proves that the program has read the keys and is drawing, so the way out meets a
  // screen in use and not one still starting up.
  ASSERT_TRUE(terminal().wait_for_text(6, 60, "12345674"));
  way.leave(terminal());
  const std::optional<int> status = terminal().wait_for_exit();
  // An empty status means that no exit was seen. The test must stop here, since the next line
  // dereferences it.
  ASSERT_TRUE(status.has_value()) << terminal().screen_dump();
  EXPECT_EQ(*status, way.status());
  // The status alone cannot tell the two apart: a program that caught SIGTERM and called exit(143)
  // would pass the check above and fail this one.
  EXPECT_EQ(terminal().ending_signal(), way.signal_number) << "ended by its signal, not an exit of its own";
  EXPECT_TRUE(same_modes(found, terminal().modes()));
  EXPECT_FALSE(terminal().alternate_screen());
  EXPECT_TRUE(terminal().cursor_visible());
}

INSTANTIATE_TEST_SUITE_P(Program, WaysOut, testing::ValuesIn(ways_out),
                         [](const testing::TestParamInfo<WayOut>& case_info) {
                           return std::string(case_info.param.name);
                         });

struct TerminalType {
  const char* name;
  // False means that no blue is expected on this type, even after Escape.
  bool colours;
};
void PrintTo(const TerminalType& type, std::ostream* out) { *out << type.name; }

// A terminal without an alternate screen shows the program's last picture after it ends.
// Escape leaves it the blank screen cleared to blue that the program shows last, with the
// line for the shell's prompt cleared in the terminal's own colours and the cursor at its
// start. Every other way out clears away a picture that may hold keylines.
class WaysOutWithoutAlternateScreen : public testing::TestWithParam<std::tuple<TerminalType, WayOut>> {};

TEST_P(WaysOutWithoutAlternateScreen, LeaveTheScreenClearedAndTheTerminalRestored) {
  const auto& [type, way] = GetParam();
  const termios found = modes_of_a_new_terminal();
  harness::Options options = without_core_dumps(program_options());
  options.term = type.name;
  harness::Terminal terminal({KEYLINE_VERIFY}, options);
  ASSERT_TRUE(terminal.wait_until([&] {
    return terminal.text_at(49, 1, "ESCAPE=END/EXIT") && terminal.cursor() == std::pair{6, 60};
  })) << terminal.screen_dump();
  // With an alternate screen, leaving it would hide the picture by itself, and the checks for a
  // cleared screen would prove nothing.
  ASSERT_FALSE(terminal.alternate_screen()) << type.name << " has an alternate screen";
  terminal.type("12345674");
  ASSERT_TRUE(terminal.wait_for_text(6, 60, "12345674"));
  way.leave(terminal);
  const std::optional<int> status = terminal.wait_for_exit();
  ASSERT_TRUE(status.has_value()) << terminal.screen_dump();
  EXPECT_EQ(*status, way.status());
  EXPECT_EQ(terminal.ending_signal(), way.signal_number);
  // Gathered into one flag so that a picture left behind gives one failure with one dump, not one
  // for each line.
  bool cleared = true;
  for (int line = 1; line <= 50; ++line) cleared = cleared && terminal.line_text(line).empty();
  EXPECT_TRUE(cleared) << "the last picture is left to read:\n" << terminal.screen_dump();
  // -1 stands for the terminal's own background. Escape on linux expects blue; Escape on vt100 and
  // sigterm on linux both expect -1.
  const int left_background = way.ends_on_blank_screen && type.colours ? blue : -1;
  for (const auto& [line, column] : {std::pair{1, 1}, std::pair{6, 60}, std::pair{30, 30}, std::pair{49, 104}})
    EXPECT_EQ(terminal.cell(line, column).background, left_background) << "line " << line << ", column " << column;
  EXPECT_EQ(terminal.cell(50, 1).background, -1) << "the prompt's line, in the terminal's own colours";
  // The other ways out are held to a cleared screen but not to a cursor position.
  if (way.ends_on_blank_screen) {
    EXPECT_EQ(terminal.cursor(), (std::pair{50, 1})) << "the prompt's place";
  }
  EXPECT_TRUE(same_modes(found, terminal.modes()));
  EXPECT_TRUE(terminal.cursor_visible());
}

INSTANTIATE_TEST_SUITE_P(Program, WaysOutWithoutAlternateScreen,
                         testing::Combine(testing::Values(TerminalType{"linux", true}, TerminalType{"vt100", false}),
                                          testing::ValuesIn(ways_out)),
                         [](const testing::TestParamInfo<std::tuple<TerminalType, WayOut>>& case_info) {
                           // The type goes in front to keep the names unique, since each way out
                           // is run on both types: linux_sigterm and vt100_sigterm.
                           return std::string(std::get<0>(case_info.param).name) + "_" +
                                  std::get<1>(case_info.param).name;
                         });

// A signal the program was started with ignored (as nohup does with SIGHUP) stays ignored.
TEST(SignalsIgnoredAtStart, StayIgnored) {
  harness::Options options = program_options();
  // With sh -c, the first argument after the script is $0, here the program's path. Ignored
  // signals stay ignored across exec, and exec puts the program in the shell's own process, so the
  // signals sent below reach it and not a waiting shell. Further arguments would be lost, as only
  // $0 is passed on.
  options.prefix = {"sh", "-c", "trap '' HUP USR1 ALRM; exec \"$0\""};
  harness::Terminal terminal({KEYLINE_VERIFY}, options);
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.cursor() == std::pair{6, 60}; })) << terminal.screen_dump();
  for (const int signal_number : {SIGHUP, SIGUSR1, SIGALRM}) terminal.send_signal(signal_number);
  // A key echoed after the three signals shows that the program still reads and draws, not merely
  // that its process exists.
  terminal.type("1");
  ASSERT_TRUE(terminal.wait_for_text(6, 60, "1")) << terminal.screen_dump();
  // Leaves time for a late death to show before running() is asked.
  terminal.settle(50ms);
  EXPECT_TRUE(terminal.running());
  terminal.press(Key::escape);
  // Comparing the optional itself also covers a program that does not end: an empty optional is
  // not equal to 0.
  EXPECT_EQ(terminal.wait_for_exit(), 0);
}

// From a shell on a terminal without an alternate screen: after Escape the blue screen
// stays above the shell's prompt, which stands alone on the last line.
TEST(EscapeUnderAShell, LeavesTheBlueScreenAboveThePrompt) {
  harness::Options options = program_options();
  options.term = "linux";
  // A fixed prompt gives the test something to wait for, and the user's history file is left
  // alone. The --norc and --noprofile options keep start-up files from changing the prompt again.
  options.extra_environment = {"PS1=$ ", "HISTFILE=/dev/null"};
  harness::Terminal shell({"bash", "--norc", "--noprofile", "-i"}, options);
  ASSERT_TRUE(shell.wait_for_text(1, 1, "$"));
  // The harness's child is the shell, so wait_for_exit() would give the shell's status. The shell
  // is made to print the program's status instead. The carriage return is the Enter key.
  shell.type(std::string(KEYLINE_VERIFY) + "; echo STATUS=$?\r");
  ASSERT_TRUE(shell.wait_until([&] {
    return shell.text_at(49, 1, "ESCAPE=END/EXIT") && shell.cursor() == std::pair{6, 60};
  })) << shell.screen_dump();
  shell.type("1234");
  ASSERT_TRUE(shell.wait_for_text(6, 60, "1234"));
  shell.press(Key::escape);
  // The program's status line scrolls the screen up by one; the prompt comes after it.
  ASSERT_TRUE(shell.wait_until([&] { return shell.line_text(49) == "STATUS=0" && shell.line_text(50) == "$"; }))
      << shell.screen_dump();
  shell.settle(100ms);
  for (int line = 1; line <= 48; ++line) {
    EXPECT_EQ(shell.line_text(line), "") << "line " << line;
    EXPECT_EQ(shell.cell(line, 1).background, blue) << "line " << line;
    EXPECT_EQ(shell.cell(line, 104).background, blue) << "line " << line;
  }
  EXPECT_EQ(shell.cell(50, 1).background, -1);
  // The prompt is a dollar sign and a space, so the cursor stands in column 3.
  EXPECT_EQ(shell.cursor(), (std::pair{50, 3}));
  shell.type("exit\r");
  EXPECT_TRUE(shell.wait_for_exit().has_value());
}

// A stop and a return to the foreground, under a shell with job control.
TEST(StopAndContinue, TheScreenComesBackWhole) {
  harness::Options options = program_options();
  options.extra_environment = {"PS1=$ ", "HISTFILE=/dev/null"};
  harness::Terminal shell({"bash", "--norc", "--noprofile", "-i"}, options);
  ASSERT_TRUE(shell.wait_for_text(1, 1, "$"));
  // Bash writes its prompt and job notices to standard error. With that discarded they cannot
  // disturb the picture, but there is no prompt to wait for either, so the waits below go by the
  // alternate screen.
  shell.type(std::string("exec 2>/dev/null; ") + KEYLINE_VERIFY + "\r");
  ASSERT_TRUE(shell.wait_until([&] { return shell.cursor() == std::pair{6, 60}; })) << shell.screen_dump();
  shell.type("1234");
  ASSERT_TRUE(shell.wait_for_text(6, 60, "1234"));
  shell.send_bytes("\x1a");  // Ctrl-Z
  // Leaving the alternate screen shows that the program gave the terminal back on the stop.
  ASSERT_TRUE(shell.wait_until([&] { return !shell.alternate_screen(); })) << shell.screen_dump();
  // No prompt tells when the shell has taken the terminal back, so a quiet spell stands in for it
  // before fg is typed.
  shell.settle(100ms);
  shell.type("fg\r");
  // The digits must return along with the screen: they were typed before the stop and nobody types
  // them again.
  ASSERT_TRUE(shell.wait_until([&] {
    return shell.alternate_screen() && shell.text_at(49, 1, "ESCAPE=END/EXIT") && shell.text_at(6, 60, "1234");
  })) << shell.screen_dump();
  shell.settle(100ms);
  EXPECT_TRUE(shell.text_at(1, 1, "DORVANTISMELOKRA"));
  EXPECT_TRUE(shell.text_at(50, 1, "MESSAGE BOARD:"));
  EXPECT_EQ(shell.cell(30, 30).background, blue);
  // Column 60 plus the four digits typed before the stop.
  EXPECT_EQ(shell.cursor(), (std::pair{6, 64}));
  // The field must go on from where it was, giving 12345, which also shows that keys are taken
  // again after the return.
  shell.type("5");
  EXPECT_TRUE(shell.wait_for_text(6, 60, "12345"));
  shell.press(Key::escape);
  // The shell must have the terminal before exit is typed, or the program would take the keys.
  ASSERT_TRUE(shell.wait_until([&] { return !shell.alternate_screen(); }));
  shell.type("exit\r");
  EXPECT_TRUE(shell.wait_for_exit().has_value());
}

TEST(RunTimeError, RestoresTheTerminalBeforeItsMessage) {
  const termios found = modes_of_a_new_terminal();
  harness::Options options = program_options();
  // Kept apart from the screen so that the message can be compared exactly, line end included.
  options.capture_stderr = true;
  harness::Terminal terminal({RUN_TIME_ERROR_PROBE}, options);
  const std::optional<int> status = terminal.wait_for_exit();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 70);
  EXPECT_EQ(terminal.stderr_text(), "run-time error 153: subscript out of range\n");
  EXPECT_TRUE(same_modes(found, terminal.modes()));
  EXPECT_FALSE(terminal.alternate_screen());
}

struct Crash {
  // Used twice: as the probe's argument, which selects the crash, and as the test's name.
  const char* way;
  int signal_number;
};
void PrintTo(const Crash& crash, std::ostream* out) { *out << crash.way; }

class CrashInProgramMode : public testing::TestWithParam<Crash> {};

// The terminal is given back before the program dies, and it dies by the same signal.
TEST_P(CrashInProgramMode, GivesTheTerminalBackAndDiesByItsSignal) {
  const Crash& crash = GetParam();
  const termios found = modes_of_a_new_terminal();
  harness::Options options = program_options();
  options.no_core_dump = true;  // a core file of each probe would litter the build tree
  harness::Terminal terminal({CRASH_PROBE, crash.way}, options);
  // The probe crashes on Enter, so the key has to wait until its picture, its cursor and the
  // alternate screen are all in place.
  ASSERT_TRUE(terminal.wait_until([&] {
    return terminal.text_at(2, 2, "CRASH") && terminal.cursor() == std::pair{3, 2} && terminal.alternate_screen();
  })) << terminal.screen_dump();
  // If the probe had not changed the modes, the comparison after the crash would hold without
  // anything having been restored.
  ASSERT_FALSE(same_modes(found, terminal.modes())) << "the probe is not in program mode";
  terminal.press(Key::enter);
  const std::optional<int> status = terminal.wait_for_exit();
  ASSERT_TRUE(status.has_value()) << terminal.screen_dump();
  // For segv and stack, both SIGSEGV (11), this is 139.
  EXPECT_EQ(*status, 128 + crash.signal_number);
  EXPECT_EQ(terminal.ending_signal(), crash.signal_number);
  EXPECT_TRUE(same_modes(found, terminal.modes()));
  EXPECT_FALSE(terminal.alternate_screen());
  EXPECT_TRUE(terminal.cursor_visible());
}

INSTANTIATE_TEST_SUITE_P(Probe, CrashInProgramMode,
                         testing::Values(Crash{"segv", SIGSEGV}, Crash{"stack", SIGSEGV}, Crash{"bus", SIGBUS},
                                         Crash{"fpe", SIGFPE}, Crash{"ill", SIGILL}, Crash{"abort", SIGABRT}),
                         [](const testing::TestParamInfo<Crash>& case_info) {
                           return std::string(case_info.param.way);
                         });

// Where the terminal has no alternate screen, a crash leaves it cleared as well.
TEST(CrashWithoutAlternateScreen, LeavesNothingToRead) {
  // A failed ASSERT leaves the whole test, so a failure on linux means that vt100 is not tried in
  // that run.
  for (const char* type : {"linux", "vt100"}) {
    harness::Options options = program_options();
    options.term = type;
    options.no_core_dump = true;
    harness::Terminal terminal({CRASH_PROBE, "segv"}, options);
    ASSERT_TRUE(terminal.wait_until([&] {
      return terminal.text_at(2, 2, "CRASH") && terminal.cursor() == std::pair{3, 2};
    })) << type
        << "\n"
        << terminal.screen_dump();
    terminal.press(Key::enter);
    ASSERT_TRUE(terminal.wait_for_exit().has_value()) << type;
    EXPECT_EQ(terminal.ending_signal(), SIGSEGV) << type;
    bool cleared = true;
    for (int line = 1; line <= 50; ++line) cleared = cleared && terminal.line_text(line).empty();
    EXPECT_TRUE(cleared) << type << ": the last picture is left to read:\n" << terminal.screen_dump();
  }
}

struct Unusable {
  const char* name;
  harness::Options options;
  // Without the program's name in front and the line end, which the test adds.
  std::string message;
};
void PrintTo(const Unusable& u, std::ostream* out) { *out << u.name; }

// The change is applied last, on top of the usual options and the captured standard error, so it
// can override either.
harness::Options with(const std::function<void(harness::Options&)>& change) {
  harness::Options options = program_options();
  options.capture_stderr = true;
  change(options);
  return options;
}

class NotAUsableTerminal : public testing::TestWithParam<Unusable> {};

TEST_P(NotAUsableTerminal, SaysWhatItNeedsAndEndsAtOnce) {
  const Unusable& u = GetParam();
  harness::Terminal terminal({KEYLINE_VERIFY}, u.options);
  // A short limit, because a program that waited for a key here would otherwise hold up the test.
  const std::optional<int> status = terminal.wait_for_exit(3s);
  ASSERT_TRUE(status.has_value()) << "the program waits instead of ending";
  EXPECT_EQ(*status, 2);
  EXPECT_EQ(terminal.stderr_text(), "keyline-verify: " + u.message + "\n");
  // Output is looked for both on the terminal and in the captured standard output, since one of
  // the cases gives the program an output that is not the terminal.
  EXPECT_EQ(terminal.line_text(1), "") << "nothing is drawn";
  EXPECT_EQ(terminal.stdout_text(), "");
  EXPECT_FALSE(terminal.alternate_screen());
}

INSTANTIATE_TEST_SUITE_P(
    Program, NotAUsableTerminal,
    testing::Values(Unusable{"input_not_a_terminal", with([](harness::Options& o) { o.stdin_not_terminal = true; }),
                             "standard input and output must be a terminal"},
                    Unusable{"output_not_a_terminal", with([](harness::Options& o) { o.stdout_not_terminal = true; }),
                             "standard input and output must be a terminal"},
                    Unusable{"term_unset", with([](harness::Options& o) { o.term = ""; }),
                             "TERM must name a terminal type that terminfo knows"},
                    Unusable{"term_unknown", with([](harness::Options& o) { o.term = "no-such-terminal"; }),
                             "TERM must name a terminal type that terminfo knows"},
                    Unusable{"term_dumb", with([](harness::Options& o) { o.term = "dumb"; }),
                             "the terminal type in TERM must be able to position the cursor"}),
    [](const testing::TestParamInfo<Unusable>& case_info) { return std::string(case_info.param.name); });

TEST(TerminalWithoutColours, StillShowsEveryTextInItsPlace) {
  harness::Options options = program_options();
  options.term = "xterm-mono";
  harness::Terminal terminal({KEYLINE_VERIFY}, options);
  // Waits for the bottom line, then for quiet, before the single texts are compared.
  ASSERT_TRUE(terminal.wait_for_text(50, 1, "MESSAGE BOARD:")) << terminal.screen_dump();
  terminal.settle(50ms);
  EXPECT_TRUE(terminal.text_at(49, 1, "ESCAPE=END/EXIT   UP/DOWN ARROW=MOVE BETWEEN FIELDS"));
  EXPECT_TRUE(terminal.text_at(1, 1, "DORVANTISMELOKRA"));
  EXPECT_TRUE(terminal.text_at(3, 26, "TRADITIONAL ZEB KEYLINE VERIFICATION"));
  EXPECT_TRUE(terminal.text_at(12, 20, "ENTER COMPLETE MOD 10 REVERSE KEYLINE : "));
  EXPECT_TRUE(terminal.text_at(22, 20, "      MOD 21 KEYLINE LENGTH                : 00"));
  EXPECT_TRUE(terminal.text_at(50, 1, "MESSAGE BOARD:"));
  terminal.press(Key::enter);
  ASSERT_TRUE(terminal.wait_for_text(15, 85, "NO KEYLINE ENTERED"));
  EXPECT_TRUE(terminal.wait_for_text(50, 15, "NO KEYLINE ENTERED"));
  // The second Enter ends the pause. The cursor back in the first field shows that entry has begun
  // again, so Escape is then pressed during entry.
  terminal.press(Key::enter);
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.cursor() == std::pair{6, 60}; }));
  terminal.press(Key::escape);
  EXPECT_EQ(terminal.wait_for_exit(), 0);
}

}  // namespace
}  // namespace screen_test
