#pragma once
// The to-be-invoiced list: the lines of the invoices still being composed, invoice by invoice,
// with a total per invoice in its own currency and a grand total in the administration's,
// printed through the preview or written to a sheet. Its options window is opened by the
// invoice list's "Lijst" on the tab of the open invoices, which leaves the status of that tab in
// the thread's VERKOOPFACTUUR buffer.

#include <cstdint>
#include <string_view>

namespace rt::ui {
struct PrintOptionsDecl;
}

namespace ovtrade::invoicing {

// The options window for the invoices of `status`.
rt::ui::PrintOptionsDecl to_invoice_options(std::uint8_t status);

// The report of the invoices of `status`, of one customer (0: all), to the printer or ("E")
// a sheet.
void report_to_invoice(std::uint8_t status, std::int32_t customer, std::string_view output);

// The debtor lookup of the list reports' customer option: true with the chosen relation in
// the RELATIE buffer.
bool look_up_debtor();

}  // namespace ovtrade::invoicing

void PresetNogTeFactureren();
void ReportNogTeFactureren(std::int32_t customer, std::string_view output);
