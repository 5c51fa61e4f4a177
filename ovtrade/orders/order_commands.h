#pragma once
// The command buttons of the sales order form: what they keep while the form runs, and the rules
// behind them as functions of the buffers, so that they can be tested without the window: the
// checks before a print and before processing, the weight handed over, and a portal order's new
// delivery address.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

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

// What the lines not on a packing slip yet of the order in VKO's buffer come to (the grid's
// totals): the quantities left in backorder, the weight (kg) and volume of this delivery, the
// subtotal less the order discount, and the total including VAT, in the order's currency.
struct DeliveryFigures {
  rt::Decimal back_orders;
  rt::Decimal net;
  rt::Decimal weight;
  rt::Decimal volume;
  rt::Decimal total_incl;
};
DeliveryFigures delivery_figures();

// The weight handed over to processing: whole kilograms, half a kilogram rounded up.
rt::Decimal whole_kilograms(const rt::Decimal& weight);

// The credit room check (Ovlogic CHECKKREDIETRUIMTE), passed in so that the order of the checks
// can be followed: the relation and the amount in the base currency.
using CreditCheck = std::function<std::uint8_t(std::int32_t relation, const rt::Decimal& amount)>;

// The order's total incl. VAT in the base currency, at the rate of its currency.
rt::Decimal total_in_base(const DeliveryFigures& figures);

// "Pakbon && Factuur" for the order in the VERKOOPORDER buffer: negative stock under 'S' or
// 'B' (the lines of one article and warehouse summed first), the delivery stop, a production
// order or a customer without partial deliveries with back-order quantities, and the credit
// room, in that order. True when processing may start.
bool may_process(const DeliveryFigures& figures, const Asker& ask, const CreditCheck& credit);

// Before "Paklijst": the delivery stop and partial deliveries refuse; the credit room is only
// told. Before "Bevestiging": a delivery stop is told and the print goes on.
bool may_print_pick_list(const DeliveryFigures& figures, const Asker& ask, const CreditCheck& credit);
void before_confirmation(const DeliveryFigures& figures, const Asker& ask, const CreditCheck& credit);

// A portal order's new delivery address as its incoming message holds it.
struct PortalAddress {
  std::string name, street, number, suffix, postcode, city, country;
};
PortalAddress portal_address(std::string_view message);

// A postcode as a delivery address keeps it: a Dutch one as "1234 AB", others their first seven
// characters.
std::string delivery_postcode(std::string_view country, std::string_view postcode);

// "Accepteer nieuw afleveradres" for the portal order in the VERKOOPORDER buffer: a new delivery
// address of its relation and the acknowledgement in the order's extension row, in one
// transaction. The new address's number (also in VKO:Afleveradres), or 0 when nothing was stored.
std::int32_t accept_portal_address(const PortalAddress& address);

// "Akkoord/correctie prijsafwijking": the acknowledgement in the extension row; false when it
// could not be written.
bool accept_portal_price();

}  // namespace ovtrade::orders
