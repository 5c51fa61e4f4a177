#pragma once
// The added value per sales invoice of a period: the cost of its lines at the warehouse price,
// their revenue in the administration's currency and the margin, with the margin as a
// percentage of the revenue; for every invoice, one customer's or one territory's. Printed
// with or without its lines, or one sheet row per invoice.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/ui/kit/print_options.h"

namespace ovtrade::statistics {

// One invoice line as the report counts it.
struct AddedValueLine {
  std::int32_t id = 0;  // VKF:ID: the invoice the line belongs to, numbered or not
  std::int32_t invoice = 0;
  rt::DateNum date = 0;
  std::int32_t customer = 0;
  std::string name;
  std::uint8_t payment_condition = 0;
  std::string article, description;
  rt::Decimal revenue;  // at the invoice's rate
  rt::Decimal cost;     // REG:MagazijnPrijs
};

// The period's lines, by invoice number and invoice, each invoice's lines in their order; of
// one customer where `customer` is not 0, else of one territory where `territory` is given.
// False when the store failed.
bool added_value_lines(rt::DateNum from, rt::DateNum to, std::int32_t customer, std::string_view territory,
                       std::vector<AddedValueLine>& out);

// One invoice's figures.
struct AddedValueInvoice {
  const AddedValueLine* first = nullptr;
  rt::Decimal cost, revenue, margin, percentage;
};
// The lines' invoices, breaking on the invoice itself (two unnumbered invoices stay two).
std::vector<AddedValueInvoice> added_value_invoices(const std::vector<AddedValueLine>& lines);

rt::ui::PrintOptionsDecl added_value_options();

}  // namespace ovtrade::statistics

void PresetToegevoegdeWaarde();
void ReportToegevoegdeWaarde(rt::DateNum from, rt::DateNum to, std::uint8_t short_list, std::int32_t customer,
                             std::string_view territory, std::string_view output);
