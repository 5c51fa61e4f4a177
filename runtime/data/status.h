#pragma once
// Outcome codes of the storage drivers and the file managers. An operation returns
// Status::Ok or one of these; the file manager turns a failure into its numbered message
// (the code and its text become %ErrorCode and %ErrorText).

#include <string_view>

namespace rt::data {

enum class Status : int {
  Ok = 0,
  FileNotFound = 2,        // the table does not exist and was not to be created
  AccessDenied = 5,        // the store could not be opened for writing
  InvalidFileName = 27,    // the file name does not name a table
  NotOpen = 37,            // the table was used before it was opened
  RecordLocked = 32,       // held by another thread or workstation
  RecordNotAvailable = 33, // no current record (read past the end, no position)
  NoRecord = 35,           // no record with that key value or position
  DuplicateKey = 40,       // a unique key would hold the same value twice
  InvalidValue = 47,       // a value the field cannot hold (too long, out of range, not in cp1252)
  TransactionActive = 56,  // a transaction was begun inside another one
  TransactionTimeout = 57, // the store stayed busy beyond the transaction's wait
  RecordChanged = 89,      // changed or deleted by another user since it was read
  StoreError = 90,         // any other failure of the store; detail in the driver's error text
  NoTransaction = 91,      // commit or rollback without a transaction
};

// Dutch text of a status, as shown in %ErrorText.
std::string_view status_text(Status s);

}  // namespace rt::data
