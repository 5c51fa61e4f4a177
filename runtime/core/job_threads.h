#pragma once
// A few threads that take jobs in the order they are handed over, for work that one thread
// hands out and then takes back in that same order (a file's pages or blocks, written in turn
// while the next ones are done beside it). `Job` has a `bool done`, which these threads set,
// under their lock, when its work is over: whatever the work wrote into the job is then the
// caller's to read once wait() returns.

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace rt {

template <class Job>
class JobThreads {
public:
  // `work(job, thread)` runs on thread `thread` (0 to threads() - 1): one job at a time there.
  // The threads sleep between jobs; one is woken for every `wake_every` jobs handed over
  // (waking one costs about as much as a small job), and all whenever a job is waited for.
  JobThreads(std::function<void(Job&, unsigned)> work, unsigned wake_every = 1)
      : work_(std::move(work)), wake_every_(std::max(1u, wake_every)) {
    for (unsigned i = 0; i < threads_for_machine(); ++i) threads_.emplace_back([this, i] { run(i); });
  }
  ~JobThreads() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wanted_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  JobThreads(const JobThreads&) = delete;
  JobThreads& operator=(const JobThreads&) = delete;

  unsigned threads() const { return static_cast<unsigned>(threads_.size()); }

  // One fewer than the machine's processors, for the thread that hands the jobs out, and at
  // most four: beyond that the handing out is the limit.
  static unsigned threads_for_machine() {
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    return std::min(cores - 1, 4u);
  }

  void submit(std::shared_ptr<Job> job) {
    bool wake = false;
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(job));
      wake = idle_ > 0 && queue_.size() % wake_every_ == 0;
    }
    // One thread at a time: a busy thread takes the next job without sleeping, and a woken one
    // takes every job it finds, so that no more threads are woken than the jobs keep busy.
    if (wake) wanted_.notify_one();
  }

  void wait(const Job& job) {
    std::unique_lock lock(mutex_);
    if (job.done) return;
    if (!queue_.empty() && idle_ > 0) {
      lock.unlock();
      wanted_.notify_all();
      lock.lock();
    }
    waiting_ = true;
    finished_.wait(lock, [&] { return job.done; });
    waiting_ = false;
  }

private:
  void run(unsigned thread) {
    for (;;) {
      std::shared_ptr<Job> job;
      {
        std::unique_lock lock(mutex_);
        if (!stopping_ && queue_.empty()) {
          ++idle_;
          wanted_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
          --idle_;
        }
        if (queue_.empty()) return;  // stopping, and nothing left
        job = std::move(queue_.front());
        queue_.pop_front();
      }
      work_(*job, thread);
      bool waited_for = false;
      {
        std::lock_guard lock(mutex_);
        job->done = true;
        waited_for = waiting_;
      }
      if (waited_for) finished_.notify_all();
    }
  }

  std::function<void(Job&, unsigned)> work_;
  unsigned wake_every_;
  std::mutex mutex_;
  std::condition_variable wanted_, finished_;
  std::deque<std::shared_ptr<Job>> queue_;
  bool stopping_ = false;
  bool waiting_ = false;  // the caller waits for a job
  unsigned idle_ = 0;     // threads asleep for want of jobs
  std::vector<std::thread> threads_;
};

}  // namespace rt
