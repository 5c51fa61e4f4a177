#pragma once
// The desktop's opener as the tests install it: it keeps what it is asked to open instead of
// starting a program (a sheet, a letter, a web address). Safe to ask from the thread of a
// report and the test's own at once.
//
//   auto opener = std::make_shared<ovtest::RecordingOpener>();
//   auto previous = rt::office::set_document_opener(opener);
//   ...
//   EXPECT_EQ(opener->opened(), std::vector<std::filesystem::path>{folder / "lijst.xlsx"});
//   rt::office::set_document_opener(previous);

#include <atomic>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

#include "runtime/office/desktop_open.h"

namespace ovtest {

class RecordingOpener final : public rt::office::DocumentOpener {
public:
  bool open(const std::filesystem::path& file) override {
    const std::lock_guard lock(mutex_);
    opened_.push_back(file);
    return answer;
  }
  bool compose(const rt::office::MailDraft& draft) override {
    const std::lock_guard lock(mutex_);
    drafts_.push_back(draft);
    return answer;
  }
  // The mails it was asked to open in the mail program, in order.
  std::vector<rt::office::MailDraft> drafts() const {
    const std::lock_guard lock(mutex_);
    return drafts_;
  }
  // What it was asked to open, in order.
  std::vector<std::filesystem::path> opened() const {
    const std::lock_guard lock(mutex_);
    return opened_;
  }
  // The same, forgetting it.
  std::vector<std::filesystem::path> take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(opened_, {});
  }
  void clear() { take(); }

  // What open answers: false as when the desktop has no program for the file.
  std::atomic<bool> answer{true};

private:
  mutable std::mutex mutex_;
  std::vector<std::filesystem::path> opened_;
  std::vector<rt::office::MailDraft> drafts_;
};

}  // namespace ovtest
