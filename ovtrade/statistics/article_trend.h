#pragma once
// The article sales trend over twelve months: per article the quantities delivered on sales
// invoices in each of the twelve months up to a chosen one, with their total, for all customers
// (optionally one article group, hidden lines, stock figures in the sheet) or for one customer
// (optionally the last price), printed, to a sheet, or printed without preview for every
// customer of a group. The figures are the trade figures' grouped question
// (ovlogic::article_trend); the report reads them from a work table of the run.

#include <cstdint>
#include <string_view>

namespace rt::ui {
struct PrintOptionsDecl;
}

namespace ovtrade::statistics {

// The options windows: "Omzetverloop artikelen" and "Omzetverloop artikelen per klant".
rt::ui::PrintOptionsDecl article_trend_options();
rt::ui::PrintOptionsDecl customer_article_trend_options();

}  // namespace ovtrade::statistics

void PresetOmzetArtikelVerloop();
void PresetOmzetArtikelDebiteurVerloop();
// Customer 0: all; output "P" the preview, "E" the sheet, "B" printed without preview and
// without a word where there is nothing to print. Group 0: all.
void ReportOmzetDebiteurVerloop(std::int32_t customer, std::int16_t year, std::uint8_t month, std::uint8_t last_price,
                                std::string_view output, std::int16_t group = 0, std::uint8_t stock = 0,
                                std::uint8_t regular = 0, std::uint8_t hidden = 0);
