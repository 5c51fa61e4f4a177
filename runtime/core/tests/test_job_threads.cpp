#include "runtime/core/job_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <memory>
#include <string>

namespace {

struct Job {
  int number = 0;
  std::string result;
  unsigned thread = 0;
  bool done = false;
};

// Jobs handed out and taken back in turn, a few in flight, as a file's writer does: each comes
// back with its own work done, whether the threads are woken for every job or for every few
// (also when fewer than that are left at the end), and jobs still queued when the threads are
// let go are done first.
TEST(JobThreads, JobsComeBackInTurnWithTheirWorkDone) {
  for (const unsigned wake_every : {1u, 4u, 100u}) {
    SCOPED_TRACE(wake_every);
    std::atomic<int> ran{0};
    rt::JobThreads<Job> threads(
        [&ran](Job& j, unsigned thread) {
          j.result = "blok " + std::to_string(j.number * 2);
          j.thread = thread;
          ++ran;
        },
        wake_every);
    ASSERT_GE(threads.threads(), 1u);
    std::deque<std::shared_ptr<Job>> pending;
    int next = 0;
    for (int i = 0; i < 1000; ++i) {
      auto job = std::make_shared<Job>();
      job->number = i;
      pending.push_back(job);
      threads.submit(job);
      while (pending.size() > 2 * threads.threads() + 1 || (i == 999 && !pending.empty())) {
        threads.wait(*pending.front());
        EXPECT_EQ(pending.front()->number, next);
        EXPECT_EQ(pending.front()->result, "blok " + std::to_string(next * 2));
        EXPECT_LT(pending.front()->thread, threads.threads());
        pending.pop_front();
        ++next;
      }
    }
    EXPECT_EQ(next, 1000);
    EXPECT_EQ(ran, 1000);
  }

  std::atomic<int> ran{0};
  {
    rt::JobThreads<Job> threads([&ran](Job&, unsigned) { ++ran; }, 1000);
    for (int i = 0; i < 50; ++i) threads.submit(std::make_shared<Job>());
  }
  EXPECT_EQ(ran, 50);
}

}  // namespace
