/*
 * Runs a program as a child process and collects its output through files in a scratch folder
 * created and removed with the Scratch object. Arguments, environment and input are prepared
 * first, then one shared routine spawns the child, waits for it and reads both output files back.
 * Runs on one Scratch share its fixed input and output file names, so they must not overlap. The
 * remaining helpers compare, count and split the text gathered.
 */
#include "tool_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

extern char** environ;

namespace batch_test {
namespace {

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a program with standard input from `input`, its output gathered in the folder.
ToolRun run_child(char* const* argv, char* const* envp, const std::string& input, const std::string& folder) {
  const std::string out = folder + "/.stdout";
  const std::string err = folder + "/.stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t child = 0;
  // The -1 stays when the spawn fails or a signal ends the child, since only a normal exit
  // replaces it.
  ToolRun result{-1, {}, {}};
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv, envp) == 0) {
    int wait_status = 0;
    struct rusage usage {};
    ::wait4(child, &wait_status, 0, &usage);
    if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
    result.peak_kib = usage.ru_maxrss;
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = read_all(out);
  result.err = read_all(err);
  return result;
}

}  // namespace

Scratch::Scratch() {
  std::string pattern = (std::filesystem::temp_directory_path() / "keyline-check-test-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so the string holds the real folder name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  folder_ = pattern;
}

Scratch::~Scratch() {
  // With an error code passed in, a failed removal is reported there and not thrown from the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::string Scratch::file(const std::string& name, const std::string& bytes) const {
  const std::string path = folder_ + "/" + name;
  // The temporary stream closes at the end of this statement, so the bytes are written out before
  // a child opens the path.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

ToolRun Scratch::run(const std::vector<std::string>& arguments, const std::string& input,
                     const std::vector<std::string>& environment) const {
  const std::string in = file(".stdin", input);

  std::vector<std::string> argv_strings{KEYLINE_CHECK_PATH};
  argv_strings.insert(argv_strings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // Pointers are taken only once argv_strings is complete, because growing it could move the
  // strings and leave them dangling.
  for (std::string& argument : argv_strings) argv.push_back(argument.data());
  argv.push_back(nullptr);

  std::vector<std::string> environment_strings(environment);
  // Inherited variables follow the caller's, so a lookup that stops at the first match finds the
  // caller's value for a repeated name.
  for (char** variable = environ; *variable != nullptr; ++variable) environment_strings.emplace_back(*variable);
  std::vector<char*> envp;
  for (std::string& variable : environment_strings) envp.push_back(variable.data());
  envp.push_back(nullptr);

  return run_child(argv.data(), envp.data(), in, folder_);
}

ToolRun Scratch::shell(const std::string& command) const {
  std::string script = "TOOL='" KEYLINE_CHECK_PATH "' SCRATCH='" + folder_ + "'; " + command;
  std::string shell_path = "/bin/sh";
  std::string dash_c = "-c";
  char* argv[] = {shell_path.data(), dash_c.data(), script.data(), nullptr};
  return run_child(argv, environ, "/dev/null", folder_);
}

testing::AssertionResult same_report(const std::string& got, const std::string& expected) {
  if (got == expected) return testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  // With "ab\ncd" against "ab\ncx", at is 4, the newline is found at 2 and the line starts at 3.
  // With no newline before, npos + 1 wraps to 0.
  const std::size_t line_start = at == 0 ? 0 : got.rfind('\n', at - 1) + 1;
  const auto line_at = [line_start](const std::string& text) {
    return text.substr(line_start, text.find('\n', line_start) - line_start);
  };
  return testing::AssertionFailure() << "reports of " << got.size() << " and " << expected.size()
                                     << " bytes part at byte " << at << ": \"" << line_at(got) << "\" against \""
                                     << line_at(expected) << '"';
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // Stepping by one character counts overlapping matches: "aa" stands twice in "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

}  // namespace batch_test
