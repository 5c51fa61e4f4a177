#pragma once
// The article total overview: per stock article that has not expired (one group, one usual
// supplier or all), its prices and margin, the quantities invoiced in the week, month, quarter
// and year of a reference date and in the year before, its stock now (technical, sold and not
// delivered, available, on order, economic) with its minimum, maximum and order advice, and its
// supplier's order terms; printed, or written to a sheet.
//
// The sold quantities and the history's averages come from the invoice lines dated up to the
// reference date, summed per article in one grouped question before the articles are walked;
// the stock figures from the stock rule every window counts by (ovlogic/stock.h). The options
// window PresetArtikelTotaalOverzicht keeps its output choice in the default settings file
// (section "Uitvoer", value "VoorraadArtikelTotaalOverzicht").

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "ovlogic/trade_figures.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace rt::ui {
struct PrintOptionsDecl;
}

namespace ovlogic {
struct TableReport;
}

namespace ovtrade::analysis {

// What a run of the overview is asked for.
struct OverviewChoice {
  rt::DateNum date = 0;        // the reference date
  std::int16_t group = 0;      // 0: every group
  std::int32_t supplier = 0;   // 0: every supplier
  bool margin = true;          // prices, margins and the history's averages
  char sort = 'C';             // C code, Z search code, O description, G group
};

// The invoiced history of one article up to the reference date.
struct ArticleSales {
  ovlogic::SoldQuantities sold;
  rt::Decimal turnover{0};         // the line amounts in the administration currency
  rt::Decimal quantity{0};         // delivered
  rt::Decimal warehouse_value{0};  // the lines' cost values
  friend bool operator==(const ArticleSales&, const ArticleSales&) = default;
};
// By the article code's nocase sort form (rt::nocase_sort_key).
using SalesByArticle = std::map<std::string, ArticleSales>;

// The history of every article with invoice lines up to the reference date, in one grouped
// question of the lines with their invoices (rt::grouped_figures: the lines walked where the
// store cannot answer it). Nullopt when the lines could not be read.
std::optional<SalesByArticle> overview_sales(rt::DateNum reference, bool margin);

// The printed report and the sheet of a run, over the history read before.
ovlogic::TableReport article_overview_report(const OverviewChoice& choice, SalesByArticle sales);

rt::ui::PrintOptionsDecl article_overview_options();

// The period headings of the reference date: "Week " and its ISO week, the month's name, the
// quarter's name, the year and the year before.
struct PeriodTitles {
  std::string week, month, quarter, year, previous;
};
PeriodTitles period_titles(rt::DateNum reference);

}  // namespace ovtrade::analysis

void PresetArtikelTotaalOverzicht();
// `output` "E" is a sheet, anything else prints; `sort` C, Z, O or G, code order when left off.
void ReportArtikelTotaalOverzicht(rt::DateNum date, std::int16_t group, std::int32_t supplier, std::uint8_t margin,
                                  std::string_view output, std::string_view sort = "C");
