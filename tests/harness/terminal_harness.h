// Runs a real program on a pseudo-terminal and reads its screen back through
// libvterm, so that a test can check what an operator sees, cell by cell.
//
// Every wait has a deadline; the screen is updated only while the harness
// waits (wait_until, wait_for_text, settle, wait_for_exit), never behind the
// test's back, so what a test reads between two waits is stable.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace harness {

using namespace std::chrono_literals;

// Colour value of a cell that libvterm holds as direct RGB rather than an index.
inline constexpr int direct_colour = -2;

struct Cell {
  std::string character = " ";  // UTF-8; " " when blank, "" for the right half of a wide character
  int foreground = -1;          // colour index 0..255, -1 for the terminal's default, direct_colour for RGB
  int background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;
  bool operator==(const Cell&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Cell& cell);

struct Options {
  int lines = 50;
  int columns = 104;
  std::string term = "xterm-256color";           // empty removes TERM from the environment
  std::string locale = "C.UTF-8";                // LC_ALL for the program; empty leaves the inherited locale
  std::vector<std::string> extra_environment{};  // "NAME=value", applied last
  // Names removed; LINES and COLUMNS always are, unless extra_environment sets them.
  std::vector<std::string> unset_environment{};
  // Run before the program, e.g. {"env", "-i"}. A wrapper that forks (the
  // faketime command does) owns pid() and the exit status; prefer fake_time.
  std::vector<std::string> prefix{};
  // "YYYY-MM-DD HH:MM:SS" local time the program's clock starts at and runs
  // on from, through libfaketime preloaded into the program itself, which
  // keeps pid() and the exit status the program's own. Each process the
  // program starts begins at that time afresh.
  std::string fake_time{};
  bool stdin_not_terminal = false;   // standard input from /dev/null
  bool stdout_not_terminal = false;  // standard output to a pipe, read by stdout_text()
  bool capture_stderr = false;       // standard error to a pipe, read by stderr_text()
  // The size the pty reports, when it is to differ from the emulated screen's `lines` x
  // `columns`: a window too large to emulate (up to 65535x65535), or none at all (0x0).
  std::optional<std::pair<int, int>> reported_size{};  // lines, columns
  bool no_core_dump = false;                           // the program's core file size limit set to 0
};

// The keys in groups, as a keyboard has them.
// clang-format off
enum class Key {
  enter, escape, tab, back_tab, backspace,
  up, down, left, right,
  insert, del, home, end, page_up, page_down,
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
};
// clang-format on

class Terminal {
 public:
  // Starts `command` (searched on PATH) on a new pseudo-terminal of the given size.
  // A command that cannot be started exits with status 127 after saying why.
  explicit Terminal(std::vector<std::string> command, Options options = {});
  // Ends the program's process group if the program is still running: SIGTERM, up to
  // 2 s for the program to exit, then SIGKILL for whatever of the group is left. Behind a
  // prefix, what the wrapper started is ended so first, and the wrapper after it.
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Keys go through libvterm so they follow the modes the program set
  // (application cursor keys after "\033[?1h", as ncurses' keypad() asks).
  void press(Key key);
  // UTF-8, each character as a keyboard types it; "\n" is a line feed, Enter is press(Key::enter).
  void type(std::string_view text);
  void send_bytes(std::string_view raw);  // straight to the pty, no translation

  bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds deadline = 5s);
  // Lines and columns count from 1, as an operator reads the screen.
  bool wait_for_text(int line, int column, std::string_view text, std::chrono::milliseconds deadline = 5s);
  // Reads output until none has arrived for `quiet`; false if output kept coming until `deadline`.
  bool settle(std::chrono::milliseconds quiet = 100ms, std::chrono::milliseconds deadline = 5s);

  std::string text(int line, int column, int width) const;          // the characters of `width` cells
  bool text_at(int line, int column, std::string_view text) const;  // the cells from there spell `text`
  std::string line_text(int line) const;                            // the whole line without trailing blanks
  Cell cell(int line, int column) const;                            // out of the screen: character ""
  std::pair<int, int> cursor() const;                               // line, column
  bool cursor_visible() const;
  bool alternate_screen() const;
  std::string screen_dump() const;  // numbered lines, for failure messages

  // Exit status, or 128 + signal number; reads all output until the pty closes.
  std::optional<int> wait_for_exit(std::chrono::milliseconds deadline = 5s);
  // The signal that ended the program, 0 while it runs or when it exited by itself
  // (which an exit status of 128 + n alone does not tell apart).
  int ending_signal() const { return ending_signal_; }
  bool running();
  void send_signal(int signal_number);  // to the program's process group
  pid_t pid() const { return pid_; }

  std::size_t bytes_received() const { return bytes_received_; }  // from the pty since start or reset
  void reset_byte_count() { bytes_received_ = 0; }
  // From now on the bytes from the pty are also kept as they came, for what reached the
  // terminal rather than what it shows.
  void record_output() {
    recording_ = true;
    recorded_output_.clear();
  }
  const std::string& recorded_output() const { return recorded_output_; }
  std::string stdout_text() const { return stdout_text_; }
  std::string stderr_text() const { return stderr_text_; }

  void resize(int lines, int columns);  // the kernel sends the program SIGWINCH
  // Only the size the pty reports changes (the program is sent SIGWINCH); the emulated
  // screen keeps its size, for a size too large to emulate.
  void report_size(int lines, int columns);
  termios modes() const;  // the pty's modes, as the program left them

 private:
  bool pump(std::chrono::milliseconds timeout);  // true if output arrived
  void read_terminal();
  void write_pending();
  void reap(int options);
  void ask_to_end(const std::vector<pid_t>& processes);
  void await_exit(std::chrono::milliseconds deadline);
  void drop_output();
  bool finished() const;
  friend struct VtermCallbacks;

  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int master_ = -1;
  int stdout_pipe_ = -1;
  int stderr_pipe_ = -1;
  int pidfd_ = -1;
  pid_t pid_ = -1;
  bool wrapped_ = false;  // started through Options::prefix
  std::optional<int> status_;
  int ending_signal_ = 0;
  bool terminal_closed_ = false;
  bool cursor_visible_ = true;
  bool alternate_screen_ = false;
  std::string pending_input_;
  std::string stdout_text_;
  std::string stderr_text_;
  std::size_t bytes_received_ = 0;
  bool recording_ = false;
  std::string recorded_output_;
};

}  // namespace harness
