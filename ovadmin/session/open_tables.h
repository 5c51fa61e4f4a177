#pragma once
// Tables a procedure opens for its whole run and closes when it ends, however it ends. Not
// part of the library's interface.

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "runtime/data/file_manager.h"

namespace ovadmin {

class OpenTables {
public:
  // Opens the tables in order up to the first that cannot be opened, which is reported (one
  // message, however many tables a broken store would refuse).
  explicit OpenTables(std::initializer_list<rt::FileManager*> files) {
    for (rt::FileManager* f : files) {
      if (f == nullptr || f->open() != rt::Severity::Benign) break;
      opened_.push_back(f);
    }
  }
  ~OpenTables() {
    for (auto it = opened_.rbegin(); it != opened_.rend(); ++it) (*it)->close();
  }
  OpenTables(const OpenTables&) = delete;
  OpenTables& operator=(const OpenTables&) = delete;

  bool has(const rt::FileManager* f) const {
    return std::find(opened_.begin(), opened_.end(), f) != opened_.end();
  }

private:
  std::vector<rt::FileManager*> opened_;
};

}  // namespace ovadmin
