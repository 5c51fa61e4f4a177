#pragma once
// The sales order form: the header of one quote, order, web or portal order, backorder or
// production order of VERKOOPORDER, with its lines read in the document's grid.
//
// The caller leaves the document in the thread's VERKOOPORDER buffer and the request in
// GLOBALREQUEST. A new document is written at once, primed and numbered, and reserved like any
// other, so that its lines have an order to belong to; "Annuleren" removes it again with its
// lines and their claims. OK asks the free-stock questions first, then the header is checked,
// and its status, the lines put in backorder and the claims are written in one transaction.
//
// What the form decides is here as functions of the buffers, so that the rules can be tested
// without the window: the caption, the portal order's tooltips, numbering and discarding a new
// document, and the questions and writes of OK.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ovlogic/money.h"
#include "runtime/core/decimal.h"
#include "runtime/core/messages.h"
#include "runtime/ui/window_manager.h"

namespace rt::ui {
struct Call;
struct DocumentDecl;
}  // namespace rt::ui

namespace ovtrade::orders {

// The caption: "Raadplegen", "Aanmaken nieuwe" or "Wijzigen" (none for a delete), then
// " offerte ", " backorder " or " order " by status, then the number.
std::string order_caption(rt::ui::Request request, std::uint8_t status, std::int32_t number);

// The tooltips of a portal order's "Accepteer nieuw afleveradres" (street, number, addition,
// place and country of the first new-address record) and "Akkoord/correctie prijsafwijking"
// (the text of the first "PrijsAfwijking"), read from the incoming message; a message that is
// no XML gives two empty tips.
struct PortalTips {
  std::string address;
  std::string price;
};
PortalTips portal_tips(std::string_view message);

// Writes the document in the VERKOOPORDER buffer as a new one: dated on the booking date,
// numbered after the highest (at least "EersteVerkooporder"), an order (4) when its relation is
// filled and `mode` is 0. The number, or why it could not be written.
ovlogic::Outcome<std::int64_t> insert_new_order(std::uint8_t mode);

// Removes the order with its lines, and their claims on the stock with them, in one
// transaction: a new order given up. False (nothing removed) when the store refused, or when
// another session has the order reserved.
bool discard_order(std::int32_t number);

// What the user ticked on the form before OK.
struct OkChoices {
  bool quote_to_order = false;   // "Offerte omzetten in order"
  bool approve_web = false;      // "Weborder fiatteren voor verwerking"
  bool accept_portal = false;    // "Accepteren"
  bool to_backorder = false;     // "Order verplaatsen naar backorder"
  bool lines_empty = false;      // the line list shows no line
};

// What OK writes besides the header as the form holds it.
struct Confirmation {
  std::uint8_t status = 0;
  bool close_quote_off = false;  // VKO:Sluiten := 0
  bool dated_today = false;      // VKO:Datum := today
  bool unblock = false;          // VKO:Blokkade := 0
  std::vector<rt::Decimal> back_orders;  // line numbers put in backorder
  bool stock_checked = false;    // every line with a warehouse is reported to the stock index
  std::vector<rt::Message> notices;  // told once the write succeeded ("Orderregel 2 is in backorder gezet")
  bool changes() const { return stock_checked || unblock || dated_today || close_quote_off; }
};

// Yes (true) or No to a question.
using Asker = std::function<bool(const rt::Message& question)>;

// The questions of OK for the document in the VERKOOPORDER buffer, in the form's order: the
// status change and, where it asks for it, the free-stock check over the stored lines, lines of
// one article and warehouse drawing on one free stock in line order. Nothing is written, and
// what only tells of a write waits in the notices.
Confirmation confirm_order(const OkChoices& choices, const Asker& ask);

// Inside the caller's transaction, after the header is written: the header's new status, the
// lines put in backorder and the claims of every line with a warehouse. False after the first
// write the store refused (the caller's transaction is doomed then).
bool write_confirmation(const Confirmation& confirmation);

// The declaration of the form on the calling thread's buffers, for `call`'s request; `mode`
// is the procedure's argument.
rt::ui::DocumentDecl order_document(const rt::ui::Call& call, std::uint8_t mode = 0);

}  // namespace ovtrade::orders

// The form on the calling thread, from GLOBALREQUEST to GLOBALRESPONSE; GLO:STARTCHANGE,
// GLO:STARTPROCESS, GLO:GEWICHT and GLO:VOLUME are left for the order list.
void UpdateVerkoopOrder(std::uint8_t mode);
