/*
 * Runs a program on a pseudo-terminal and feeds its output to a libvterm screen that tests can
 * read cell by cell. The constructor forks the program; after that pump does the waiting and
 * reading, and wait_until, settle and wait_for_exit call it in a loop, so the screen changes only
 * during those calls. Keys travel the other way: libvterm encodes them into pending_input_, and
 * write_pending sends them. reap stores the exit status once, and from then on pid_ is not
 * signalled again. Lines and columns count from 1 here, from 0 in libvterm.
 */
#include "terminal_harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "child_environment.h"

#ifndef KEYLINE_LIBFAKETIME
#define KEYLINE_LIBFAKETIME ""
#endif

namespace harness {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A key in libvterm's terms. The modifier is there for back_tab, which libvterm knows as Tab with
// Shift.
struct KeyCode {
  Key key;
  VTermKey vterm_key;
  VTermModifier modifier;
};

// The macro adds to an enumerator and so yields an int, which C++ does not turn back into the enum
// by itself.
constexpr VTermKey function_key(int number) { return static_cast<VTermKey>(VTERM_KEY_FUNCTION(number)); }

// Keys are named, not spelled as bytes, because libvterm chooses the bytes by the mode the program
// has set, for instance for the arrow keys.
constexpr std::array key_codes{
    KeyCode{Key::enter, VTERM_KEY_ENTER, VTERM_MOD_NONE},
    KeyCode{Key::escape, VTERM_KEY_ESCAPE, VTERM_MOD_NONE},
    KeyCode{Key::tab, VTERM_KEY_TAB, VTERM_MOD_NONE},
    KeyCode{Key::back_tab, VTERM_KEY_TAB, VTERM_MOD_SHIFT},
    KeyCode{Key::backspace, VTERM_KEY_BACKSPACE, VTERM_MOD_NONE},
    KeyCode{Key::up, VTERM_KEY_UP, VTERM_MOD_NONE},
    KeyCode{Key::down, VTERM_KEY_DOWN, VTERM_MOD_NONE},
    KeyCode{Key::left, VTERM_KEY_LEFT, VTERM_MOD_NONE},
    KeyCode{Key::right, VTERM_KEY_RIGHT, VTERM_MOD_NONE},
    KeyCode{Key::insert, VTERM_KEY_INS, VTERM_MOD_NONE},
    KeyCode{Key::del, VTERM_KEY_DEL, VTERM_MOD_NONE},
    KeyCode{Key::home, VTERM_KEY_HOME, VTERM_MOD_NONE},
    KeyCode{Key::end, VTERM_KEY_END, VTERM_MOD_NONE},
    KeyCode{Key::page_up, VTERM_KEY_PAGEUP, VTERM_MOD_NONE},
    KeyCode{Key::page_down, VTERM_KEY_PAGEDOWN, VTERM_MOD_NONE},
    KeyCode{Key::f1, function_key(1), VTERM_MOD_NONE},
    KeyCode{Key::f2, function_key(2), VTERM_MOD_NONE},
    KeyCode{Key::f3, function_key(3), VTERM_MOD_NONE},
    KeyCode{Key::f4, function_key(4), VTERM_MOD_NONE},
    KeyCode{Key::f5, function_key(5), VTERM_MOD_NONE},
    KeyCode{Key::f6, function_key(6), VTERM_MOD_NONE},
    KeyCode{Key::f7, function_key(7), VTERM_MOD_NONE},
    KeyCode{Key::f8, function_key(8), VTERM_MOD_NONE},
    KeyCode{Key::f9, function_key(9), VTERM_MOD_NONE},
    KeyCode{Key::f10, function_key(10), VTERM_MOD_NONE},
    KeyCode{Key::f11, function_key(11), VTERM_MOD_NONE},
    KeyCode{Key::f12, function_key(12), VTERM_MOD_NONE},
};

constexpr std::uint32_t replacement_character = 0xFFFD;
// libvterm's mark for the cell covered by the right half of a wide character.
constexpr std::uint32_t wide_character_rest = 0xFFFFFFFF;

// Code points of UTF-8 text; a malformed sequence becomes U+FFFD.
std::vector<std::uint32_t> code_points(std::string_view text) {
  std::vector<std::uint32_t> points;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte's high bits give the length of the sequence. A stray continuation byte gets 0
    // and counts as malformed.
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x06 ? 2
                               : (lead >> 4) == 0x0E ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    bool valid = length != 0 && at + length <= text.size();
    // The mask keeps the lead byte's payload. For C3 A9 it is 0x7F >> 2 = 0x1F, leaving 3; the
    // second byte adds 0x29, so the point is 3 << 6 | 0x29 = 0xE9.
    std::uint32_t point = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t next = 1; valid && next < length; ++next) {
      const auto byte = static_cast<unsigned char>(text[at + next]);
      valid = (byte & 0xC0) == 0x80;
      point = (point << 6) | (byte & 0x3Fu);
    }
    points.push_back(valid ? point : replacement_character);
    // After a malformed sequence only one byte is skipped, so a good character behind it survives:
    // C3 41 gives U+FFFD and then 'A'.
    at += valid ? length : 1;
  }
  return points;
}

// The reverse of code_points. The caller, cell, keeps back 0 and the wide-character mark, which
// are not characters.
void append_utf8(std::string& text, std::uint32_t point) {
  const auto byte = [](std::uint32_t value) { return static_cast<char>(value); };
  if (point < 0x80) {
    text += byte(point);
  } else if (point < 0x800) {
    text += byte(0xC0 | (point >> 6));
    text += byte(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    // U+20AC becomes E2 82 AC: 0x20AC >> 12 is 2, the middle six bits are 2 and the last six are
    // 0x2C.
    text += byte(0xE0 | (point >> 12));
    text += byte(0x80 | ((point >> 6) & 0x3F));
    text += byte(0x80 | (point & 0x3F));
  } else {
    text += byte(0xF0 | (point >> 18));
    text += byte(0x80 | ((point >> 12) & 0x3F));
    text += byte(0x80 | ((point >> 6) & 0x3F));
    text += byte(0x80 | (point & 0x3F));
  }
}

int colour_index(const VTermColor& colour, bool is_default) {
  // Asked first, because a default colour also carries an ordinary colour type and would pass for
  // a chosen one.
  if (is_default) return -1;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  return direct_colour;
}

// Rounds up, since 0.3 ms cut to 0 would make the callers' loops spin, and lifts negative waits to
// 0, since poll takes a negative timeout as forever. The cap keeps the value within int; a longer
// wait just takes another round.
int poll_timeout(Clock::duration wait) {
  const auto whole = std::chrono::ceil<milliseconds>(std::max(wait, Clock::duration::zero()));
  return static_cast<int>(std::min<milliseconds::rep>(whole.count(), 60'000));
}

std::vector<std::string> inherited_environment() {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) entries.emplace_back(*entry);
  return entries;
}

// The pointers lead into the strings, which must stay alive and unchanged while they are used.
// exec needs the closing null.
std::vector<char*> pointers_to(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Reads what is there without blocking; false once the writer has gone.
bool drain(int descriptor, std::string& into) {
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t count = read(descriptor, buffer.data(), buffer.size());
    if (count > 0) {
      into.append(buffer.data(), static_cast<std::size_t>(count));
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else {
      // The descriptor must be non-blocking: EAGAIN then means nothing more for now, while 0 or
      // another error means the end.
      return count < 0 && errno == EAGAIN;
    }
  }
}

// Leaves -1 behind, which makes a second call harmless and tells pump and finished that the stream
// is closed.
void close_descriptor(int& descriptor) {
  if (descriptor >= 0) close(descriptor);
  descriptor = -1;
}

void make_nonblocking(int descriptor) {
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) | O_NONBLOCK);
  // Close-on-exec keeps these descriptors out of programs started later, which would otherwise
  // hold them open.
  fcntl(descriptor, F_SETFD, FD_CLOEXEC);
}

// A write may take only part of the text, so the rest is tried again. An error ends it quietly, as
// there is nowhere left to report it.
void write_text(int descriptor, std::string_view text) {
  while (!text.empty()) {
    const ssize_t count = write(descriptor, text.data(), text.size());
    if (count <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(count));
  }
}

// Runs in the child between fork and exec, so only async-signal-safe calls.
[[noreturn]] void start_child(char** argv, char** envp, const std::string& launch_error, int input, int output,
                              int error, bool no_core_dump) {
  if (no_core_dump) {
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
  }
  // exec resets handlers but keeps ignored signals ignored and blocked ones blocked, so both are
  // cleared here. The calls for SIGKILL and SIGSTOP fail, which does no harm.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) sigaction(signal_number, &default_action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // forkpty has already put the pty on all three standard streams; -1 leaves it there. The copies
  // made by dup2 stay open across exec, while the originals are close-on-exec.
  if (input >= 0) dup2(input, STDIN_FILENO);
  if (output >= 0) dup2(output, STDOUT_FILENO);
  if (error >= 0) dup2(error, STDERR_FILENO);
  // A launch error appears where the program's own error output would, followed by exit status
  // 127, so a test meets it as text and a status.
  if (launch_error.empty()) {
    execvpe(argv[0], argv, envp);
    write_text(STDERR_FILENO, "cannot run ");
    write_text(STDERR_FILENO, argv[0]);
    write_text(STDERR_FILENO, ": ");
    write_text(STDERR_FILENO, std::strerror(errno));
  } else {
    write_text(STDERR_FILENO, launch_error);
  }
  write_text(STDERR_FILENO, "\r\n");
  // exit would run the test's own exit handlers and flush its stdio buffers a second time, as fork
  // copied both.
  _exit(127);
}

// The state letter of /proc/PID/stat ('R', 'S', 'T', 'Z', ...), 0 when it cannot be read.
char process_state(pid_t process) {
  std::FILE* stat = std::fopen(("/proc/" + std::to_string(process) + "/stat").c_str(), "re");
  if (stat == nullptr) return 0;
  std::array<char, 512> line{};
  const bool read = std::fgets(line.data(), static_cast<int>(line.size()), stat) != nullptr;
  std::fclose(stat);
  // The name in parentheses may hold spaces and parentheses: the state follows the last ')'.
  const char* name_end = read ? std::strrchr(line.data(), ')') : nullptr;
  // For "42 (a) b) S 1" the last ')' is the one after b, and the letter two places on is S.
  // Checking for the space first keeps a cut-off line from being read past its end.
  return name_end != nullptr && name_end[1] == ' ' ? name_end[2] : 0;
}

// The processes of process group `group` other than its leader.
std::vector<pid_t> group_members(pid_t group) {
  std::vector<pid_t> members;
  DIR* processes = opendir("/proc");
  if (processes == nullptr) return members;
  while (const dirent* entry = readdir(processes)) {
    char* rest = nullptr;
    const long number = std::strtol(entry->d_name, &rest, 10);
    // Skips entries that are not process numbers, such as "self", and the leader.
    if (number <= 0 || *rest != '\0' || number == group) continue;
    const auto process = static_cast<pid_t>(number);
    // A process that vanished meanwhile gives -1 and does not match. Zombies have already ended
    // and are left out.
    if (getpgid(process) == group && process_state(process) != 'Z') members.push_back(process);
  }
  closedir(processes);
  return members;
}

}  // namespace

// libvterm calls back through plain C function pointers, so these are static and get their
// Terminal through the user pointer.
struct VtermCallbacks {
  static void output(const char* bytes, std::size_t length, void* user) {
    // Only queues the bytes, whether from a key or from libvterm's reply to a query; whoever
    // called libvterm runs write_pending afterwards.
    static_cast<Terminal*>(user)->pending_input_.append(bytes, length);
  }

  static int property(VTermProp property, VTermValue* value, void* user) {
    auto& terminal = *static_cast<Terminal*>(user);
    if (property == VTERM_PROP_CURSORVISIBLE) terminal.cursor_visible_ = value->boolean != 0;
    if (property == VTERM_PROP_ALTSCREEN) terminal.alternate_screen_ = value->boolean != 0;
    return 1;
  }

  // The null entries are events nobody needs, since cell asks libvterm for the contents when a
  // test wants them.
  static constexpr VTermScreenCallbacks screen{
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = nullptr,
      .settermprop = property,
      .bell = nullptr,
      .resize = nullptr,
      .sb_pushline = nullptr,
      .sb_popline = nullptr,
  };
};

std::ostream& operator<<(std::ostream& out, const Cell& cell) {
  out << '\'' << cell.character << "' foreground " << cell.foreground << " background " << cell.background;
  if (cell.bold) out << " bold";
  if (cell.blink) out << " blink";
  if (cell.reverse) out << " reverse";
  if (cell.underline) out << " underline";
  return out;
}

// A failed launch is not thrown: the child prints the reason and exits. Only a failed fork aborts.
Terminal::Terminal(std::vector<std::string> command, Options options) {
  vterm_ = vterm_new(options.lines, options.columns);
  vterm_set_utf8(vterm_, 1);
  // libvterm keeps this pointer, so the Terminal has to stay at its address for as long as vterm_
  // lives.
  vterm_output_set_callback(vterm_, VtermCallbacks::output, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_set_callbacks(screen_, &VtermCallbacks::screen, this);
  vterm_screen_enable_altscreen(screen_, 1);
  // Comes after the callbacks are set, so that the starting properties, such as a visible cursor,
  // reach property.
  vterm_screen_reset(screen_, 1);

  // Everything the child uses is built here: after fork it must not allocate.
  std::string launch_error;
  if (!options.fake_time.empty() && !is_fake_time(options.fake_time)) {
    launch_error = "fake_time must read YYYY-MM-DD HH:MM:SS, not " + options.fake_time;
  }
  if (!options.fake_time.empty() && std::string_view(KEYLINE_LIBFAKETIME).empty()) {
    launch_error = "libfaketime was not found when the tests were configured";
  }
  // The prefix is the program that really runs, with the command as its last arguments:
  // {"faketime", time} and {"prog"} give faketime, time, prog.
  std::vector<std::string> arguments = options.prefix;
  arguments.insert(arguments.end(), command.begin(), command.end());
  // With no arguments argv[0] is null; the message keeps the child away from exec.
  if (arguments.empty()) launch_error = "no command given";
  std::vector<std::string> environment = child_environment(inherited_environment(), options, KEYLINE_LIBFAKETIME);
  // From here to the fork, arguments and environment must not change, or these pointers would
  // dangle.
  std::vector<char*> argv = pointers_to(arguments);
  std::vector<char*> envp = pointers_to(environment);

  // -1 stands for a stream that stays on the pty.
  std::array<int, 2> stdout_ends{-1, -1};
  std::array<int, 2> stderr_ends{-1, -1};
  if (options.stdout_not_terminal && pipe2(stdout_ends.data(), O_CLOEXEC) != 0) std::perror("pipe");
  if (options.capture_stderr && pipe2(stderr_ends.data(), O_CLOEXEC) != 0) std::perror("pipe");
  int null_input = options.stdin_not_terminal ? open("/dev/null", O_RDONLY | O_CLOEXEC) : -1;

  // The program can be told a size other than the one libvterm draws; without reported_size they
  // agree.
  const auto [reported_lines, reported_columns] =
      options.reported_size.value_or(std::pair{options.lines, options.columns});
  winsize size{};
  size.ws_row = static_cast<unsigned short>(reported_lines);
  size.ws_col = static_cast<unsigned short>(reported_columns);
  wrapped_ = !options.prefix.empty();
  // forkpty starts a new session, so pid_ is also the id of the child's process group. Signals
  // sent to -pid_ rely on that.
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ == 0) {
    start_child(argv.data(), envp.data(), launch_error, null_input, stdout_ends[1], stderr_ends[1],
                options.no_core_dump);
  }
  if (pid_ < 0) {
    std::perror("forkpty");
    std::abort();
  }
  close_descriptor(null_input);
  // The parent must give up its write ends, or the pipes would never reach end of file and
  // finished would stay false.
  close_descriptor(stdout_ends[1]);
  close_descriptor(stderr_ends[1]);
  stdout_pipe_ = stdout_ends[0];
  stderr_pipe_ = stderr_ends[0];
  for (const int descriptor : {master_, stdout_pipe_, stderr_pipe_}) {
    if (descriptor >= 0) make_nonblocking(descriptor);
  }
  // glibc 2.36's <sys/pidfd.h> lacks C linkage for C++, so the system call is made directly.
  pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
}

Terminal::~Terminal() {
  // Once reaped, the pid may belong to another process, so nothing is sent then.
  if (!status_) {
    // A wrapper that forks (the faketime command) removes its own files in /dev/shm only
    // when it exits by itself, after what it started has ended: that is ended first.
    const std::vector<pid_t> started = wrapped_ ? group_members(pid_) : std::vector<pid_t>{};
    if (!started.empty()) {
      ask_to_end(started);
      // For those that did not end on SIGTERM.
      for (const pid_t process : started) kill(process, SIGKILL);
      await_exit(2s);
    }
    // SIGTERM first, so that the program ends the way it handles that: an exit runs the
    // destructors of what it loaded (libfaketime's removes its files in /dev/shm, which
    // SIGKILL leaves behind). SIGCONT wakes a stopped program to take it.
    send_signal(SIGTERM);
    send_signal(SIGCONT);
    await_exit(2s);
    // The group goes first, taking along whatever the program started; the second call covers a
    // program whose group cannot be reached.
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    // Blocks until the program is collected, which leaves no zombie. SIGKILL cannot be caught or
    // ignored, so the wait ends.
    reap(0);
  }
  close_descriptor(pidfd_);
  close_descriptor(stdout_pipe_);
  close_descriptor(stderr_pipe_);
  close_descriptor(master_);
  vterm_free(vterm_);
}

// Sends SIGTERM (and SIGCONT) to each, then waits up to 2 s for all of them to end.
void Terminal::ask_to_end(const std::vector<pid_t>& processes) {
  for (const pid_t process : processes) {
    kill(process, SIGTERM);
    kill(process, SIGCONT);
  }
  // Signal 0 only asks whether the process exists. A zombie still does, so its state is looked at
  // as well.
  const auto gone = [](pid_t process) { return kill(process, 0) != 0 || process_state(process) == 'Z'; };
  const auto end = Clock::now() + 2s;
  while (!std::all_of(processes.begin(), processes.end(), gone) && Clock::now() < end) drop_output();
}

// Waits until the program has exited, without reaping it: as a zombie it keeps its pid,
// the group's id, from being reused before the SIGKILL for what is left of the group.
void Terminal::await_exit(milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  for (;;) {
    // Zeroed because waitid also returns 0 when nothing has exited yet; si_pid then tells the two
    // apart.
    siginfo_t info{};
    const int result = waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
    if ((result == 0 && info.si_pid == pid_) || (result < 0 && errno != EINTR) || Clock::now() >= end) return;
    drop_output();
  }
}

// Reads and drops the output for a moment, so that a program writing as it ends is not
// held by a full pty.
void Terminal::drop_output() {
  std::string dropped;
  drain(master_, dropped);
  // Polling no descriptors is a 5 ms sleep, which keeps the loops calling this from spinning.
  poll(nullptr, 0, 5);
}

void Terminal::press(Key key) {
  const auto code = std::find_if(key_codes.begin(), key_codes.end(), [key](const KeyCode& c) { return c.key == key; });
  // libvterm hands over the encoded bytes during this call, so they are queued by the time
  // write_pending runs.
  if (code != key_codes.end()) vterm_keyboard_key(vterm_, code->vterm_key, code->modifier);
  write_pending();
}

void Terminal::type(std::string_view text) {
  for (const std::uint32_t point : code_points(text)) vterm_keyboard_unichar(vterm_, point, VTERM_MOD_NONE);
  write_pending();
}

// Goes around libvterm's key encoding, so a test can send any bytes, even malformed UTF-8.
void Terminal::send_bytes(std::string_view raw) {
  pending_input_.append(raw);
  write_pending();
}

bool Terminal::wait_until(const std::function<bool()>& condition, milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  for (;;) {
    // Tested before the end and the deadline, so a deadline of 0 still gets one look and the
    // program's last output is judged too.
    if (condition()) return true;
    if (finished()) return false;  // nothing on the screen can change any more
    const auto now = Clock::now();
    if (now >= end) return false;
    pump(std::chrono::ceil<milliseconds>(end - now));
  }
}

bool Terminal::wait_for_text(int line, int column, std::string_view wanted, milliseconds deadline) {
  return wait_until([&] { return text_at(line, column, wanted); }, deadline);
}

// Each output starts the quiet time again: with 50 ms of quiet and output at 30 ms, it returns
// true at about 80 ms. Output that keeps coming until the deadline gives false; a finished program
// counts as settled.
bool Terminal::settle(milliseconds quiet, milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  auto last_output = Clock::now();
  while (!finished()) {
    const auto now = Clock::now();
    if (now - last_output >= quiet) return true;
    if (now >= end) return false;
    if (pump(std::chrono::ceil<milliseconds>(std::min(last_output + quiet, end) - now))) last_output = Clock::now();
  }
  return true;
}

// width counts cells, not characters. The right half of a wide character and cells off the screen
// add nothing.
std::string Terminal::text(int line, int column, int width) const {
  std::string characters;
  for (int at = column; at < column + width; ++at) characters += cell(line, at).character;
  return characters;
}

bool Terminal::text_at(int line, int column, std::string_view wanted) const {
  int lines = 0;
  int columns = 0;
  vterm_get_size(vterm_, &lines, &columns);
  std::string seen;
  // Takes cells until there are at least as many bytes as wanted, so the comparison is exact for
  // multi-byte characters too. Text that would run past the last column does not match.
  for (int at = column; at <= columns && seen.size() < wanted.size(); ++at) seen += cell(line, at).character;
  return seen == wanted;
}

std::string Terminal::line_text(int line) const {
  int lines = 0;
  int columns = 0;
  vterm_get_size(vterm_, &lines, &columns);
  std::string characters = text(line, 1, columns);
  // On a blank line find_last_not_of gives npos, and npos + 1 is 0, so everything is erased.
  characters.erase(characters.find_last_not_of(' ') + 1);
  return characters;
}

Cell Terminal::cell(int line, int column) const {
  VTermScreenCell screen_cell{};
  if (vterm_screen_get_cell(screen_, VTermPos{line - 1, column - 1}, &screen_cell) == 0) return Cell{.character = ""};
  Cell result;
  // The mark has to be caught before the loop below, which would encode it as a character. A first
  // value of 0 is an empty cell and keeps Cell's default character.
  if (screen_cell.chars[0] == wide_character_rest) {
    result.character = "";
  } else if (screen_cell.chars[0] != 0) {
    result.character.clear();
    // One cell can hold a base character and the combining marks that follow it.
    for (std::size_t at = 0; at < VTERM_MAX_CHARS_PER_CELL && screen_cell.chars[at] != 0; ++at) {
      append_utf8(result.character, screen_cell.chars[at]);
    }
  }
  result.foreground = colour_index(screen_cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&screen_cell.fg));
  result.background = colour_index(screen_cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&screen_cell.bg));
  result.bold = screen_cell.attrs.bold != 0;
  result.blink = screen_cell.attrs.blink != 0;
  result.reverse = screen_cell.attrs.reverse != 0;
  result.underline = screen_cell.attrs.underline != 0;
  return result;
}

std::pair<int, int> Terminal::cursor() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return {position.row + 1, position.col + 1};
}

bool Terminal::cursor_visible() const { return cursor_visible_; }

bool Terminal::alternate_screen() const { return alternate_screen_; }

std::string Terminal::screen_dump() const {
  int lines = 0;
  int columns = 0;
  vterm_get_size(vterm_, &lines, &columns);
  std::string dump;
  for (int line = 1; line <= lines; ++line) {
    std::array<char, 16> number{};
    std::snprintf(number.data(), number.size(), "%3d|", line);
    dump += number.data() + line_text(line) + "\n";
  }
  const auto [line, column] = cursor();
  dump += "cursor at line " + std::to_string(line) + ", column " + std::to_string(column) + "\n";
  return dump;
}

std::optional<int> Terminal::wait_for_exit(milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  // finished also asks for closed streams, so what the program wrote just before exiting is
  // normally read before this returns. An empty result means it was still running at the deadline.
  while (!finished()) {
    const auto now = Clock::now();
    if (now >= end) break;
    if (status_) {
      // The program has gone but something it started still holds the pty
      // or a pipe: take what arrives and stop waiting for the close.
      settle(100ms, std::chrono::ceil<milliseconds>(end - now));
      break;
    }
    pump(std::chrono::ceil<milliseconds>(end - now));
  }
  return status_;
}

bool Terminal::running() {
  // Collects an exit that no pump has seen yet, without waiting for one.
  if (!status_) reap(WNOHANG);
  return !status_;
}

void Terminal::send_signal(int signal_number) {
  if (status_) return;
  // The group comes first, so that a program behind a wrapper gets the signal as well.
  if (kill(-pid_, signal_number) != 0) kill(pid_, signal_number);
}

void Terminal::resize(int lines, int columns) {
  // The screen takes the new size before the program hears of it, so a redraw meets the right
  // width.
  vterm_set_size(vterm_, lines, columns);
  report_size(lines, columns);
}

void Terminal::report_size(int lines, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(lines);
  size.ws_col = static_cast<unsigned short>(columns);
  // The kernel sends SIGWINCH to the foreground group when the size changes. Called on its own,
  // this leaves libvterm's screen as it was.
  ioctl(master_, TIOCSWINSZ, &size);
}

termios Terminal::modes() const {
  termios settings{};
  // On Linux the master side answers with the settings of the program's side.
  tcgetattr(master_, &settings);
  return settings;
}

// One round of waiting and reading. It returns early on any event and tells whether output
// arrived, so callers check their own condition and deadline again.
bool Terminal::pump(milliseconds timeout) {
  std::array<pollfd, 4> watched{};
  std::size_t count = 0;
  const auto watch = [&](int descriptor, short events) {
    if (descriptor >= 0) watched[count++] = pollfd{descriptor, events, 0};
  };
  // POLLOUT is asked for only with input waiting; a pty with room is always writable and would end
  // every poll at once.
  if (!terminal_closed_) watch(master_, static_cast<short>(POLLIN | (pending_input_.empty() ? 0 : POLLOUT)));
  watch(stdout_pipe_, POLLIN);
  watch(stderr_pipe_, POLLIN);
  // A pidfd stays readable after the exit, so it is watched only until the status is known.
  if (!status_) watch(pidfd_, POLLIN);
  // Without a pidfd the exit is noticed by asking again soon.
  const int wait = pidfd_ < 0 && !status_ ? std::min(poll_timeout(timeout), 10) : poll_timeout(timeout);
  if (poll(watched.data(), count, wait) < 0) return false;

  // Terminal output is counted in bytes because it goes into the screen, not into a growing text
  // like the pipes' output.
  const std::size_t before = bytes_received_ + stdout_text_.size() + stderr_text_.size();
  for (std::size_t at = 0; at < count; ++at) {
    const pollfd& entry = watched[at];
    if (entry.revents == 0) continue;
    if (entry.fd == master_) {
      if ((entry.revents & POLLOUT) != 0) write_pending();
      // Takes in POLLHUP and POLLERR as well, since only a read reveals that the other side is
      // closed.
      if ((entry.revents & ~POLLOUT) != 0) read_terminal();
    } else if (entry.fd == stdout_pipe_) {
      if (!drain(stdout_pipe_, stdout_text_)) close_descriptor(stdout_pipe_);
    } else if (entry.fd == stderr_pipe_) {
      if (!drain(stderr_pipe_, stderr_text_)) close_descriptor(stderr_pipe_);
    }
  }
  // Tried in every round, so the exit is noticed without a pidfd too.
  if (!status_) reap(WNOHANG);
  return bytes_received_ + stdout_text_.size() + stderr_text_.size() != before;
}

void Terminal::read_terminal() {
  // The 64 rounds take at most 64 * 4096 = 262144 bytes; the rest waits for the next pump.
  std::array<char, 4096> buffer{};
  // Bounded so that a program that never stops writing cannot hold the test here.
  for (int round = 0; round < 64; ++round) {
    const ssize_t count = read(master_, buffer.data(), buffer.size());
    if (count > 0) {
      bytes_received_ += static_cast<std::size_t>(count);
      if (recording_) recorded_output_.append(buffer.data(), static_cast<std::size_t>(count));
      vterm_input_write(vterm_, buffer.data(), static_cast<std::size_t>(count));
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else {
      // EIO once every holder of the pty's other side has closed it: end of file.
      if (count == 0 || errno != EAGAIN) terminal_closed_ = true;
      break;
    }
  }
  vterm_screen_flush_damage(screen_);
  write_pending();  // libvterm answers queries (cursor position, device attributes) itself
}

// Sends what the pty accepts now. On EAGAIN the rest stays queued, and pump calls again when there
// is room.
void Terminal::write_pending() {
  while (!pending_input_.empty() && !terminal_closed_) {
    const ssize_t count = write(master_, pending_input_.data(), pending_input_.size());
    if (count > 0) {
      pending_input_.erase(0, static_cast<std::size_t>(count));
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else {
      if (count < 0 && errno != EAGAIN) pending_input_.clear();  // no one left to read it
      return;
    }
  }
  if (terminal_closed_) pending_input_.clear();
}

void Terminal::reap(int options) {
  int raw_status = 0;
  pid_t result = -1;
  do {
    result = waitpid(pid_, &raw_status, options);
  } while (result < 0 && errno == EINTR);
  // With WNOHANG, 0 means the program is still running, and status_ stays empty.
  if (result != pid_) return;
  ending_signal_ = WIFSIGNALED(raw_status) ? WTERMSIG(raw_status) : 0;
  // Follows the shell's way of reporting signals: SIGKILL, number 9, gives 128 + 9 = 137.
  status_ = WIFSIGNALED(raw_status) ? 128 + ending_signal_ : WEXITSTATUS(raw_status);
  close_descriptor(pidfd_);
}

// Both halves are needed: a program can exit with output still unread, or close its streams and
// run on. A pipe that was never opened is -1 and counts as closed.
bool Terminal::finished() const { return status_ && terminal_closed_ && stdout_pipe_ < 0 && stderr_pipe_ < 0; }

}  // namespace harness
