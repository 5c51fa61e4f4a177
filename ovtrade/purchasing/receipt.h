#pragma once
// Goods receipt: booking the received lines of the purchase order in IKO's buffer into stock,
// with the price updates the user chose (the supplier's price list, the mixed warehouse price,
// the mutation price), the memorial journal entry and the row of goods received but not yet
// invoiced when the financial stock is booked at receipt, the order closed (status 9) and what
// is still open carried to a backorder document under the same number with the next sequence.
//
// All of it is one transaction (one second's wait): a line, a price, the journal, the list row,
// the header or the backorder that cannot be written rolls every table and number back, and the
// run answers the error text. Messages that do not end the run wait until after the commit.

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/core/messages.h"

namespace ovtrade::purchasing {

// The choices of the receipt window.
struct ReceiptChoices {
  rt::DateNum date = 0;
  char moment = 'I';  // 'M': the financial stock is booked at receipt; else at the purchase invoice
  std::int32_t to_receive_account = 0;  // "RekeningTeOntvangenFacturen"
  std::uint8_t journal = 0;             // "DagboekMemo" or "DagboekInkopen"
  std::string description;              // "Inkooporder 12-01"
  bool mix = false;                     // "Mengprijs toepassen"
  bool mutation = false;                // "Magazijnprijs bijwerken"
  bool price_list = false;              // "Inkoopprijs bijwerken"
  rt::Decimal rate{1};                  // the order currency's rate
};

// The window's defaults for the order in IKO's buffer, from the settings and the booking date.
ReceiptChoices receipt_defaults();

// The memorial entry of the receipt, one entry per account in order of creation, with the
// price difference d and the receipt total T (the purchase value in the base currency).
struct PreviewEntry {
  std::int32_t account = 0;
  std::string name;
  rt::Decimal amount;  // debit positive
};
struct JournalPreview {
  std::vector<PreviewEntry> entries;
  rt::Decimal difference, total;
};
JournalPreview journal_preview(const ReceiptChoices& choices);

struct ReceiptOutcome {
  bool written = false;
  std::string error;                  // why nothing was written
  std::vector<rt::Message> notices;   // told once the transaction is over
  bool mutation_changed = false;      // an article's mutation price was set
  std::int64_t backorder_id = 0;      // the backorder document made, 0 when none
  std::set<std::pair<std::string, std::uint8_t>> pairs;  // the stock rows the receipt touched
};

// The receipt of the order in IKO's buffer; IKO's buffer holds the processed order afterwards
// (as it was, when nothing was written).
ReceiptOutcome book_receipt(const ReceiptChoices& choices);

// The message of a receipt that wrote nothing: the error with ", probeer opnieuw." once.
rt::Message receipt_failure(const std::string& error);

}  // namespace ovtrade::purchasing
