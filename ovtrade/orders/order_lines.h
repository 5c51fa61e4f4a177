#pragma once
// The lines of the sales order form: their totals and a scanned line. The writes the grid makes
// over several lines (in and out of backorder, room for a line) are ovlogic's (sales_orders.h).
// A scanned line is one transaction with the claims of the lines it touched, so a store that
// refuses leaves lines and claims as they were.

#include <cstdint>
#include <string>

#include "ovlogic/sales_orders.h"
#include "runtime/core/decimal.h"

namespace rt::ui {
class DocumentLines;
}

namespace ovtrade::orders {

// The figures under the grid (ovlogic/sales_orders.h).
using ovlogic::order_totals;
using ovlogic::OrderTotals;

// The writes over lines (ovlogic/sales_orders.h) answer as the grid's own.
using ovlogic::LinesWritten;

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
