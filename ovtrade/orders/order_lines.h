#pragma once
// The lines of the sales order form: their totals, and the writes the grid makes over several
// lines (in and out of backorder, room for a line, a scanned line). Each write is one
// transaction with the claims of the lines it touched, so a store that refuses leaves lines and
// claims as they were. The rules work on the order in VKO's buffer and its stored lines, and
// show nothing: questions go through the asker, refusals come back as Dutch texts.

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/core/decimal.h"
#include "runtime/core/messages.h"

namespace rt::ui {
class DocumentLines;
}

namespace ovtrade::orders {

// The figures under the grid, over every line the grid's view holds (not the page shown).
struct OrderTotals {
  rt::Decimal subtotal, discount, total_excl, vat, total_incl, shipping;
  rt::Decimal weight, volume;                    // what is still to come of the order
  rt::Decimal delivery_weight, delivery_volume;  // of this delivery
  rt::Decimal cost, margin, margin_percent;      // margin over the total before shipping
  rt::Decimal debit, credit, difference;         // a production order's stock movement
  rt::Decimal back_orders;                       // the lines' back-ordered quantities
  std::string refused;  // why the VAT or the shipping costs could not be worked out
};

// The totals of the order in VKO's buffer: the lines not on a packing slip, or every line with
// `whole_order`. Discount, shipping costs and VAT are the document's own figures (the same rule
// as its invoice); a backorder carries no shipping costs. The buffers of REG and ART are kept.
OrderTotals order_totals(bool whole_order);

// The text of the WooCommerce check for the order in VKO's buffer: empty when the shop's total
// of the order is the same as `total`, or the shop has no record of it.
std::string web_total_warning(const rt::Decimal& total);

// A write over lines: how it went, and the messages the user is to see afterwards.
struct LinesWritten {
  bool written = false;  // false: nothing was changed
  std::string refused;   // why not, when the store refused
};

using LineAsker = std::function<bool(const rt::Message& question)>;

// "In backorder": every line of the order not on a packing slip keeps its delivery back.
LinesWritten lines_to_backorder(std::int32_t order);

// "Uit backorder": every line with a back-ordered quantity delivers it. With a warehouse and
// stock control 'S' or 'B', a line the free stock cannot cover (the lines of one article and
// warehouse counted together) is asked about or refused through `ask` before anything is
// written.
LinesWritten lines_from_backorder(std::int32_t order, const LineAsker& ask);

// Shift+Ins: every line after `after` moves one number up, processed lines included, their
// serial numbers and portal line numbers with them. Nothing moves when a line would pass 999.
LinesWritten make_room_after(std::int32_t order, const rt::Decimal& after);

// A scanned EAN: a line of its article at the packing unit, numbered above the highest main
// line, made by the line rules, stored with its follow-up line and claims. The message when no
// article has the EAN or the line could not be stored.
LinesWritten add_scanned_line(double ean);

// What the grid's panels and switches keep while the form runs.
struct OrderLinesState {
  bool whole_order = false;         // "Gehele order tonen"
  bool weight_shown = false;        // "Toon gewicht" pressed
  bool margin_shown = false;        // Ctrl+M
  bool scanning = false;            // "Scannen: AAN"
  double ean = 0;
  std::uint8_t extended = 0;        // "Uitgebreide omschrijving tonen"
  bool web_check_pending = true;    // once per opening
  bool customer_codes = false;      // the customer's own article codes as tooltips
  OrderTotals totals;
  rt::ui::DocumentLines* grid = nullptr;  // while the form runs
  std::string balanced;  // the icon of the production's difference: a tick at nothing, else a cross
};

}  // namespace ovtrade::orders
