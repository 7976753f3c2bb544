// A program whose behaviour on a terminal is known exactly, for testing the
// harness itself against something other than the harness's own idea of it.
//
//   terminal_probe report             what it was started with, one "name value" line each
//   terminal_probe keys [application] raw mode; prints "ready", then the bytes of each
//                                     '!'-terminated group in hex; an empty group ends it
//   terminal_probe sizes              the window size at start and after each SIGWINCH; 'q' ends it
//   terminal_probe ending FILE        prints "ready" and waits; each SIGTERM, SIGHUP or SIGINT adds
//                                     its number as a line of FILE, and SIGTERM then exits 0
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

namespace {

volatile std::sig_atomic_t window_changed = 0;

void note_window_change(int) { window_changed = 1; }

int ending_file = -1;
volatile std::sig_atomic_t asked_to_end = 0;

// Appends the number of each signal that arrives, so that the order they came in is kept.
void note_ending_signal(int signal_number) {
  char text[8] = {};
  int length = 0;
  if (signal_number >= 10) text[length++] = static_cast<char>('0' + signal_number / 10);
  text[length++] = static_cast<char>('0' + signal_number % 10);
  text[length++] = '\n';
  if (write(ending_file, text, static_cast<std::size_t>(length)) < 0) _exit(1);
  if (signal_number == SIGTERM) asked_to_end = 1;
}

void say(std::string_view text) {
  while (!text.empty()) {
    const ssize_t count = write(STDOUT_FILENO, text.data(), text.size());
    if (count <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(count));
  }
}

std::string size_line() {
  winsize size{};
  const int terminal = open("/dev/tty", O_RDONLY | O_CLOEXEC);
  const bool known = terminal >= 0 && ioctl(terminal, TIOCGWINSZ, &size) == 0;
  if (terminal >= 0) close(terminal);
  if (!known) return "size unknown";
  return "size " + std::to_string(size.ws_row) + "x" + std::to_string(size.ws_col);
}

std::string environment_line(const char* name) {
  const char* value = std::getenv(name);
  return std::string(name) + " " + (value == nullptr ? "(unset)" : value);
}

int report() {
  const auto stream = [](const char* name, int descriptor) {
    return std::string(name) + (isatty(descriptor) ? " terminal" : " not a terminal");
  };
  const std::time_t now = std::time(nullptr);
  char date[32] = {};
  char time[32] = {};
  std::strftime(date, sizeof date, "date %Y-%m-%d", std::localtime(&now));
  std::strftime(time, sizeof time, "time %H:%M:%S", std::localtime(&now));
  const std::string lines[] = {
      stream("stdin", STDIN_FILENO),
      stream("stdout", STDOUT_FILENO),
      stream("stderr", STDERR_FILENO),
      size_line(),
      environment_line("TERM"),
      environment_line("LINES"),
      environment_line("COLUMNS"),
      environment_line("LC_ALL"),
      environment_line("KEYLINE_PROBE"),
      date,
      time,
  };
  const std::string_view end_of_line = isatty(STDOUT_FILENO) ? "\r\n" : "\n";
  for (const std::string& line : lines) {
    say(line);
    say(end_of_line);
  }
  const std::string_view complaint = "probe: standard error\n";
  if (write(STDERR_FILENO, complaint.data(), complaint.size()) < 0) return 1;
  return 0;
}

int keys(bool application) {
  termios saved{};
  tcgetattr(STDIN_FILENO, &saved);
  termios raw = saved;
  cfmakeraw(&raw);
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  if (application) say("\033[?1h");
  say("ready\r\n");
  std::string group;
  char byte = 0;
  while (read(STDIN_FILENO, &byte, 1) == 1) {
    if (byte != '!') {
      char hex[4] = {};
      std::snprintf(hex, sizeof hex, group.empty() ? "%02x" : " %02x", static_cast<unsigned char>(byte));
      group += hex;
      continue;
    }
    if (group.empty()) break;
    say(group + "\r\n");
    group.clear();
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return 0;
}

int sizes() {
  sigset_t window_signal;
  sigemptyset(&window_signal);
  sigaddset(&window_signal, SIGWINCH);
  sigset_t usual;
  sigprocmask(SIG_BLOCK, &window_signal, &usual);
  struct sigaction action {};
  action.sa_handler = note_window_change;
  sigaction(SIGWINCH, &action, nullptr);
  say(size_line() + "\r\n");
  for (;;) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    // SIGWINCH is let in only while waiting, so none slips by unseen.
    const int ready = ppoll(&input, 1, nullptr, &usual);
    if (window_changed != 0) {
      window_changed = 0;
      say(size_line() + "\r\n");
    }
    char byte = 0;
    if (ready > 0 && (read(STDIN_FILENO, &byte, 1) != 1 || byte == 'q')) return 0;
  }
}

int ending(const char* file) {
  ending_file = open(file, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
  if (ending_file < 0) return 1;
  sigset_t ending_signals;
  sigemptyset(&ending_signals);
  struct sigaction action {};
  action.sa_handler = note_ending_signal;
  for (const int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
    sigaddset(&ending_signals, signal_number);
    sigaction(signal_number, &action, nullptr);
  }
  sigset_t usual;
  sigprocmask(SIG_BLOCK, &ending_signals, &usual);
  say("ready\r\n");
  // The signals are let in only while waiting, so none slips by between the check and the wait.
  while (asked_to_end == 0) sigsuspend(&usual);
  return 0;  // an ordinary exit, which runs the exit-time clean-up of what the program loaded
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "report") return report();
  if (mode == "keys") return keys(argc > 2 && std::string_view(argv[2]) == "application");
  if (mode == "sizes") return sizes();
  if (mode == "ending" && argc > 2) return ending(argv[2]);
  std::fputs("usage: terminal_probe report | keys [application] | sizes | ending FILE\n", stderr);
  return 2;
}
