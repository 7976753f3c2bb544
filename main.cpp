// keyline-verify: the keyline verification screen.
#include <optional>

#include "screen/command_line.h"
#include "screen/screen_loop.h"

int main(int argc, char** argv) {
  // --help, --version and usage errors are answered before anything touches the terminal.
  if (const std::optional<int> status = screen::answer_command_line(argc, argv)) return *status;
  return screen::run_verification_screen();
}
