#pragma once
// The form of one line of a quote, order or backorder (`UpdateVerkoopOrderRegel`), opened by the
// order form's grid on its thread. On entry REG's buffer holds the line (for an insert it is
// cleared but for its order number), VKO's the order, and GLOBALREQUEST says insert, change,
// delete or view; the form writes the line itself and answers Completed when something was
// stored. The rules of the line's values are the engine's (line_rules.h); the form holds none.
//
// Every save or delete is one transaction: the line, the claims of the stock it leaves and
// takes (recomputed from the stored lines, never passed on), its follow-up line and the lines
// of a composed product's components. What the form decides besides is here as functions of
// the buffers, so that it can be tested without the window.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ovlogic/money.h"
#include "runtime/core/decimal.h"
#include "runtime/core/messages.h"
#include "runtime/ui/form_manager.h"
#include "runtime/ui/window_manager.h"

namespace rt::ui {
struct Call;
struct FormDecl;
}  // namespace rt::ui

namespace ovtrade::orders {

// What the line in REG's buffer held when the form opened: where its claim on the stock stood
// before this edit, and the numbers its follow-up and component lines hang under.
struct LineOpening {
  std::string article;
  std::uint8_t warehouse = 0;
  rt::Decimal number, ordered, delivered, back_order;
  rt::Decimal open;  // what it claimed (ovlogic::open_quantity)
};
LineOpening line_opening();

// The request the form runs with: a line on a packing slip is only shown.
rt::ui::Request line_request(rt::ui::Request asked);

// "Aanmaken nieuwe", "Wijzigen" or "Raadplegen", then " offerteregel", " backorderregel" or
// " orderregel" by the order's status.
std::string line_caption(rt::ui::Request request, std::uint8_t status);

// The control that gets the focus first: the article of a new line, else the delivery on an
// order or backorder and the ordered quantity on a quote.
std::string first_focus(rt::ui::Request request, std::uint8_t status);

// The number of a new line of order `order`: the whole part of the highest line plus 1, or 1.
// Past line 999 the message why there is none.
ovlogic::Outcome<rt::Decimal> new_line_number(std::int32_t order);

// OK's stock check for the line in REG's buffer on the order in VKO's: on an order or backorder
// a delivery from a warehouse above what it can deliver is lowered to that, the rest goes in
// backorder, and the message tells both quantities; the form stays open for the user to look,
// and the next OK passes. Nothing when the delivery can go.
std::optional<rt::Message> lower_delivery_to_stock(const LineOpening& opening);

// OK's call-off rule for the line in REG's buffer (orders and backorders only; a quote keeps its
// link): the contract's price and discount, where it has them, replace the line's (told when the
// line was on that contract already), and the line takes the contract it draws on. False, with
// the message told, when the contract has less left than the delivery: the line is not saved.
bool apply_call_off(const std::function<void(const rt::Message&)>& tell);

// Inside the save's transaction, after the line in REG's buffer was written with `request`
// (insert or change): the claims of the stock it left and took, its follow-up line, and its
// components where it is a composed product. REG's and ART's buffers are as before. False when
// a write failed (the transaction is doomed then).
bool line_saved(rt::ui::Request request, const LineOpening& opening);

// Deletes the line in REG's buffer in one transaction, with its serial numbers' sales link, its
// claims, its follow-up line or its component lines. False (nothing changed) when the store
// refused.
bool delete_line(const LineOpening& opening);

// The controls rights, the request and the line's values decide, as the form shows them.
struct LineFormView {
  rt::ui::Request request = rt::ui::Request::None;
  std::function<bool(std::int16_t right)> refused;
  bool composed = false;         // a change of a composed product: its article stays
  bool stock_article = true;     // ART:Voorraad of the line's article
  bool has_break = false;        // the line has a price break
  bool reeds_geleverd = false;   // shown only when something went out before
  bool call_off_shown = false;
  bool margin_shown = false;
  bool group_agreement = false;  // "Groepafspraak vastleggen" in place of "Prijsafspraak vastleggen"
  bool agreement_shown = false;
  bool purchase_history = false; // the purchase history's button in place of the sales history's
  bool on_open_invoice = false;  // a viewed line on an invoice without a number yet
  std::int8_t favourite = 0;     // 1 favourite, 2 rejected, 0 none
  bool customer_code = false;    // the customer's own article codes are shown
  bool advice_shown = false;     // the article has an advice price
  bool agreement_window = false; // the price agreement form is there to call
  // The buttons whose windows are not there (yet): off, whatever else says.
  std::vector<std::string> absent;
};
// The line's own values come from REG's buffer and the order's status from VKO's.
std::vector<std::pair<std::string, rt::ui::ControlState>> line_states(const LineFormView& v);

// The declaration on the calling thread's buffers for `call`.
rt::ui::FormDecl order_line_form(const rt::ui::Call& call);

}  // namespace ovtrade::orders

// The form on the calling thread, from GLOBALREQUEST to GLOBALRESPONSE.
void UpdateVerkoopOrderRegel();
