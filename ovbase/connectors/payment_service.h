#pragma once
// TIKKIEBETAALVERZOEK: the payment-request service (JSON over HTTPS). A create asks the service
// for a request for an invoice, a sales order, a reminder or an account statement and keeps it
// as a TIKKIE row; a query reads the state of a request made earlier and writes its row only
// when the status or the amount paid changed. It runs on the caller's thread without a window:
// a refusal is shown in one message box under "Fout" and the result is then empty.
//
// Only an answer of 2xx that holds what the service always sends (the token, the link and the
// amount of a new request; the status and the amount paid of a query) writes or changes a row.
// A create whose answer never came is not sent again by the program: the service may have made
// it, so the user is sent to the app to look before asking again. A service that asks to wait
// (429, 503) is waited for as it says, at most twice and at most 10 seconds each, and then asked
// again.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace ovbase::connectors {

// kind: "F" invoice, "V" sales order, "A" reminder, "R" statement of account (blank: "F");
// document: the number (F, V) or the description itself (A, R). The record buffer of the kind
// (VKF, VKO, AAN, OPP) holds the document. expiry 0: none sent.
// Create (token blank): the new request's token. Query (token given): its status number as text.
// Empty after any refusal, which has been shown.
std::string TIKKIEBETAALVERZOEK(std::string_view token, std::string_view kind = {}, std::string_view document = {},
                                std::string_view currency = {}, const rt::Decimal& amount = {},
                                rt::DateNum expiry = 0);

// The statuses kept in TIK:STATUS.
enum PaymentStatus : std::uint8_t {
  payment_unknown = 0,
  payment_open = 1,
  payment_closed = 2,
  payment_expired = 3,
  payment_max_yield = 4,
  payment_max_payments = 5,
  payment_part_paid = 6,
  payment_paid = 7,
};
// The service's "status" text as its number (the service's capitals do not matter).
std::uint8_t payment_status_of(std::string_view status);

// What the calls read of the day and the hour (the statement's reference), how they wait for a
// service that asks them to (false: stopped), and how long a silent service is waited for. The
// program's own unless set; tests set their own, which never sleep. An empty member (a zero
// time) keeps the program's.
struct PaymentServiceTiming {
  std::function<rt::DateNum()> today;
  std::function<rt::TimeNum()> now;
  std::function<bool(std::chrono::seconds)> wait;
  std::chrono::milliseconds idle_timeout{0};
};
void set_payment_service_timing(PaymentServiceTiming timing);

inline constexpr std::string_view payment_request_failed_text = "Er kan geen betaalverzoek worden aangemaakt.";

}  // namespace ovbase::connectors
