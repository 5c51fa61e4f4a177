#pragma once
// The number and date a new invoice is proposed, before it is finalised: the print window for
// one invoice and its bulk run, and the periodic run show this proposal and let the user change
// it within its bounds. Only a proposal: the posting checks the number again as it writes it.

#include <cstdint>
#include <vector>

#include "runtime/core/date.h"
#include "runtime/core/messages.h"

namespace ovtrade::invoicing {

// Who asks: the print window for one invoice, its bulk run, or the periodic run.
enum class NumberRun : std::uint8_t { Single, Bulk, Periodic };

struct NumberProposal {
  // The proposed number, which is also the lowest the user may give.
  std::int32_t number = 1;
  // The user may choose the number: the administration's first invoice, or the first of a new year.
  bool number_editable = false;
  // The proposed date: the date asked, raised to the last invoice's date when it was before.
  rt::DateNum date = 0;
  // The dates the user may give, both included; 0: no bound on that side.
  rt::DateNum lowest_date = 0;
  rt::DateNum highest_date = 0;
  // The invoice the proposal follows (what the window shows after "LaatsteFactuur"); 0: none.
  std::int32_t last_number = 0;
  rt::DateNum last_date = 0;
  // What the window tells the user before it shows, in this order.
  std::vector<rt::Message> messages;
};

// The proposal for an invoice dated `date` (the booking date) in the open administration, from
// the stored invoices with a number and the settings "EersteFactuur" and "SyncFactuurDatum":
// the last number + 1, or "EersteFactuur" (1 when 0) for the first invoice, raised to it for the
// first of a new year; a single invoice in a booking year before the last invoice's takes the
// gap after that year's highest number when there is one.
NumberProposal propose_invoice_number(NumberRun run, rt::DateNum date);

}  // namespace ovtrade::invoicing
