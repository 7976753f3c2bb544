#include "tools/keyline_check/signals/stop_signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace keyline_check {
namespace {

constexpr int stop_signals[] = {SIGINT, SIGTERM, SIGHUP};

// The handlers' state: the signal that asked to stop, and the threads whose read or write
// a stop must interrupt (StopInterruptible), by their thread ids; 0 is a free place.
std::atomic<int> asked_signal{0};
constexpr std::size_t most_waiting = 4;
std::atomic<pid_t> waiting_threads[most_waiting];
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free);

pid_t thread_id() {
  thread_local const pid_t id = ::gettid();
  return id;
}

// A process-wide signal goes to whichever thread the kernel picks; the ones waiting in a
// read or write are sent it too, so that their calls return. What this process sent on is
// not sent on again.
void on_stop_signal(int signal_number, siginfo_t* info, void*) {
  const int saved_errno = errno;
  int none = 0;
  asked_signal.compare_exchange_strong(none, signal_number);
  const pid_t process = ::getpid();
  if (info == nullptr || info->si_code != SI_TKILL || info->si_pid != process) {
    const pid_t self = ::gettid();
    for (const std::atomic<pid_t>& waiting : waiting_threads) {
      const pid_t thread = waiting.load();
      if (thread != 0 && thread != self) ::tgkill(process, thread, signal_number);
    }
  }
  errno = saved_errno;
}

}  // namespace

void catch_stop_signals() {
  for (const int signal_number : stop_signals) {
    struct sigaction earlier {};
    if (::sigaction(signal_number, nullptr, &earlier) != 0 || earlier.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_sigaction = on_stop_signal;
    // No SA_RESTART: a read of a pipe or terminal, or a write to a pipe whose reader is
    // slow, returns at the signal (EINTR, or a write cut short) rather than wait on for
    // data or room, so that the stop is seen at once. Only a stop interrupts a call, and
    // a call that a stop interrupts (an open of a FIFO too) ends in the stop.
    action.sa_flags = SA_SIGINFO;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
  }
}

int stop_signal() { return asked_signal.load(std::memory_order_relaxed); }

void end_by_stop_signal() {
  const int signal_number = stop_signal();
  ::signal(signal_number, SIG_DFL);
  sigset_t only;
  ::sigemptyset(&only);
  ::sigaddset(&only, signal_number);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal_number);
  std::_Exit(128 + signal_number);  // as a shell gives it, should the signal not end it
}

StopInterruptible::StopInterruptible() {
  for (std::atomic<pid_t>& place : waiting_threads) {
    pid_t free = 0;
    if (place.compare_exchange_strong(free, thread_id())) {
      place_ = &place;
      return;
    }
  }
}

StopInterruptible::~StopInterruptible() {
  if (place_ != nullptr) place_->store(0);
}

ssize_t read_unless_stopped(int fd, void* into, std::size_t size) {
  const StopInterruptible interruptible;
  if (stop_signal() != 0) {
    errno = ECANCELED;
    return -1;
  }
  const ssize_t count = ::read(fd, into, size);
  if (count < 0 && errno == EINTR && stop_signal() != 0) errno = ECANCELED;
  return count;
}

}  // namespace keyline_check
