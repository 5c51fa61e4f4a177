#pragma once
// The window in which invoices are finalised and sent: one invoice ("Factuur afdrukken en
// verwerken") printed, mailed (with a payment request where the service is there) or sent as an
// EDI message, or every open invoice in bulk ("Facturen afdrukken en verwerken (bulk)"), each
// the way its customer wants. The number and date are the proposal of numbers.h; OK checks the
// date, the booking period and the mail, then runs finalise.h's run.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ovtrade/invoicing/finalise.h"
#include "ovtrade/invoicing/numbers.h"
#include "runtime/ui/kit/print_options.h"

namespace ovtrade::invoicing {

// What the window holds while it is open; its run reads it after.
struct InvoicePrint {
  std::int32_t id = 0;  // 0: the bulk run
  SendChoices choices;
  NumberProposal proposal;
  std::string last_invoice = "LaatsteFactuur";
  bool edi = false;              // the customer takes EDI messages
  bool customer_mails = false;   // the customer wants his invoices by mail
  bool euro = false;             // the invoice is in euro
  std::uint8_t customer_payment_request = 0;
  std::vector<std::string> addresses;  // the customer's known addresses, the preferred first
  std::uint8_t by_mail_client = 0;  // GLO:SENDBYOUTLOOK while the window is open
  RunOutcome outcome;
  bool ran = false;
};

// The window's declaration over its state; in single mode it reads the invoice `p->id` and its
// customer when it is made.
rt::ui::PrintOptionsDecl invoice_print_window(const std::shared_ptr<InvoicePrint>& p);

}  // namespace ovtrade::invoicing

// The window on the caller's thread; 0 the bulk run.
void PresetVerkoopFactuur(std::int32_t id);
