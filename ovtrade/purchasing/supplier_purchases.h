#pragma once
// Purchases per supplier: what one supplier delivered into stock within a period, per article
// (the received quantity, the average price, the amount without VAT in the administration's
// currency and its share of the whole), optionally of one article group or as group totals.
// The run adds the supplier's received lines of processed orders up per article in a work
// table of its own connection (rt::WorkTable), which the report reads, or writes the sheet; the
// work table goes when the run ends, is cancelled or fails.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace rt {
class View;
}
namespace rt::ui {
struct PrintOptionsDecl;
}

namespace ovtrade::purchasing {

// The average price of an article's row: the amount over the quantity, to the cent; 0 for a
// quantity of 0.
rt::Decimal average_purchase_price(const rt::Decimal& amount, const rt::Decimal& quantity);
// The row's share of the run's total in percent, to the hundredth; 0 for a total of 0.
rt::Decimal purchase_share(const rt::Decimal& amount, const rt::Decimal& total);

// The lines a run adds up, on a view of REGEL: the supplier's lines received into stock within
// the period, of processed orders (joined: table 1), with their article (table 2), of the group
// when one is given.
void supplier_lines_view(rt::View& view, std::int32_t supplier, rt::DateNum from, rt::DateNum to, std::int16_t group);

// The options window ("Inkoop artikelen").
rt::ui::PrintOptionsDecl supplier_purchases_options();

// Tests: runs once the work table holds the run's rows, before the report or the sheet, with
// the work table's name; it may throw to stand for a run that fails there.
void set_supplier_purchases_probe(std::function<void(const std::string& work_table)> probe);

}  // namespace ovtrade::purchasing

void PresetInkoopArtikelen();
// Sort 'O' by amount, 'A' by quantity, otherwise by article group; group 0: all groups; output
// 'E' the sheet, otherwise the report.
void ProcessInkoopArtikelen(std::int32_t supplier, rt::DateNum from, rt::DateNum to, std::string_view output,
                            std::string_view sort, std::int16_t group, std::uint8_t group_totals);
// The report over the work table of the running ProcessInkoopArtikelen on this thread; without
// one it does nothing.
void ReportInkoopArtikelen(rt::DateNum from, rt::DateNum to, double total, std::string_view sort, std::int16_t group,
                           std::uint8_t group_totals);
