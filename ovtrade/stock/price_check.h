#pragma once
// The warehouse price check ("Controle magazijnprijs (v.v.p.)"): for every stock article that
// has not expired, what one stock unit costs at its default supplier, its warehouse price, its
// sales price in a chosen currency, the margin over the warehouse price and that margin as a
// percentage of the sales price; on request only the articles whose purchase price differs
// from their warehouse price. It only reads.
//
// The options window keeps its output (section "Uitvoer") under "ControleMagazijnprijs" in the
// runtime's default settings file.

#include <cstdint>
#include <string>
#include <string_view>

#include "ovlogic/table_report.h"
#include "runtime/core/decimal.h"

namespace rt::ui {
struct PrintOptionsDecl;
}

namespace ovtrade::stock {

inline constexpr std::string_view price_check_key = "ControleMagazijnprijs";

// What a run lists: one group or all (0), only the differences or all, the currency of the
// sales prices, sorted 'C' code, 'Z' search code, 'O' description, 'G' group then code.
struct PriceCheckRun {
  std::int16_t group = 0;
  std::uint8_t differences = 0;
  std::string currency;
  std::string sort = "C";
};

// The figures of one article's line.
struct PriceCheckFigures {
  rt::Decimal purchase{0};  // one stock unit at the default supplier, base currency
  rt::Decimal warehouse{0};
  rt::Decimal sales{0};     // in the run's currency
  rt::Decimal advised{0};   // in the run's currency
  rt::Decimal margin{0};    // base currency
  rt::Decimal percentage{0};
};

// The margin of a sales price in a currency of `rate` over the warehouse price, both in the base
// currency, and that margin as a percentage (one decimal) of the sales price brought to the base
// currency; 0 without a sales price.
void price_check_margin(PriceCheckFigures& f, const rt::Decimal& rate);

rt::ui::PrintOptionsDecl price_check_options();

// The report of a run whose sales prices are in the currency of `rate`.
ovlogic::TableReport price_check_report(const PriceCheckRun& run, const rt::Decimal& rate, const std::string& sign);

}  // namespace ovtrade::stock

void PresetControleMagazijnprijs();
void ReportControleMagazijnprijs(std::int16_t group, std::uint8_t differences, std::string_view currency,
                                 std::string_view sort, std::string_view output);
