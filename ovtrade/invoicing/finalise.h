#pragma once
// Finalising and sending sales invoices: one invoice as its window, order processing and the
// advance invoice ask for it (posted, a payment request where asked, the document, the paper
// copies), or every open invoice that may go in one bulk run with consecutive numbers, each
// sent the way its customer wants. Every document's outcome is kept: a run ends with the
// printable list of the invoices that were posted but did not go out.
//
// Runs on the caller's thread with its buffers; the document is called by name
// ("ReportVerkoopFactuur"), with the invoice in the VERKOOPFACTUUR buffer.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/date.h"
#include "runtime/ui/kit/arguments.h"

namespace ovtrade::invoicing {

// What the user chose in the window (or a caller passes).
struct SendChoices {
  std::int32_t number = 0;  // the (first) invoice's number
  rt::DateNum date = 0;
  std::uint8_t layout = 0;  // the layout when the customer has none of his own
  std::string printer;      // the printer of the run; empty: the program's
  std::string output = "P";  // single run: "P" print, "M" mail, "I" EDI
  std::string email;         // single run, "M": the address
  std::uint8_t payment_request = 0;  // single run, "M": a payment request goes along
};

// An invoice that was not sent: posted and numbered, or (number 0) left open by the failure
// that ended the run.
struct NotSent {
  std::int32_t number = 0;
  std::int32_t customer = 0;
  std::string why;
};

struct RunOutcome {
  int posted = 0;
  // The run ended before its last invoice: a posting failed (told in its box) or the printer
  // could not be reached.
  bool stopped = false;
  std::vector<NotSent> not_sent;
};

// What the document answered (ovprint/document_outcome.h): empty when it went out, else why
// not in Dutch ("Mislukt", "Geannuleerd"); the document has told the user the details.
std::string document_failure(const rt::ui::Result& answer);

// Finalises the open invoice `id` with the choices and sends it: its document to the chosen
// output, then the paper copies. The posting's failure is told in its box; an invoice that is
// gone, "Factuur niet gevonden". False when nothing was posted.
bool finalise_invoice(std::int32_t id, const SendChoices& choices, RunOutcome& outcome);

// The bulk run: every open, unblocked invoice whose order is complete, taken first in their
// order, finalised with consecutive numbers from `choices.number` and sent as each customer
// wants (EDI, mail to his or his invoice contact's address, else printed), with the copies.
// The first failure ends the run and uses no number. Mail settings are checked once, before
// anything is posted, when any of the invoices would be mailed.
RunOutcome finalise_open_invoices(const SendChoices& choices);

// The invoices of `outcome.not_sent` as a report in the print preview, from which the user
// prints it; nothing when the list is empty.
void print_not_sent(const RunOutcome& outcome);

}  // namespace ovtrade::invoicing
