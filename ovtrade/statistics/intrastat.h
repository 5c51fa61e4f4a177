#pragma once
// The Intrastat declaration of a month's supplies to customers in other EU countries: the
// invoice lines with an article and an amount, each one declared record of the statistics
// office's file (the web format with its header and closing record, or the older one) or one
// row of the sheet the office's own program imports. The options window keeps the declarant's
// choices as settings of the administration.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace ovtrade::statistics {

// One invoice line of the declaration as the store holds it.
struct IntrastatSource {
  std::int32_t invoice = 0;
  rt::Decimal line;  // REG:VerkoopPakbonRegel
  rt::DateNum date = 0;
  std::string vat_number;  // the customer's
  std::string country;     // the customer's, as stored
  std::string currency;
  rt::Decimal rate;
  std::string article, description;
  std::string origin;  // the article's country
  rt::Decimal goods_code, weight;
  rt::Decimal quantity, amount;
};

// The month's lines: numbered invoices dated in it, of customers in an EU country other than
// `own_country`, lines with an article and an amount; by invoice number, each invoice's lines
// in their order. `progress` is told the invoice date of each page read and stops the read by
// answering false, which sets `stopped`. False when the store failed.
bool intrastat_lines(int year, int month, std::string_view own_country, std::vector<IntrastatSource>& out,
                     const std::function<bool(rt::DateNum)>& progress, bool& stopped);

// "UK" is written as "GB".
std::string declared_country(std::string_view code);

// The clock of the header (today's date, the time of day); tests set their own. Returns the
// one it replaces; an empty one is the real clock.
using IntrastatClock = std::function<std::pair<rt::DateNum, rt::TimeNum>()>;
IntrastatClock set_intrastat_clock(IntrastatClock clock);

}  // namespace ovtrade::statistics

// "Aangifte ICL intrastat CBS".
void PresetIntrastatICL();
// The declaration into BST::EXPORT ("I", "W") or a sheet ("E"): telephone, VAT number, year,
// month, whole year, transport mode, inform per line, format, trade kind (no effect),
// transaction kind.
void ProcessIntrastat(std::string_view telephone, std::string_view vat_number, std::int16_t year, std::uint8_t month,
                      std::uint8_t whole_year, std::uint8_t transport, std::uint8_t inform, std::string_view format,
                      std::string_view trade, std::uint8_t transaction);
