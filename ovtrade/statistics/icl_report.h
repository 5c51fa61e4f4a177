#pragma once
// The EU supplies listing for the declaration of intra-community supplies (ICP): the numbered
// sales invoices of a period without VAT to customers in other EU countries, by country,
// customer and invoice, printed or as a sheet; or their lines per country, customer and
// article with goods codes and weights. Beside them what the ledger booked on VAT-return
// rubric 3b in the period, so that postings without invoices show.

#include <cstdint>
#include <string>
#include <vector>

#include "ovtrade/eu_listing.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/ui/kit/print_options.h"

namespace ovtrade::statistics {

// One invoice of the listing.
struct IclInvoice {
  std::string country, country_name;
  std::int16_t cbs = 0;
  std::int32_t customer = 0;
  std::string name, street, postcode, place, vat_number;
  std::int32_t invoice = 0;
  rt::DateNum date = 0;
  std::string currency;
  rt::Decimal rate;
  rt::Decimal total;   // in the invoice's currency
  rt::Decimal amount;  // in the administration's
  bool foreign = false;
};

// The period's invoices, by country, customer and invoice number; false when the store failed.
bool icl_invoices(rt::DateNum from, rt::DateNum to, std::vector<IclInvoice>& out);

// The lines of those invoices summed per country, customer and article, each line's amount in
// the administration's currency at its invoice's rate; false when the store failed.
bool icl_articles(rt::DateNum from, rt::DateNum to, std::vector<ovtrade::EuArticle>& out);

rt::ui::PrintOptionsDecl icl_options();

}  // namespace ovtrade::statistics

void PresetICL();
void ReportICL(rt::DateNum from, rt::DateNum to);
void ExcelICL(rt::DateNum from, rt::DateNum to);
void ExcelICLartikel(rt::DateNum from, rt::DateNum to);
