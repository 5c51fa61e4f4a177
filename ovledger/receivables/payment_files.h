#pragma once
// What the two payment files of a telebanking entry (SEPA and CLIEOP03) share around their
// writers: where the file goes, the question before one is replaced, the progress window that
// may stop the writing and the message after a file that was not made.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/ui/process_manager.h"

namespace ovledger::payment_files {

// The caption of the options and progress windows of payments or collections.
std::string caption(bool collections);

// The folder of the files: the administration's `setting` ("SepaFolder", "ClieOp03Folder"),
// else the workstation's export folder (under the working folder unless set).
std::filesystem::path folder(std::string_view setting);

// The number of the next file after `stored` (a counter setting): one more, `last` followed by
// 1, and 1 after anything unreadable.
std::int16_t next_number(std::string_view stored, std::int16_t last);

// Whether `file` may be written: it is not there, or the user agrees to have it replaced
// (No is the default). The old file goes only when the new one is complete.
bool may_write(const std::string& file);

// The window the writing shows while it runs, opened at its first order: a bar and
// "Annuleren", which stops the writing at its next order.
class Progress {
public:
  explicit Progress(bool collections) : collections_(collections) {}
  // Shows `done` orders of `of`; false once the user stopped the writing.
  bool go_on(std::size_t done, std::size_t of);

private:
  bool collections_;
  std::optional<rt::ui::WorkProgress> shown_;
};

// Tells the user the file was not made, after the writer told why.
void tell_failed();

}  // namespace ovledger::payment_files
