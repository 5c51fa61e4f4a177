#pragma once
// The memory a benchmark's step holds: the growth of the process's anonymous resident memory
// (RssAnon of /proc/self/status, Linux), sampled while the step runs, peak against start.
// getrusage's peak counts every resident page, the pages of files mapped into memory too: the
// embedded store reads its files through a map of up to 1 GB, so reading a large table once
// raised that peak by the part of the file it touched. Those pages are the system's file
// cache, which it takes back as it needs, not memory the step holds.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

namespace ovtest {

// The anonymous resident memory now, in MB; 0 where the system does not tell.
inline double anonymous_mb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("RssAnon:", 0) == 0) return std::stod(line.substr(8)) / 1024.0;  // in kB
  return 0;
}

// Samples from construction to growth_mb(), every few milliseconds (a short peak between two
// samples can be missed; a step that holds its rows holds them far longer).
class PeakMemory {
 public:
  PeakMemory() : start_(anonymous_mb()), peak_(start_), sampler_([this] { sample(); }) {}
  ~PeakMemory() { stop(); }
  PeakMemory(const PeakMemory&) = delete;
  PeakMemory& operator=(const PeakMemory&) = delete;

  // The peak's growth over the start, in MB; ends the sampling.
  double growth_mb() {
    stop();
    return peak_ - start_;
  }

 private:
  void sample() {
    std::unique_lock lock(mutex_);
    while (!stopped_) {
      peak_ = std::max(peak_, anonymous_mb());
      wake_.wait_for(lock, std::chrono::milliseconds(5));
    }
    peak_ = std::max(peak_, anonymous_mb());
  }
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    wake_.notify_one();
    if (sampler_.joinable()) sampler_.join();
  }

  const double start_;
  double peak_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopped_ = false;
  std::thread sampler_;
};

}  // namespace ovtest
