/*
 * Records go to a temporary file that takes the target's name only when keep() succeeds; until
 * then path_ stays set, which makes the destructor remove it.
 */
#include "ovlogic/temporary_text_file.h"

#include <system_error>
#include <utility>

#include "ovbase/dictionary/bst.h"
#include "runtime/core/platform.h"
#include "runtime/data/file_manager.h"

namespace ovlogic {

namespace fs = std::filesystem;

TemporaryTextFile::TemporaryTextFile(rt::FileManager& file, fs::path target) : file_(file), target_(std::move(target)) {}

TemporaryTextFile::~TemporaryTextFile() {
  if (open_) file_.close();
  if (!path_.empty()) {
    std::error_code ec;
    fs::remove(path_, ec);
  }
  BST::EXPORT = target_.string();
}

rt::data::Status TemporaryTextFile::open() {
  // Set before the open is tried, so whatever a failed open leaves behind is removed too.
  path_ = rt::temporary_beside(target_);
  BST::EXPORT = path_.string();
  const rt::data::Status st = file_.try_open();
  open_ = st == rt::data::Status::Ok;
  return st;
}

rt::data::Status TemporaryTextFile::insert() { return file_.try_insert(); }

bool TemporaryTextFile::keep() {
  // Closed before the rename, so the target name never shows a file still being written.
  file_.close();
  open_ = false;
  std::error_code ec;
  fs::rename(path_, target_, ec);
  if (ec) return false;
  path_.clear();
  return true;
}

}  // namespace ovlogic
