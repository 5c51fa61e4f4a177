#pragma once
// The command buttons of the sales order form: what they keep while the form runs, the figures
// they hand over, and the rules behind them, which live in ovlogic (sales_orders.h).

#include <cstdint>
#include <functional>
#include <string>

#include "ovtrade/orders/order_form.h"
#include "runtime/core/decimal.h"

namespace rt::ui {
class DocumentLines;
}

namespace ovtrade::orders {

struct OrderCommandsState {
  bool pick_toggled = false;      // Ctrl+B: "Bevestiging" and "Paklijst" the other way round
  bool purchase_history = false;  // Ctrl+I: the purchase history in the place of the sales one
  bool advance_unlocked = false;  // Ctrl+N
  bool prices_unlocked = false;   // Ctrl+P
  bool cart_shown = false;        // Ctrl+O, quotes only
  std::string currency;           // remembered around the price refresh
  std::function<void()> after_save;  // what a button that saved first does once the save stood
  bool saving = false;            // a button saves first: the hidden save button is pressed
  bool acknowledged = false;     // a portal acknowledgement was stored: "Annuleren" cannot undo it
  const rt::ui::DocumentLines* lines = nullptr;  // the grid's lines, once it has read them
};

// The checks before a print or processing and a portal order's acknowledgements are
// ovlogic's (sales_orders.h), by the names the form's code uses.
using ovlogic::accept_portal_address;
using ovlogic::accept_portal_price;
using ovlogic::before_confirmation;
using ovlogic::CreditCheck;
using ovlogic::delivery_figures;
using ovlogic::delivery_postcode;
using ovlogic::DeliveryFigures;
using ovlogic::may_print_pick_list;
using ovlogic::may_process;
using ovlogic::portal_address;
using ovlogic::PortalAddress;
using ovlogic::total_in_base;
using ovlogic::whole_kilograms;

}  // namespace ovtrade::orders
