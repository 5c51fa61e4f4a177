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
// What the form decides lives in ovlogic (sales_orders.h) as functions of the buffers: the
// portal order's tooltips, numbering and discarding a new document, and the questions and
// writes of OK.

#include <cstdint>
#include <string>

#include "ovlogic/sales_orders.h"
#include "runtime/ui/window_manager.h"

namespace rt::ui {
struct Call;
struct DocumentDecl;
}  // namespace rt::ui

namespace ovtrade::orders {

// The caption: "Raadplegen", "Aanmaken nieuwe" or "Wijzigen" (none for a delete), then
// " offerte ", " backorder " or " order " by status, then the number.
std::string order_caption(rt::ui::Request request, std::uint8_t status, std::int32_t number);

// The rules behind the form (ovlogic/sales_orders.h), by the names the form's code uses.
using ovlogic::Asker;
using ovlogic::Confirmation;
using ovlogic::OkChoices;
using ovlogic::PortalTips;
using ovlogic::portal_tips;

// The declaration of the form on the calling thread's buffers, for `call`'s request; `mode`
// is the procedure's argument.
rt::ui::DocumentDecl order_document(const rt::ui::Call& call, std::uint8_t mode = 0);

}  // namespace ovtrade::orders

// The form on the calling thread, from GLOBALREQUEST to GLOBALRESPONSE; GLO:STARTCHANGE,
// GLO:STARTPROCESS, GLO:GEWICHT and GLO:VOLUME are left for the order list.
void UpdateVerkoopOrder(std::uint8_t mode);
