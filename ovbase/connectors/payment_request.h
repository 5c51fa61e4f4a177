#pragma once
// The payment request for a document: the one way the documents and their print windows ask the
// payment-request service (TIKKIEBETAALVERZOEK) for a request and read the link it made. The
// service itself is called by name: until the program has it, no request is made and every
// document prints without a link.

#include <string>
#include <string_view>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace ovbase {

// What the request is for: kind "F" an invoice, "V" a sales order, "A" a reminder, "R" an
// account statement; the document's number or text, its currency and amount, and the day the
// request expires (0: the service's own term).
struct PaymentRequest {
  std::string kind;
  std::string document;
  std::string currency;
  rt::Decimal amount;
  rt::DateNum expiry = 0;
};

// Whether the program has the payment-request service.
bool payment_requests_available();

// What came of a request: the request's token and its payment link, both empty when none was
// made (the service tells its own failures).
struct PaymentLink {
  std::string token;
  std::string url;
};
// Asks the service for the request and reads its row (TIKKIE by its token) for the link; the
// TIKKIE buffer holds that row afterwards, or is cleared.
PaymentLink request_payment(const PaymentRequest& request);

// Asks the service for the current state of the request with `token` (its query): the service
// brings the request's TIKKIE row up to date itself. False when it could not tell (it answers
// nothing: the service unreachable, the token unknown to it) or the program lacks it.
bool query_payment_request(std::string_view token);

// The link of the request already made for reminder `reminder` (TIK:AANMANING); empty when there
// is none. The TIKKIE buffer holds that row afterwards, or is cleared.
std::string reminder_payment_link(std::int32_t reminder);

}  // namespace ovbase
