#pragma once
// Runs keyline-check as a child process on files in a scratch folder and gathers what it
// wrote and its exit status.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace batch_test {

struct ToolRun {
  int status;  // exit status, or -1 if it did not exit normally
  std::string out;
  std::string err;
  long peak_kib = 0;  // its largest resident set (run only)
};

class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  // Writes the bytes to a file in the scratch folder and gives its path.
  std::string file(const std::string& name, const std::string& bytes) const;
  const std::string& folder() const { return folder_; }

  // Runs the tool with the arguments and the bytes on standard input, with the variables
  // ("NAME=value") added to its environment.
  ToolRun run(const std::vector<std::string>& arguments, const std::string& input = "",
              const std::vector<std::string>& environment = {}) const;
  // Runs a shell command with the tool's path in $TOOL and the scratch folder in $SCRATCH.
  ToolRun shell(const std::string& command) const;

 private:
  std::string folder_;
};

// Whether two reports are the same; when not, where they part, without printing the
// megabytes of both as a comparison of the whole strings would.
testing::AssertionResult same_report(const std::string& got, const std::string& expected);

// How often `part` stands in the text.
std::size_t count_of(const std::string& text, const std::string& part);

// The lines of a text, without their newlines.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace batch_test
