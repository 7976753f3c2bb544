#include "console/terminal_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace console::terminal::signals {

namespace {

volatile std::sig_atomic_t pending_signal = 0;  // the first signal that asked the program to end
volatile std::sig_atomic_t window_changed = 0;
volatile std::sig_atomic_t stop_requested = 0;
volatile std::sig_atomic_t continued = 0;
bool stops_caught = false;

// The signals whose default action ends a program, but for those of a fault, which the
// crash handler takes (terminal_restore): the real-time signals and these. Each is
// recorded, and the program gives the terminal back between two keys and then ends by it.
constexpr int named_ending_signals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGPIPE,   SIGALRM, SIGTERM, SIGUSR1,
    SIGUSR2,   SIGPOLL, SIGPROF, SIGVTALRM, SIGXCPU, SIGXFSZ,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
sigset_t ending_signals_caught;

// An idle program sleeps until the keyboard or this pipe has something to read; it
// never wakes on a timer.
int wake_pipe[2] = {-1, -1};
volatile std::sig_atomic_t wake_write_end = -1;

extern "C" void record_signal(int signal_number) {
  const int saved_errno = errno;
  if (signal_number == SIGWINCH) {
    window_changed = 1;
  } else if (signal_number == SIGTSTP) {
    stop_requested = 1;
  } else if (signal_number == SIGCONT) {
    continued = 1;
  } else if (pending_signal == 0) {
    pending_signal = signal_number;
  }
  const int wake = wake_write_end;
  if (wake >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(wake, &byte, 1);  // a full pipe already wakes
  }
  errno = saved_errno;
}

void catch_signal(int signal_number) {
  struct sigaction action {};
  action.sa_handler = record_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a blocked wait returns and sees the signal
  sigaction(signal_number, &action, nullptr);
}

void close_wake_pipe() {
  wake_write_end = -1;
  for (int& end : wake_pipe) {
    if (end >= 0) ::close(end);
    end = -1;
  }
}

void set_default_action(int signal_number) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

void unblock(int signal_number) {
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

// Between a stop and its continuing in the foreground, the signals that end the program
// have their default action, and are caught again after it.
void set_ending_signals_caught(bool caught) {
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (sigismember(&ending_signals_caught, signal_number) != 1) continue;
    if (caught) {
      catch_signal(signal_number);
    } else {
      set_default_action(signal_number);
    }
  }
}

bool in_foreground() {
  const pid_t foreground = tcgetpgrp(STDIN_FILENO);
  return foreground < 0 || foreground == getpgrp();
}

// Sleeps until a caught signal arrives.
void wait_for_a_signal() {
  if (wake_pipe[0] < 0) {
    poll(nullptr, 0, 250);
    return;
  }
  pollfd wake{wake_pipe[0], POLLIN, 0};
  poll(&wake, 1, -1);
  empty_wake_pipe();
}

// Continued by `bg`, the program is in the background and the terminal is the shell's.
// It stops again as a background job that writes to the terminal is stopped, only before
// it has written anything, until `fg` continues it in the foreground. A signal that ends
// the program ends it meanwhile by its default action.
void stay_stopped_in_the_background() {
  catch_signal(SIGCONT);
  unblock(SIGTTOU);
  while (!in_foreground()) {
    continued = 0;
    raise(SIGTTOU);
    // Not stopped: the system does not stop an orphaned process group, nor a program that
    // ignores SIGTTOU. It waits for a signal instead, `fg`'s SIGCONT among them.
    if (continued == 0) wait_for_a_signal();
  }
  set_default_action(SIGCONT);
}

}  // namespace

void catch_window_changes_and_stops() {
  if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) == 0) wake_write_end = wake_pipe[1];
  catch_signal(SIGWINCH);
  // A program started with stops ignored (by a shell without job control) keeps them so.
  struct sigaction found {};
  stops_caught = sigaction(SIGTSTP, nullptr, &found) == 0 && found.sa_handler != SIG_IGN;
  if (stops_caught) catch_signal(SIGTSTP);
}

void catch_ending_signals() {
  sigemptyset(&ending_signals_caught);
  const auto catch_unless_ignored = [](int signal_number) {
    // A signal the program was started with ignored stays so, as under nohup.
    struct sigaction found {};
    if (sigaction(signal_number, nullptr, &found) != 0 || found.sa_handler == SIG_IGN) return;
    catch_signal(signal_number);
    sigaddset(&ending_signals_caught, signal_number);
  };
  for (int signal_number : named_ending_signals) catch_unless_ignored(signal_number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) catch_unless_ignored(signal_number);
}

void release() {
  // A window change or a stop from now on is no business of the program's.
  set_default_action(SIGWINCH);
  if (stops_caught) set_default_action(SIGTSTP);
  stops_caught = false;
  // With the terminal given back, a signal may end the program by its default action.
  set_ending_signals_caught(false);
  sigemptyset(&ending_signals_caught);
  close_wake_pipe();
}

int wake_end() { return wake_pipe[0]; }

void empty_wake_pipe() {
  char bytes[64];
  while (read(wake_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

bool take_window_change() {
  if (window_changed == 0) return false;
  window_changed = 0;
  return true;
}

bool take_stop_request() {
  if (stop_requested == 0) return false;
  stop_requested = 0;
  return true;
}

bool stop_pending() { return stop_requested != 0; }

void stop_here() {
  // The terminal is given back while the program is stopped, so a signal that ends it may
  // do so at once, by its default action. A caught one would wait, unseen, for the program
  // to be continued: the shell continues a stopped job before, not after, the signal it
  // sends it, and the program then stops again in the background.
  set_ending_signals_caught(false);
  set_default_action(SIGTSTP);
  unblock(SIGTSTP);
  raise(SIGTSTP);
  // Continued, in the foreground or (by `bg`) in the background.
  stay_stopped_in_the_background();
  // A stop asked for meanwhile stopped the program again by the default action.
  catch_signal(SIGTSTP);
  stop_requested = 0;
  set_ending_signals_caught(true);
}

int ending_signal() { return pending_signal; }

void record_hang_up() {
  if (pending_signal == 0) pending_signal = SIGHUP;
}

void end_by(int signal_number) {
  set_default_action(signal_number);
  unblock(signal_number);
  raise(signal_number);
}

}  // namespace console::terminal::signals
