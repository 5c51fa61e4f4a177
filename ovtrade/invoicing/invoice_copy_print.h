#pragma once
// Printing sales invoices again without processing them a second time: one invoice as a copy
// (or, without a number, as a proforma) to the printer, by mail with an optional payment link, or
// as an electronic invoice; or every numbered invoice of a period as a copy on the printer.

#include <cstdint>
#include <string>
#include <vector>

namespace rt::ui {
struct PrintOptionsDecl;
}

namespace ovtrade::invoicing {

// The payment requests of an invoice as its print reads them (status, token), in key order.
struct PaymentRequestRow {
  std::uint8_t status = 0;
  std::string token;
};

// What the print does about a payment link: the token of the first OPEN request (reused),
// none at all once a request has reached its maximum, else a new request.
struct PaymentLinkChoice {
  std::string token;
  bool make_new = false;
};
PaymentLinkChoice choose_payment_request(const std::vector<PaymentRequestRow>& rows);

// The window for the invoice with `invoice` as its VKF:ID (in the thread's VERKOOPFACTUUR
// buffer, its customer in RELATIE's), or 0 for the period's copies.
rt::ui::PrintOptionsDecl invoice_copy_window(std::int32_t invoice);

}  // namespace ovtrade::invoicing

void PresetKopieFactuur(std::int32_t invoice);
