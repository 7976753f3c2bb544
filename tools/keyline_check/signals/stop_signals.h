#pragma once
// Stopping on SIGINT, SIGTERM and SIGHUP. A handler only notes the signal; the run then
// stops where what it has written ends with a whole record (see OutputBuffer), and the
// process ends by that very signal, so that whoever started it sees what ended it. A
// record half written when the signal came is finished first, which waits for room in a
// pipe whose reader is slow, as every write does; a second signal does not cut it short
// (timeout(1), for one, sends its signal to the tool and then to its whole group).

#include <sys/types.h>

#include <atomic>
#include <cstddef>

namespace keyline_check {

// Installs the handlers, but for a signal the tool was started with ignored (nohup, a
// background job of a shell), which stays ignored.
void catch_stop_signals();

// The signal that asked the run to stop, or 0.
int stop_signal();

// Ends the process by the signal that asked it to stop: its default action restored, the
// signal raised again.
[[noreturn]] void end_by_stop_signal();

// While it lives, the calling thread is one whose read or write a stop must not leave
// waiting: a stop signal that another thread takes is sent on to it, so that a read(2) or
// write(2) it is in returns (EINTR, or a write cut short). Made before the thread looks
// for a stop, it covers all but the instant between that look and the call, where a
// signal finds the call not yet begun (a second signal then interrupts it).
class StopInterruptible {
 public:
  StopInterruptible();
  ~StopInterruptible();
  StopInterruptible(const StopInterruptible&) = delete;
  StopInterruptible& operator=(const StopInterruptible&) = delete;

 private:
  std::atomic<pid_t>* place_ = nullptr;  // null: no place was free, and the stop comes later
};

// read(2) for input that may keep the tool waiting (a pipe, a terminal): not made once a
// stop is asked, nor made again after the EINTR of a stop, but -1 with ECANCELED.
ssize_t read_unless_stopped(int fd, void* into, std::size_t size);

}  // namespace keyline_check
