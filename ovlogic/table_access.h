#pragma once
// The calling thread's file managers of the tables this library reads and writes, and the
// frame every operation puts around its use of one. Not part of the library's interface.
//
// Each table is reached through one function, so that when the root library gives every thread
// its managers, only these functions change.

#include "runtime/data/file_manager.h"

namespace ovlogic {

rt::FileManager& basisvar_file();
rt::FileManager& configuratie_file();
rt::FileManager& usersbev_file();
rt::FileManager& iphold_file();
rt::FileManager& userstmp_file();

// Opens the table for one operation and, when the operation is done, closes it and puts the
// caller's buffer and reading position back: a caller that works on the same table finds it
// as it left it. With `report`, a table that cannot be opened is reported (else silent).
class TableUse {
public:
  TableUse(rt::FileManager& file, bool report);
  ~TableUse();
  TableUse(const TableUse&) = delete;
  TableUse& operator=(const TableUse&) = delete;

  explicit operator bool() const { return opened_; }

private:
  rt::FileManager& file_;
  rt::FileManager::State saved_;
  bool opened_ = false;
};

}  // namespace ovlogic
