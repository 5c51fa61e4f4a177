#pragma once
// The journal exchange file: fixed-width lines through which the entries of one journal, year
// and range of periods go to another administration. One header line (administration and
// year), per entry a D line followed by a G line for each of its lines, and a closing S line
// with counts and control totals. The layout is declared here once; the export and the import
// both go through it.

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/core/fixed_record.h"

#include <cstdint>
#include <string>

namespace ovledger::statements::exchange {

const rt::FixedRecord& header_record();   // "H"
const rt::FixedRecord& entry_record();    // "D"
const rt::FixedRecord& line_record();     // "G"
const rt::FixedRecord& closing_record();  // "S"

// One journal document as the file carries it.
struct Entry {
  int journal = 0;
  std::string journal_kind;  // the kind of the exported journal
  long long document = 0;
  int period = 0;
  rt::DateNum date = 0;
  rt::DateNum due_date = 0;
  long long account = 0;
  long long relation = 0;
  long long invoice = 0;
  std::string currency;
  rt::Decimal rate;
  std::string description;
  int input_check = 0;
  rt::Decimal opening_balance;
  rt::Decimal closing_balance;
  std::string order_kind;
  int order_batch = 0;
  int status = 0;
  long long id = 0;
};

// One ledger line as the file carries it.
struct Line {
  rt::Decimal number;
  int period = 0;
  rt::DateNum date = 0;
  long long account = 0;
  long long relation = 0;
  std::string description;
  rt::Decimal amount;
  rt::Decimal foreign_amount;
  int vat_code = 0;
  rt::Decimal vat_amount;
  int vat_inclusive = 0;
  long long invoice = 0;
  int cost_centre = 0;
  long long entry_id = 0;
  long long original_invoice = 0;
};

// The lines of the file; each throws rt::FixedRecordError for a value its field cannot hold,
// naming the record and the field.
std::string header_line(int administration, int year);
std::string entry_line(const Entry& entry);
std::string line_line(const Line& line);

// The counts and control totals of the closing line. A zero amount counts on the credit side,
// where it adds nothing, so the totals follow from the G lines alone.
struct Totals {
  long long entries = 0;
  long long lines = 0;
  rt::Decimal debit;
  rt::Decimal credit;
  void add_entry() { ++entries; }
  void add_line(const rt::Decimal& amount);
  std::string closing_line() const;
};

}  // namespace ovledger::statements::exchange
