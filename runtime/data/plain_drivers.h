#pragma once
// The two plain-file stores: the text file that exports and imports go through, and the file
// of fixed-length records that payment orders are written to. The table's file name is the
// path of the file (absolute, or relative to the current folder); the user chooses where an
// export goes, so any path is allowed.
//
// - AsciiStore ("ascii"): one line a record. The table has a single text field that holds the
//   line without its line end. Lines are written in code page 1252 and end in CR LF; reading
//   accepts CR LF or LF and a last line without a line end, and cuts a line that is longer
//   than the field.
// - DosStore ("dos"): records of the table's fixed record size, one after the other without
//   separators, each field at its offset in the record: texts in code page 1252 padded with
//   spaces, numbers little-endian, decimals packed, dates and times in their 4-byte layouts.
//
// Both: a record's row id is its 1-based number in the file; insert appends, reads go in file
// order. Plain files have no keys, so update, erase, hold and numbering are refused with
// StoreError, and they take no part in transactions (begin, commit and rollback do nothing).
// Text outside code page 1252 is refused with InvalidValue, never changed on the way out.

#include <memory>
#include <string_view>

#include "runtime/data/driver.h"

namespace rt::data {

class AsciiStore final : public Store {
public:
  AsciiStore();
  ~AsciiStore() override;
  std::string_view driver_name() const override { return "ascii"; }
  Connection& connection() override;

private:
  std::shared_ptr<int> token_;  // identifies this store among the thread's connections
};

class DosStore final : public Store {
public:
  DosStore();
  ~DosStore() override;
  std::string_view driver_name() const override { return "dos"; }
  Connection& connection() override;

private:
  std::shared_ptr<int> token_;
};

}  // namespace rt::data
