// Blank lines: no keylines, as an empty line at the end of a file is none. Without
// --strict they get no report and no message, are counted apart in the summary and fail
// nothing; with --strict each fails with its report. Both whichever way the lines are
// checked.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyline/keyline.h"
#include "tool_run.h"

namespace {
using batch_test::count_of;
using batch_test::same_report;
using batch_test::Scratch;

std::string json_summary(int lines, int blank_lines, int passed, int computed, int blank, int exit_status) {
  return "{\"type\":\"summary\",\"lines\":" + std::to_string(lines) +
         ",\"blank_lines\":" + std::to_string(blank_lines) + ",\"counts\":{\"passed\":" + std::to_string(passed) +
         ",\"computed\":" + std::to_string(computed) +
         ",\"invalid-check-digit\":0,\"invalid-characters\":0,\"too-long\":0,\"blank\":" + std::to_string(blank) +
         ",\"contains-nul\":0},\"exit_status\":" + std::to_string(exit_status) + "}\n";
}

TEST(KeylineCheckBlankLines, AreCountedApartAndFailOnlyWithStrict) {
  Scratch scratch;
  const std::string record = "{\"type\":\"line\",\"file\":{\"text\":\"-\"},\"line\":";
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    int status;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      // A check in a script, of a file that ends in an empty line.
      {{"--status"}, "12345674\n\n", 0, "", ""},
      {{"-q"}, "12345674\n \t\n", 0, "", ""},
      {{}, "12345674\n\n", 0, "-:1: 12345674 4 passed\n", "keyline-check: 2 lines: 1 passed; 1 blank line\n"},
      // A CR LF line end is no character: the line before it is empty.
      {{},
       " \t \r\n12345675\n\n",
       1,
       "-:2: 12345675 4 invalid-check-digit\n",
       "keyline-check: 3 lines: 1 invalid-check-digit; 2 blank lines\n"},
      {{"-q"},
       "12345675\n\n",
       1,
       "-:1: 12345675 4 invalid-check-digit\n",
       "keyline-check: 2 lines: 1 invalid-check-digit; 1 blank line\n"},
      {{}, "\n\t\n", 0, "", "keyline-check: 2 lines: 2 blank lines\n"},
      {{"--format", "json"},
       "12345674\n\n",
       0,
       record + "1,\"keyline\":{\"text\":\"12345674\"},\"length\":8,\"check\":\"4\",\"outcome\":\"passed\"}\n" +
           json_summary(2, 1, 1, 0, 0, 0),
       "keyline-check: 2 lines: 1 passed; 1 blank line\n"},
      {{"-q", "--format", "json"}, "12345674\n\n", 0, "", ""},
      {{"--strict"},
       "12345674\n\n",
       1,
       "-:1: 12345674 4 passed\n-:2:  - blank\n",
       "keyline-check: 2 lines: 1 passed, 1 blank\n"},
      {{"--strict", "--status"}, "12345674\n\n", 1, "", ""},
      {{"--strict", "-q"}, "12345674\n\n", 1, "-:2:  - blank\n", "keyline-check: 2 lines: 1 passed, 1 blank\n"},
      {{"--strict", "--format", "json"},
       "\n",
       1,
       record + "1,\"keyline\":{\"text\":\"\"},\"length\":0,\"check\":null,\"outcome\":\"blank\"}\n" +
           json_summary(1, 0, 0, 0, 1, 1),
       "keyline-check: 1 line: 1 blank\n"},
      // --compute leaves the empty line on standard output, so that the numbers stay
      // aligned, and says nothing of it unless --strict.
      {{"-c"}, "1234567\n\n  \n", 0, "12345674\n\n\n", "keyline-check: 3 lines: 1 computed; 2 blank lines\n"},
      {{"-c", "--strict"},
       "1234567\n\n\t\n",
       1,
       "12345674\n\n\n",
       "keyline-check: -:2:  blank\nkeyline-check: -:3: \\x09 blank\nkeyline-check: 3 lines: 1 computed, 2 blank\n"},
      {{"-c", "--format", "json"},
       "1234567\n\n",
       0,
       record +
           "1,\"data\":{\"text\":\"1234567\"},\"keyline\":{\"text\":\"12345674\"},\"length\":7,\"check\":\"4\","
           "\"outcome\":\"computed\"}\n" +
           json_summary(2, 1, 0, 1, 0, 0),
       "keyline-check: 2 lines: 1 computed; 1 blank line\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"-s", "mod10"});
    std::string shown;
    for (const std::string& argument : arguments) shown += argument + " ";
    SCOPED_TRACE(shown);
    const auto run = scratch.run(arguments, c.input);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
}

// Many keylines with blank lines among them, and an empty line at the end: a file read in
// ranges by the workers or by the main thread, and a pipe, give the same, whether passing
// stretches are only counted (--quiet, --status), reported, or computed.
TEST(KeylineCheckBlankLines, EveryWayThroughPassesThemOver) {
  Scratch scratch;
  const std::string blanks[] = {"", "   ", "\t", "\r", " \t\r"};
  constexpr std::size_t keyline_lines = 400000;  // 4.8 MB: the workers take part
  constexpr std::size_t failing_line = 300001;
  std::string passing, failing, reports, computed;
  std::size_t blank_count = 0, number = 0;
  const std::string good = "79927398714", bad = "79927398713";
  const std::string computed_line = good + keyline::check_character(keyline::Scheme::mod10_standard, good).value();
  for (std::size_t i = 1; i <= keyline_lines; ++i) {
    if (i % 997 == 0) {
      const std::string& blank = blanks[blank_count++ % std::size(blanks)];
      passing += blank + "\n";
      failing += blank + "\n";
      computed += "\n";
      ++number;
    }
    ++number;
    passing += good + "\n";
    failing += (number == failing_line ? bad : good) + "\n";
    reports += "-:" + std::to_string(number) + ": " +
               (number == failing_line ? bad + " 4 invalid-check-digit" : good + " 4 passed") + "\n";
    computed += computed_line + "\n";
  }
  passing += "\n";
  failing += "\n";
  computed += "\n";
  ++blank_count;
  ++number;
  ASSERT_GT(blank_count, 400U);
  scratch.file("passing", passing);
  scratch.file("failing", failing);
  const std::string counts = "keyline-check: " + std::to_string(number) + " lines: ";
  const std::string blank_lines = "; " + std::to_string(blank_count) + " blank lines\n";

  struct Case {
    std::string options;
    std::string file;
    int status;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {"-q", "passing", 0, "", ""},
      {"--status", "passing", 0, "", ""},
      {"--status", "failing", 1, "", ""},
      {"-q", "failing", 1, "-:" + std::to_string(failing_line) + ": " + bad + " 4 invalid-check-digit\n",
       counts + std::to_string(keyline_lines - 1) + " passed, 1 invalid-check-digit" + blank_lines},
      {"", "failing", 1, reports,
       counts + std::to_string(keyline_lines - 1) + " passed, 1 invalid-check-digit" + blank_lines},
      {"-c", "passing", 0, computed, counts + std::to_string(keyline_lines) + " computed" + blank_lines},
  };
  // A regular file on standard input is read in ranges, a pipe in order; both by the main
  // thread alone or with the workers.
  const auto command = [](const std::string& threads, bool pipe, const std::string& options, const std::string& file) {
    const std::string tool = "\"$TOOL\" -s mod10 -j " + threads + " " + options;
    return pipe ? "cat \"$SCRATCH/" + file + "\" | " + tool : tool + " < \"$SCRATCH/" + file + "\"";
  };
  for (const Case& c : cases) {
    for (const std::string threads : {"1", "4"}) {
      for (const bool pipe : {false, true}) {
        SCOPED_TRACE(command(threads, pipe, c.options, c.file));
        const auto run = scratch.shell(command(threads, pipe, c.options, c.file));
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(same_report(run.out, c.out));
        EXPECT_EQ(run.err, c.err);
      }
    }
  }

  // With --strict every blank line is reported, on every way too.
  const auto reference = scratch.shell(command("1", true, "-q --strict", "passing"));
  EXPECT_EQ(reference.status, 1);
  EXPECT_EQ(count_of(reference.out, " - blank\n"), blank_count);
  EXPECT_EQ(reference.err,
            counts + std::to_string(keyline_lines) + " passed, " + std::to_string(blank_count) + " blank\n");
  for (const std::string threads : {"1", "4"}) {
    for (const bool pipe : {false, true}) {
      SCOPED_TRACE(command(threads, pipe, "-q --strict", "passing"));
      const auto run = scratch.shell(command(threads, pipe, "-q --strict", "passing"));
      EXPECT_EQ(run.status, 1);
      EXPECT_TRUE(same_report(run.out, reference.out));
      EXPECT_EQ(run.err, reference.err);
    }
  }
}

}  // namespace
