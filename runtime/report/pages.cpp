#include "runtime/report/pages.h"
#include "runtime/core/fault.h"
#include "runtime/core/job_threads.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <fstream>
#include <list>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace rt::report {

PageSink::~PageSink() = default;

void PageSink::add(const std::shared_ptr<const Page>& page) { add(Page(*page)); }
bool PageSink::finish() { return true; }
void PageSink::abort() {}
std::string PageSink::error() const { return {}; }

namespace {

constexpr std::size_t recent_pages = 4;
// Pages are written to the file in batches of about this many bytes: a write of its own for
// every page of a long list cost as much as encoding it.
constexpr std::size_t batch_bytes = 256 * 1024;

}  // namespace

std::filesystem::path unique_file(const std::filesystem::path& folder, const std::string& stem,
                                  const std::string& extension) {
  static const std::string process = [] {
    std::random_device random;
    return std::to_string(random()) + std::to_string(random());
  }();
  static std::atomic<unsigned> counter{0};
  return folder / ("ovrim-" + stem + "-" + process + "-" + std::to_string(counter++) + extension);
}

struct PageStore::State {
  State(int in_memory, std::filesystem::path folder) : in_memory(in_memory), folder(std::move(folder)) {}
  std::shared_ptr<const Page> read_spilled(std::size_t i);
  // The page itself where it is kept in memory, else its bytes as stored.
  std::shared_ptr<const Page> kept_or_bytes(std::size_t i, std::string& bytes);
  [[noreturn]] void unreadable(std::size_t i) const;
  void write_batch();

  const int in_memory;
  const std::filesystem::path folder;
  std::mutex mutex;
  // Per page: in memory, or its place in the file.
  struct Slot {
    std::shared_ptr<const Page> page;
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
  };
  std::vector<Slot> slots;
  std::filesystem::path file;
  std::fstream stream;
  std::uint64_t end = 0;  // what the file holds
  // The pages after `end`, encoded, until the batch is written; their slots have their
  // places in the file as they will be.
  std::string batch;
  std::vector<std::size_t> batch_slots;
  bool file_failed = false;
  // The pages read back last, so paging to and fro does not read the file each time.
  std::list<std::pair<std::size_t, std::shared_ptr<const Page>>> recent;
};

PageStore::PageStore(int in_memory, std::filesystem::path folder)
    : state_(std::make_unique<State>(in_memory < 1 ? 1 : in_memory, std::move(folder))) {}

PageStore::~PageStore() {
  if (state_->stream.is_open()) state_->stream.close();
  if (!state_->file.empty()) {
    std::error_code ec;
    std::filesystem::remove(state_->file, ec);
  }
}

void PageStore::add(Page page) { add(std::make_shared<const Page>(std::move(page))); }

void PageStore::add(const std::shared_ptr<const Page>& page_kept) {
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  State::Slot slot;
  if (static_cast<int>(s.slots.size()) < s.in_memory || s.file_failed) {
    slot.page = page_kept;
    s.slots.push_back(std::move(slot));
    return;
  }
  const Page& page = *page_kept;
  if (!s.stream.is_open()) {
    std::error_code ec;
    std::filesystem::path folder = s.folder.empty() ? std::filesystem::temp_directory_path(ec) : s.folder;
    s.file = unique_file(folder, "pages", ".tmp");
    s.stream.open(s.file, std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
    if (!s.stream.is_open()) {
      s.file_failed = true;
      s.file.clear();
      slot.page = page_kept;
      s.slots.push_back(std::move(slot));
      return;
    }
  }
  const std::size_t start = s.batch.size();
  encode_page(page, s.batch);
  slot.offset = s.end + start;
  slot.length = static_cast<std::uint32_t>(s.batch.size() - start);
  s.batch_slots.push_back(s.slots.size());
  s.slots.push_back(std::move(slot));
  if (s.batch.size() >= batch_bytes) s.write_batch();
}

void PageStore::State::write_batch() {
  State& s = *this;
  if (s.batch.empty()) return;
  s.stream.clear();
  s.stream.seekp(static_cast<std::streamoff>(s.end));
  s.stream.write(s.batch.data(), static_cast<std::streamsize>(s.batch.size()));
  s.stream.flush();
  if (!s.stream) {
    // A full disk: the batch's pages and the ones after it stay in memory.
    s.file_failed = true;
    s.stream.clear();
    for (std::size_t i : s.batch_slots) {
      Slot& slot = s.slots[i];
      std::optional<Page> page = decode_page(std::string_view(s.batch).substr(slot.offset - s.end, slot.length));
      if (!page) rt::fault<std::runtime_error>("page " + std::to_string(i + 1) + " cannot be decoded");
      slot.page = std::make_shared<const Page>(std::move(*page));
    }
  } else {
    s.end += s.batch.size();
  }
  s.batch.clear();
  s.batch_slots.clear();
}

int PageStore::count() const {
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  return static_cast<int>(s.slots.size());
}

bool PageStore::spilled() const {
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  return s.end > 0 || !s.batch.empty();
}

std::shared_ptr<const Page> PageStore::page(int i) const {
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  if (i < 0 || static_cast<std::size_t>(i) >= s.slots.size())
    rt::fault<std::out_of_range>("no page " + std::to_string(i + 1) + " of " + std::to_string(s.slots.size()));
  const State::Slot& slot = s.slots[static_cast<std::size_t>(i)];
  if (slot.page) return slot.page;
  return s.read_spilled(static_cast<std::size_t>(i));
}

std::shared_ptr<const Page> PageStore::State::kept_or_bytes(std::size_t i, std::string& bytes) {
  State& s = *this;
  const Slot& slot = s.slots[i];
  if (slot.page) return slot.page;
  for (const auto& [index, page] : s.recent)
    if (index == i) return page;
  if (slot.offset >= s.end) {
    bytes.assign(std::string_view(s.batch).substr(slot.offset - s.end, slot.length));
    return nullptr;
  }
  bytes.assign(slot.length, '\0');
  s.stream.clear();
  s.stream.seekg(static_cast<std::streamoff>(slot.offset));
  s.stream.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!s.stream) unreadable(i);
  return nullptr;
}

// The file was written by this object moments ago; if it cannot be read back the system
// failed under us, and a blank page would silently print wrong.
void PageStore::State::unreadable(std::size_t i) const {
  rt::fault<std::runtime_error>("page " + std::to_string(i + 1) + " cannot be read back from " + file.string());
}

std::shared_ptr<const Page> PageStore::State::read_spilled(std::size_t i) {
  State& s = *this;
  for (auto it = s.recent.begin(); it != s.recent.end(); ++it) {
    if (it->first != i) continue;
    s.recent.splice(s.recent.begin(), s.recent, it);
    return s.recent.front().second;
  }
  std::string bytes;
  kept_or_bytes(i, bytes);
  std::optional<Page> page = decode_page(bytes);
  if (!page) unreadable(i);
  auto shared = std::make_shared<const Page>(std::move(*page));
  s.recent.emplace_front(i, shared);
  if (s.recent.size() > recent_pages) s.recent.pop_back();
  return shared;
}

namespace {

// A run of pages on their way to a sink: those kept in memory as they are, the others as their
// bytes until a thread has decoded them.
struct Decoding {
  std::vector<std::shared_ptr<const Page>> pages;
  std::vector<std::string> bytes;
  bool done = false;
};

}  // namespace

void PageStore::send(PageSink& sink) const {
  // Pages are handed to the threads a run at a time: waking a thread costs about as much as
  // decoding a page.
  constexpr std::size_t run = 8;
  State& s = *state_;
  const auto count = static_cast<std::size_t>(this->count());
  std::unique_ptr<JobThreads<Decoding>> threads;
  std::deque<std::shared_ptr<Decoding>> ahead;
  std::size_t next = 0;
  for (std::size_t i = 0; i < count;) {
    // A few runs per thread are read ahead: enough to keep them busy, while the memory stays
    // that of a few runs.
    const std::size_t depth = threads ? 2 * threads->threads() : 1;
    while (next < count && ahead.size() < depth) {
      auto job = std::make_shared<Decoding>();
      const std::size_t n = std::min(run, count - next);
      job->pages.resize(n);
      job->bytes.resize(n);
      bool decode = false;
      {
        std::lock_guard lock(s.mutex);
        for (std::size_t k = 0; k < n; ++k) {
          job->pages[k] = s.kept_or_bytes(next + k, job->bytes[k]);
          decode = decode || !job->pages[k];
        }
      }
      next += n;
      if (decode) {
        if (!threads)
          threads = std::make_unique<JobThreads<Decoding>>([](Decoding& d, unsigned) {
            for (std::size_t k = 0; k < d.pages.size(); ++k) {
              if (d.pages[k]) continue;
              if (std::optional<Page> page = decode_page(d.bytes[k]))
                d.pages[k] = std::make_shared<const Page>(std::move(*page));
              d.bytes[k] = std::string();
            }
          });
        threads->submit(job);
      } else {
        job->done = true;
      }
      ahead.push_back(std::move(job));
    }
    std::shared_ptr<Decoding> job = std::move(ahead.front());
    ahead.pop_front();
    if (threads) threads->wait(*job);
    for (std::size_t k = 0; k < job->pages.size(); ++k, ++i) {
      if (!job->pages[k]) s.unreadable(i);
      sink.add(job->pages[k]);
      job->pages[k].reset();  // a sink that works on other threads lets the page go there
    }
  }
}

}  // namespace rt::report
