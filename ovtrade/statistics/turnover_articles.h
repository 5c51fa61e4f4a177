#pragma once
// Turnover per article: how much of each article was sold within a period and for what
// turnover in the administration's currency, optionally of one article group, one brand or one
// customer, as group or brand totals, sorted by group, brand, turnover or quantity. The run asks
// the trade figures' grouped question (ovlogic::turnover_per_article), writes its rows into a
// work table of its own connection (rt::WorkTable) in one transaction, and prints the report
// over it or writes the sheet; the work table goes when the run ends, is cancelled or fails.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/core/date.h"

namespace rt::ui {
struct PrintOptionsDecl;
}

namespace ovtrade::statistics {

// The options window ("Omzet artikelen").
rt::ui::PrintOptionsDecl turnover_articles_options();

// Tests: runs once the work table holds the run's rows, before the report or the sheet, with
// the work table's name; it may throw to stand for a run that fails there.
void set_turnover_articles_probe(std::function<void(const std::string& work_table)> probe);

}  // namespace ovtrade::statistics

void PresetOmzetArtikelen();
// Output 'E' the sheet, otherwise the report; sort 'O' turnover, 'A' quantity, 'M' brand,
// otherwise article group; group, customer and brand 0: all.
void ProcessOmzetArtikelen(rt::DateNum from, rt::DateNum to, std::string_view output, std::string_view sort,
                           std::int16_t group, std::uint8_t group_totals, std::int32_t customer, std::int32_t brand,
                           std::uint8_t brand_totals);
// The report over the work table of the running ProcessOmzetArtikelen on this thread; without
// one it does nothing.
void ReportOmzetArtikelen(rt::DateNum from, rt::DateNum to, double total, std::string_view sort, std::int16_t group,
                          std::uint8_t group_totals, std::int32_t customer, std::int32_t brand,
                          std::uint8_t brand_totals);
