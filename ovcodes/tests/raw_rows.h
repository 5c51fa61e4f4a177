#pragma once
// Rows stored as they stand, past the table's rules and triggers: the rows of other tables that
// a code table's test needs beside it (persons, relations, activities), which check much else.

#include <gtest/gtest.h>

#include <functional>

#include "runtime/data/driver.h"
#include "runtime/data/file_manager.h"

namespace ovcodes::testing {

inline void raw_insert(rt::FileManager* file, const std::function<void()>& fill) {
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->open(), rt::Severity::Benign);
  file->buffer().clear();
  fill();
  rt::data::RowId id = 0;
  ASSERT_EQ(file->table_store()->insert(file->buffer(), id), rt::data::Status::Ok);
  file->close();
}

}  // namespace ovcodes::testing
