/*
 * Opens a list of tables in order and undoes that in reverse on destruction. The constructor saves
 * positions first if asked, then announces the closed tables to their connections, then opens
 * until one fails. The destructor closes what was opened before it restores the saved positions.
 */
#include "runtime/data/open_guard.h"

#include <algorithm>

namespace rt {

namespace {

bool open_one(FileManager& file, bool report) {
  return report ? file.open() == Severity::Benign : file.try_open() == data::Status::Ok;
}

bool open_one(RelationManager& relate, bool report) {
  return report ? relate.open() == Severity::Benign : relate.try_open() == data::Status::Ok;
}

}  // namespace

OpenGuard::OpenGuard(std::initializer_list<Table> tables, Options options) {
  if (options.keep_position) {
    for (const Table& t : tables) {
      // For a relation manager only its own file's state is saved, not those of the related
      // tables.
      FileManager* file = t.relate_ != nullptr ? &t.relate_->file() : t.file_;
      if (file != nullptr) saved_.push_back({file, file->save_state()});
    }
  }
  // The tables not open yet are asked about together where the store can.
  std::vector<FileManager*> files;
  // Relation entries are left out: two closed files and one relation announce two tables.
  if (tables.size() > 1)
    for (const Table& t : tables)
      if (t.file_ != nullptr && !t.file_->opened()) files.push_back(t.file_);
  const std::vector<data::Connection*> told =
      files.size() > 1 ? FileManager::expect_opens(files) : std::vector<data::Connection*>{};
  complete_ = true;
  for (const Table& t : tables) {
    const bool ok = t.relate_ != nullptr ? open_one(*t.relate_, options.report)
                    : t.file_ != nullptr  ? open_one(*t.file_, options.report)
                                          : false;
    if (!ok) {
      complete_ = false;
      break;
    }
    opened_.push_back(t);
  }
  // Drops announced answers that an early stop left unused, so no later open takes an outdated
  // one.
  for (data::Connection* c : told) c->expect_opens({});
}

OpenGuard::~OpenGuard() {
  for (auto it = opened_.rbegin(); it != opened_.rend(); ++it) {
    if (it->relate_ != nullptr)
      it->relate_->close();
    else
      it->file_->close();
  }
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) it->file->restore_state(it->state);
}

// A table opened through its relation manager is not found here, since that entry's file_ is null.
bool OpenGuard::has(const FileManager* file) const {
  return file != nullptr &&
         std::any_of(opened_.begin(), opened_.end(), [&](const Table& t) { return t.file_ == file; });
}

bool OpenGuard::has(const RelationManager* relate) const {
  return relate != nullptr &&
         std::any_of(opened_.begin(), opened_.end(), [&](const Table& t) { return t.relate_ == relate; });
}

}  // namespace rt
