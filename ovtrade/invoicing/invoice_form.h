#pragma once
// The sales invoice form (`UpdateVerkoopFactuur`): the header of one invoice of VERKOOPFACTUUR
// above its stored lines, each written by the line form, with the totals of the one VAT
// calculator (ovlogic/money) so that the form, the proforma and the posting show one figure.
//
// The caller leaves the invoice in the thread's VERKOOPFACTUUR buffer and the request in
// GLOBALREQUEST. A new invoice is written at once, numbered (VKF:ID) and reserved, so that its
// lines have an invoice to belong to; "Annuleren" removes it again with its lines in one
// transaction. A numbered invoice only opens to be looked at. "Factureren" leaves
// GLO:STARTPROCESS at 1 for the caller after a save.
//
// What the form decides lives in ovlogic (sales_invoices.h) as functions of the buffers.

#include <cstdint>
#include <string>

#include "ovlogic/sales_invoices.h"
#include "runtime/ui/window_manager.h"

namespace rt::ui {
struct Call;
struct DocumentDecl;
}  // namespace rt::ui

namespace ovtrade::invoicing {

// The caption for the invoice in VKF's buffer: a numbered one by number and date, a periodic
// one (status 4 to 8) as such.
std::string invoice_caption(rt::ui::Request request);

// The rules behind the form (ovlogic/sales_invoices.h), by the names the form's code uses.
using ovlogic::discard_invoice;
using ovlogic::insert_new_invoice;
using ovlogic::invoice_line_count;
using ovlogic::invoice_totals;
using ovlogic::InvoiceTotals;
using ovlogic::slip_line_question;
using ovlogic::slip_line_refusal;
using LineDelete = ovlogic::InvoiceLineDelete;

// The declaration on the calling thread's buffers for `call`; `status` is the procedure's argument.
rt::ui::DocumentDecl invoice_document(const rt::ui::Call& call, std::uint8_t status = 0);

}  // namespace ovtrade::invoicing

// The form on the calling thread, from GLOBALREQUEST to GLOBALRESPONSE; GLO:STARTPROCESS is
// left for the invoice list.
void UpdateVerkoopFactuur(std::uint8_t status);
