#pragma once
// The run's worker threads: none until a file first needs them, then the same ones for
// every file after it. A job is run on all of them at once and ended together.

#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace keyline_check {

class Job {
 public:
  // Runs on every worker of the pool at once; `worker` counts them from 0.
  virtual void work(std::size_t worker) = 0;

 protected:
  ~Job() = default;
};

class Pool {
 public:
  explicit Pool(std::size_t workers) : wanted_(workers) {}
  ~Pool();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // The workers a job gets; 0 when none could be started (or none is wanted).
  std::size_t size();
  // Starts the job on every worker; finish() waits until each has returned from it.
  void start(Job& job);
  void finish();

 private:
  struct Start {
    Pool* pool;
    std::size_t worker;
  };
  static void* thread_main(void* start);
  void serve(std::size_t worker);

  std::size_t wanted_;
  bool started_ = false;
  std::vector<Start> starts_;
  std::vector<pthread_t> threads_;
  std::mutex mutex_;
  std::condition_variable job_given_;
  std::condition_variable job_done_;
  Job* job_ = nullptr;
  std::uint64_t generation_ = 0;  // counts the jobs given
  std::size_t working_ = 0;
  bool closing_ = false;
};

// Workers for a run on `cpus` CPUs: none on one, since the main thread then does it all,
// else one for each CPU, at most default_most_workers: past a dozen, the blocks written in
// order wait more for each other than the added workers gain (measured on 16 CPUs). The
// main thread mostly reads or waits, so it takes no CPU of its own.
inline constexpr std::size_t max_workers = 64;
inline constexpr std::size_t default_most_workers = 12;
std::size_t workers_for(std::size_t cpus);

}  // namespace keyline_check
