/*
 * Worker threads are created by the first size() call, then sleep until start() publishes a job
 * under the mutex and steps generation_. Each runs the job once and lowers working_, and finish()
 * sleeps until that reaches zero. The caller needs size() before the first start(), and finish()
 * before the next start() or destruction.
 */
#include "tools/keyline_check/parallel/pool.h"

namespace keyline_check {

std::size_t workers_for(std::size_t cpus) {
  if (cpus <= 1) return 0;
  return cpus < default_most_workers ? cpus : default_most_workers;
}

Pool::~Pool() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  job_given_.notify_all();
  for (pthread_t thread : threads_) ::pthread_join(thread, nullptr);
}

std::size_t Pool::size() {
  if (!started_) {
    started_ = true;
    // Each thread is given its place in starts_, which never moves.
    starts_.resize(wanted_);
    threads_.reserve(wanted_);
    for (std::size_t i = 0; i < wanted_; ++i) {
      starts_[i] = {this, i};
      pthread_t thread{};
      // A failed creation leaves a smaller pool for good: with 8 wanted and the fourth failing,
      // size() stays 3.
      if (::pthread_create(&thread, nullptr, thread_main, &starts_[i]) != 0) break;
      threads_.push_back(thread);
    }
  }
  return threads_.size();
}

void* Pool::thread_main(void* start) {
  const Start& given = *static_cast<const Start*>(start);
  given.pool->serve(given.worker);
  return nullptr;
}

void Pool::serve(std::size_t worker) {
  std::uint64_t served = 0;
  for (;;) {
    Job* job = nullptr;
    {
      std::unique_lock lock(mutex_);
      // Comparing generations, not job pointers, keeps a worker from repeating a job yet lets the
      // same object be given again.
      job_given_.wait(lock, [&] { return closing_ || generation_ != served; });
      if (closing_) return;
      served = generation_;
      job = job_;
    }
    job->work(worker);
    {
      std::lock_guard lock(mutex_);
      --working_;
    }
    job_done_.notify_all();
  }
}

void Pool::start(Job& job) {
  {
    std::lock_guard lock(mutex_);
    job_ = &job;
    working_ = threads_.size();
    ++generation_;
  }
  job_given_.notify_all();
}

void Pool::finish() {
  std::unique_lock lock(mutex_);
  job_done_.wait(lock, [&] { return working_ == 0; });
}

}  // namespace keyline_check
