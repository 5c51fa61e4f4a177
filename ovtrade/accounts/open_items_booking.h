#pragma once
// The booking of ticked open items into the journal entry being entered: one line per ticked
// item on the relation's control account, closing its balance, and where the amount paid differs
// from the items, a line for the difference on an account of the user's choice, or the
// difference taken off the last item's line. All of it is added to the entry at once, or
// nothing is: a refused line leaves the entry as it was.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ovlogic/ledger.h"
#include "ovlogic/money.h"
#include "runtime/core/decimal.h"

namespace ovtrade::accounts {

// A ticked item as the list shows it.
struct TickedItem {
  std::int32_t relation = 0, invoice = 0;
  rt::Decimal balance, balance_foreign;  // OPP:SALDO, OPP:SALDOVV
};

// The entry the items go into, as its header stands.
struct EntryHeader {
  std::int32_t id = 0;
  std::string order;        // DBJ:OPDRACHT: "B" a payment order, "I" a direct-debit order
  std::string description;  // DBJ:OMSCHRIJVING, the difference line's
  std::string currency;     // DBJ:VALUTA
  rt::Decimal rate{1};      // DBJ:KOERS
};

// What the user chose beside the ticks.
struct BookingChoice {
  // The currency the list shows the items in (empty: the administration's); the lines then
  // carry both amounts and the difference is in that currency.
  std::string currency;
  rt::Decimal to_book;  // "Te boeken": 0 books exactly the ticked items
  bool difference_line = false;  // "Verschil automatisch afboeken"
  std::int32_t account = 0;      // its "Rekening:"
};

// The difference of a booking: what is to be booked less the ticked items' balance, 0 while
// nothing is to be booked.
rt::Decimal booking_difference(const rt::Decimal& to_book, const rt::Decimal& selected);

// The description of an item's line: a payment (amount above 0) of a payment order carries the
// relation's customer number ("12345/2026001") or else the short text, any other payment
// "Betaling factuur N"; a receipt of a direct-debit order the short text, any other receipt
// "Ontvangst factuur N". The short text is "Factuur N", "Fact. N" past eight digits.
std::string item_description(const rt::Decimal& amount, std::string_view order, std::int32_t invoice,
                             std::string_view customer_number);

// The lines the booking adds, in the items' order, without writing anything: refused (with its
// Dutch message) where a difference line is wanted without an account in the chart, or in a
// foreign currency whose rate is unknown.
ovlogic::Outcome<std::vector<ovlogic::LedgerLine>> booking_lines(const std::vector<TickedItem>& items,
                                                                 const BookingChoice& choice,
                                                                 const EntryHeader& entry);

// Adds those lines to the entry in one transaction: the numbers of the lines added, or the
// message that refused them (then nothing was added).
ovlogic::Outcome<std::vector<rt::Decimal>> book_items(const std::vector<TickedItem>& items,
                                                      const BookingChoice& choice, const EntryHeader& entry);

}  // namespace ovtrade::accounts
