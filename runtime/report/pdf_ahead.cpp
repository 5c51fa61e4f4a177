/*
 * Writes pages into a temporary PDF on a second thread. The report's thread puts pages in a
 * bounded queue through add() and marks the last with end(); write() takes them out one by one and
 * hands them to the sink. One mutex guards the queue and the flags, and one condition variable
 * wakes both sides. save_as() waits for the writer to drain the queue, then finishes the sink and
 * copies its file.
 */
#include "runtime/report/pdf_ahead.h"

#include <string>
#include <system_error>
#include <utility>

#include "runtime/report/devices.h"

namespace rt::report {
namespace {

// Pages waiting for the writer: enough to ride out a slow page, few enough to hold nothing.
constexpr std::size_t waiting_pages = 8;

}  // namespace

std::shared_ptr<PdfAhead> PdfAhead::start(Devices& devices, const DocumentInfo& info,
                                          const std::filesystem::path& folder) {
  std::error_code ec;
  const std::filesystem::path in = folder.empty() ? std::filesystem::temp_directory_path(ec) : folder;
  if (ec) return nullptr;
  std::filesystem::path file = unique_file(in, "pdf", ".pdf");
  std::unique_ptr<PageSink> sink = devices.pdf_ahead(file, info);
  if (!sink) return nullptr;
  if (!sink->error().empty()) {
    sink->abort();
    return nullptr;
  }
  return std::shared_ptr<PdfAhead>(new PdfAhead(std::move(sink), std::move(file)));
}

// writer_ is the last member declared, so its thread starts after the queue, mutex and flags it
// uses exist.
PdfAhead::PdfAhead(std::unique_ptr<PageSink> sink, std::filesystem::path file)
    : sink_(std::move(sink)), file_(std::move(file)), writer_([this] { write(); }) {}

PdfAhead::~PdfAhead() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  // write() uses the sink outside the lock, so the sink may be aborted only after this join.
  writer_.join();
  if (!finished_) sink_->abort();  // removes the file
  std::error_code ec;
  std::filesystem::remove(file_, ec);
}

void PdfAhead::add(std::shared_ptr<const Page> page) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return waiting_.size() < waiting_pages || stopping_; });
  if (stopping_ || ended_) return;
  waiting_.push_back(std::move(page));
  changed_.notify_all();
}

void PdfAhead::end() {
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  changed_.notify_all();
}

void PdfAhead::write() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !waiting_.empty() || ended_ || stopping_; });
    if (stopping_ || waiting_.empty()) break;
    std::shared_ptr<const Page> page = std::move(waiting_.front());
    waiting_.pop_front();
    // Cleared under the same lock as the pop, or save_as() could see an empty queue and finish the
    // sink while its last page is still being added.
    idle_ = false;
    changed_.notify_all();
    lock.unlock();
    sink_->add(page);
    page.reset();
    lock.lock();
    ++written_;
    idle_ = true;
    changed_.notify_all();
  }
}

bool PdfAhead::save_as(const std::filesystem::path& file, int pages) {
  {
    std::unique_lock lock(mutex_);
    if (!ended_) return false;
    changed_.wait(lock, [this] { return (waiting_.empty() && idle_) || stopping_; });
    if (written_ != pages) return false;
  }
  if (!finished_) {
    finished_ = true;
    ok_ = sink_->finish();
  }
  if (!ok_) return false;
  std::error_code ec;
  std::filesystem::copy_file(file_, file, std::filesystem::copy_options::overwrite_existing, ec);
  return !ec;
}

}  // namespace rt::report
