#pragma once
// The stock card of one article in one warehouse: every line that moved its stock, by the day it
// moved, with the stock they add up to; the options window that prints it over a period or
// writes it into a sheet; and that report. The card only reads: the one thing it changes, the
// stock index row when that disagrees with the movements, goes through the index run.

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/kit/print_options.h"

struct REGEL;
struct INKOOPORDER;

namespace ovtrade::stock {

// One movement as the card shows it: the quantity with the sign of its direction (a sales-order
// or repair line takes stock out, every other line carries its own sign), "Af" or "Bij", the
// quantity without its sign as display text, and the document the line belongs to. `order` is
// the purchase order the line's INKOOPID names (cleared where none).
struct CardMovement {
  rt::Decimal quantity{0};
  std::string mutation;
  std::string shown_quantity;
  std::string reference;
};
CardMovement card_movement(const REGEL& line, const INKOOPORDER& order);

// "Voorraad:" beside the card: a whole number with points between the thousands, else two
// decimals after a comma, a minus sign in front either way.
std::string card_total_text(const rt::Decimal& total);

// The warehouse a caller names as text: its number, the user's default where it is blank.
std::uint8_t card_warehouse(std::string_view warehouse);

// The card window for `article` in `warehouse`.
rt::ui::ListDecl stock_card(std::string_view article, std::uint8_t warehouse);

// The options window for `article` in `warehouse` (the warehouse as text).
rt::ui::PrintOptionsDecl stock_card_options(std::string_view article, std::string_view warehouse);

}  // namespace ovtrade::stock

// The warehouse as text, or empty for the user's default warehouse.
void BrowseArtikelkaart(std::string_view article, std::string_view warehouse);
void PresetArtikelkaart(std::string_view article, std::string_view warehouse);
// `from` and `to` 0: from the first, up to the last movement; output "E" a sheet, else printed.
void ReportArtikelkaart(std::string_view article, std::uint8_t warehouse, rt::DateNum from, rt::DateNum to,
                        std::string_view output);
