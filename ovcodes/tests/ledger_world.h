#pragma once
// A small ledger for the currency tests: an administration in euros with a fiscal year 2026
// whose February is closed, a dollar account and its balance, debtor and creditor groups,
// their relations and open items in dollars and in euros, a memorial journal and an
// exchange-difference account. Stored on the calling thread.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/decimal.h"

namespace ovcodes::testing {

// Rows as "document|journal|number|line|account|relation|invoice|amount", in id order.
struct BookedLine {
  std::int32_t document = 0;
  int journal = 0;
  std::int32_t number = 0;
  int line = 0;
  std::int32_t account = 0;
  std::int32_t relation = 0;
  std::int32_t invoice = 0;
  std::string amount;
  friend bool operator==(const BookedLine&, const BookedLine&) = default;
};

void build_ledger_world();
// A debtor in dollars whose group does not exist.
void add_debtor_without_group();
// Every line of the revaluation's journal (90), in document and line order.
std::vector<BookedLine> memorial_lines();
int documents_in_journal(int journal);
// Adds `count` debtors with one dollar invoice each (the benchmark's open items).
void add_dollar_invoices(int count, int first_relation);

}  // namespace ovcodes::testing
