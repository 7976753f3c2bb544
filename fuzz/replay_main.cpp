// A main for a fuzz target where libFuzzer and the sanitizers cannot go (a static program
// on an emulated processor): it gives LLVMFuzzerTestOneInput each file named, and each
// file of each folder named, then --rounds=N inputs drawn from a fixed seed and shaped
// like keyline text (a first byte of any value, which the targets take as a setting, then
// lines of keyline characters with some spaces and stray bytes). A failed property aborts
// the target; the input it was given is then printed in hexadecimal. A target's
// LLVMFuzzerInitialize, where it has one, is called first, as libFuzzer calls it.
//   batch_fuzz_replay [--rounds=N] [FILE|FOLDER]...

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

// The input being run, for the abort handler.
std::string_view current_input;

// Writes the current input with write(2) alone, as a signal handler may.
void print_current_input(int signal_number) {
  static constexpr char heading[] = "\nreplay: the input that failed, in hexadecimal:\n";
  static constexpr char digits[] = "0123456789abcdef";
  [[maybe_unused]] ssize_t written = write(STDERR_FILENO, heading, sizeof heading - 1);
  char line[3 * 32 + 1];
  for (std::size_t start = 0; start < current_input.size(); start += 32) {
    std::size_t length = 0;
    for (std::size_t i = start; i < std::min(start + 32, current_input.size()); ++i) {
      const auto byte = static_cast<unsigned char>(current_input[i]);
      line[length++] = digits[byte >> 4];
      line[length++] = digits[byte & 15];
      line[length++] = ' ';
    }
    line[length - 1] = '\n';
    written = write(STDERR_FILENO, line, length);
  }
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void run(std::string_view input) {
  current_input = input;
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

bool run_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  if (in.is_open()) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in.is_open() || in.bad()) {
    std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
    return false;
  }
  run(bytes);
  return true;
}

std::string random_text(std::mt19937& random) {
  static constexpr std::string_view keyline_characters = "/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string text(1, static_cast<char>(random() % 4 == 0 ? 0 : random()));
  const std::size_t lines = random() % 200;
  for (std::size_t l = 0; l < lines; ++l) {
    // Mostly lines of keyline length, some longer than any keyline.
    const std::size_t length = random() % 8 == 0 ? random() % 40 : random() % 18;
    for (std::size_t c = 0; c < length; ++c) {
      const auto pick = random() % 100;
      text += pick < 85   ? keyline_characters[random() % keyline_characters.size()]
              : pick < 93 ? ' '
                          : static_cast<char>(random());
    }
    // Now and then a line runs into the next, or the text ends without a newline.
    if (random() % 30 != 0) text += '\n';
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGABRT, print_current_input);
  std::signal(SIGSEGV, print_current_input);
  if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
  unsigned long rounds = 0;
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    std::error_code error;
    if (argument.starts_with("--rounds=")) {
      const std::string_view number = argument.substr(9);
      const auto [end, failure] = std::from_chars(number.data(), number.data() + number.size(), rounds);
      if (failure != std::errc() || end != number.data() + number.size() || number.empty()) {
        std::fprintf(stderr, "replay: --rounds needs a number, not \"%s\"\n", argv[i] + 9);
        return 2;
      }
    } else if (std::filesystem::is_directory(argument, error)) {
      // A folder's files in the order of their names, so that every run is the same.
      const std::size_t first = files.size();
      for (const auto& entry : std::filesystem::directory_iterator(argument, error))
        if (entry.is_regular_file(error)) files.push_back(entry.path());
      if (error) {
        std::fprintf(stderr, "replay: cannot list %s\n", argv[i]);
        return 2;
      }
      std::sort(files.begin() + static_cast<std::ptrdiff_t>(first), files.end());
    } else {
      files.emplace_back(argument);
    }
  }
  for (const auto& file : files)
    if (!run_file(file)) return 2;
  std::mt19937 random(12345);
  for (unsigned long round = 0; round < rounds; ++round) run(random_text(random));
  std::printf("replay: %zu files and %lu random inputs without a fault\n", files.size(), rounds);
  return 0;
}
