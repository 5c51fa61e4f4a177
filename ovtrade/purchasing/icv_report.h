#pragma once
// The EU listings for the VAT return: what was bought from suppliers (ICV) or supplied to
// customers (ICP) in other EU countries, from the booked journal documents (ledger line 0 of
// each, its sign reversed), per country and relation with subtotals, country totals and a
// grand total; printed or as a sheet. For acquisitions also the statistical export per
// country, supplier and article from the received purchase lines, with weights.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ovtrade/eu_listing.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/ui/kit/print_options.h"

namespace ovtrade::purchasing {

using ovtrade::Period;
using ovtrade::previous_month;
using ovtrade::row_weight;

// One journal document of the listing.
struct IcvLine {
  std::string country, country_name;
  std::int16_t cbs = 0;
  std::int32_t relation = 0;
  std::string name, place, vat_number;
  std::int32_t document = 0;  // DBJ:Stuknummer
  std::int32_t invoice = 0;
  rt::DateNum date = 0;
  rt::Decimal amount;  // line 0's amount, sign reversed
};

// The listing's documents of `kind` ('' acquisitions from creditors, "L" supplies to debtors)
// dated in the period, of relations in EU countries other than the own one, by country,
// relation and document number.
std::vector<IcvLine> icv_lines(std::string_view kind, rt::DateNum from, rt::DateNum to);

// One row of the per-article export: quantities and the amount in the administration's
// currency summed over the period's received lines of a supplier.
using IcvArticle = ovtrade::EuArticle;

rt::ui::PrintOptionsDecl icv_options(std::string_view kind);

}  // namespace ovtrade::purchasing

void PresetICV(std::string_view kind);
void ReportICV(std::string_view kind, rt::DateNum from, rt::DateNum to, std::string_view output);
void ExcelICVartikel(rt::DateNum from, rt::DateNum to);
