#pragma once
// The invoice book: the sales invoices of a period, one line each, with turnover excluding and
// including VAT and the VAT in the administration's currency (a foreign invoice converted at its
// own rate, its own amount beside), the period's totals and a VAT breakdown by code and
// percentage; printed through the preview or written to a sheet.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace rt::ui {
struct PrintOptionsDecl;
}

namespace ovtrade::invoicing {

// One entry of the VAT breakdown: the turnover and VAT of one code at one percentage.
struct VatEntry {
  std::uint8_t code = 0;
  rt::Decimal percentage, turnover, vat;
};

// Adds the amounts to the entry of the same code and percentage, or a new one.
void add_vat(std::vector<VatEntry>& entries, const VatEntry& e);

// The options window's period: the month before the booking date's, and the month of any day.
rt::DateNum first_of_previous_month(rt::DateNum booking);
rt::DateNum last_of_month(rt::DateNum day);

rt::ui::PrintOptionsDecl invoice_book_options();
void report_invoice_book(rt::DateNum from, rt::DateNum to, std::int32_t customer, std::string_view output);

}  // namespace ovtrade::invoicing

void PresetVerkoopFacturen();
void ReportVerkoopFacturen(rt::DateNum from, rt::DateNum to, std::int32_t customer, std::string_view output);
