// Every way through keyline-check gives the same bytes: a regular file read range by
// range by the workers, a pipe handed to the ring once it proves large, the main thread
// alone, any count of threads, and every path of the batch kernel.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tool_run.h"

namespace {
using batch_test::lines_of;
using batch_test::same_report;
using batch_test::Scratch;

// Keylines that pass, fail, are refused, and data parts, in a seeded order, with now and
// then a line longer than a range's margin.
std::string mixed_lines(std::size_t bytes) {
  const std::string lines[] = {"79927398714",
                               "79927398713",
                               "12345674",
                               "12345675",
                               "ABC0",
                               "ABC12S",
                               "",
                               "   ",
                               "12\r",
                               "1\0"
                               "2",
                               "1234567890123456789",
                               "caf\xc3\xa9",
                               "\xff\xfe",
                               "7992739871",
                               "1234567 ",
                               "12345674   ",
                               "A/B/C"};
  std::string text;
  std::uint32_t state = 2024;
  while (text.size() < bytes) {
    state = state * 1103515245U + 12345U;
    const std::uint32_t pick = (state >> 8) % 20000;
    text += pick < 2 ? std::string(70000 + pick * 10000, '7') : lines[pick % std::size(lines)];
    text += '\n';
  }
  return text;
}

// What the tool wrote to standard error, without the library's note that the processor
// cannot take a path named in KEYLINE_BATCH_PATH.
std::string without_path_note(const std::string& err) {
  std::string kept;
  for (const std::string& line : lines_of(err))
    if (line.rfind("keyline: KEYLINE_BATCH_PATH: ", 0) != 0) kept += line + "\n";
  return kept;
}

TEST(KeylineCheckPaths, EveryThreadCountSourceAndKernelPathGivesTheSameBytes) {
  Scratch scratch;
  scratch.file("mixed", mixed_lines(std::size_t{3} << 20));
  const std::string modes[] = {"-s mod21",    "-s mod10-reverse --format json", "-q -s mod10", "-q --strict -s mod10",
                               "-c -s mod10", "-c -s mod21 --format json"};
  const std::string ways[] = {
      "-j 2 - < \"$SCRATCH/mixed\"", "-j 3 - < \"$SCRATCH/mixed\"", "-j 16 - < \"$SCRATCH/mixed\"",
      "-j 4 < \"$SCRATCH/mixed\"",   "-j 1 - < \"$SCRATCH/mixed\"",
  };
  const std::string pipes[] = {"-j 1", "-j 2", "-j 5"};
  const std::string kernel_paths[] = {"scalar", "sse4.2", "avx2", "avx512", "avx512vbmi"};
  for (const std::string& mode : modes) {
    SCOPED_TRACE(mode);
    const auto status = [](const std::string& command) { return command + "; echo \"status $?\" >&2"; };
    const auto reference = scratch.shell(status("cat \"$SCRATCH/mixed\" | \"$TOOL\" -j 1 " + mode));
    ASSERT_GT(lines_of(reference.out).size(), 100000U);
    std::vector<std::string> commands;
    for (const std::string& way : ways) commands.push_back("\"$TOOL\" " + mode + " " + way);
    for (const std::string& threads : pipes)
      commands.push_back("cat \"$SCRATCH/mixed\" | \"$TOOL\" " + threads + " " + mode);
    for (const std::string& path : kernel_paths)
      commands.push_back("KEYLINE_BATCH_PATH=" + path + " \"$TOOL\" -j 3 " + mode + " - < \"$SCRATCH/mixed\"");
    for (const std::string& command : commands) {
      SCOPED_TRACE(command);
      const auto run = scratch.shell(status(command));
      EXPECT_TRUE(same_report(run.out, reference.out));
      EXPECT_EQ(without_path_note(run.err), reference.err);
    }
  }
}

// A value of KEYLINE_BATCH_PATH that names no path, or a path the processor cannot take,
// is named once on standard error, however many threads check, and the best path is
// taken: the report is the same.
TEST(KeylineCheckPaths, AnUnknownKernelPathIsNamedOnceAndTheBestTaken) {
  Scratch scratch;
  scratch.file("mixed", mixed_lines(std::size_t{3} << 20));
  const auto reference = scratch.shell("\"$TOOL\" -s mod21 \"$SCRATCH/mixed\"");
  const struct {
    std::string value;
    std::string note;
  } cases[] = {
      {"avx1024", "no such path of the batch kernel on this processor: avx1024 (the "},
      {"AVX2", "no such path of the batch kernel on this processor: AVX2 (the "},
      {"\"$(printf 'avx\\033[2J')\"", "no such path of the batch kernel on this processor: avx\\x1b[2J (the "},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.value);
    const auto run =
        scratch.shell("KEYLINE_BATCH_PATH=" + each.value + " \"$TOOL\" -j 4 -s mod21 --debug \"$SCRATCH/mixed\"");
    EXPECT_EQ(run.status, reference.status);
    EXPECT_TRUE(same_report(run.out, reference.out));
    EXPECT_EQ(batch_test::count_of(run.err, "KEYLINE_BATCH_PATH"), 1U) << run.err;
    EXPECT_NE(run.err.find(each.note), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\033'), std::string::npos);
  }
}

}  // namespace
