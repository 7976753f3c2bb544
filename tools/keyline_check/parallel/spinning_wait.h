#pragma once
// Waits between the ring's threads that spin a little before they sleep. A worker that
// waits for another (for a line number, a free slot, its turn) mostly waits some
// microseconds, while waking a thread that sleeps on a futex was measured here, on a
// virtual machine, to cost far more than that, and to leave most CPUs idle. So a wait
// first watches a count of the ring's changes, taking the lock again only when something
// changed, and sleeps on its condition variable only once it has spun for a while.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace keyline_check {

// Stepped on by every change that may end a wait.
class Changes {
 public:
  void step() { count_.fetch_add(1, std::memory_order_release); }
  std::uint64_t now() const { return count_.load(std::memory_order_acquire); }

 private:
  std::atomic<std::uint64_t> count_{0};
};

inline void pause_a_moment() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Takes the lock, trying for a moment before it sleeps on it.
inline void lock_spinning(std::unique_lock<std::mutex>& lock) {
  for (int i = 0; i < 256; ++i) {
    if (lock.try_lock()) return;
    pause_a_moment();
  }
  lock.lock();
}

// Waits, with the lock held, until ready() holds; returns with the lock held.
template <class Ready>
void wait_spinning(std::unique_lock<std::mutex>& lock, std::condition_variable& asleep, const Changes& changes,
                   Ready ready) {
  int pauses = 4096;  // a hundred microseconds or so
  while (!ready()) {
    if (pauses <= 0) return asleep.wait(lock, ready);
    const std::uint64_t seen = changes.now();
    lock.unlock();
    while (pauses > 0 && changes.now() == seen) {
      pause_a_moment();
      --pauses;
    }
    lock_spinning(lock);
  }
}

}  // namespace keyline_check
