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
// What the form decides is here as functions of the buffers, so that the rules can be tested
// without the window.

#include <cstdint>
#include <string>

#include "ovlogic/money.h"
#include "runtime/core/decimal.h"
#include "runtime/core/messages.h"
#include "runtime/ui/window_manager.h"

namespace rt::ui {
struct Call;
struct DocumentDecl;
}  // namespace rt::ui

namespace ovtrade::invoicing {

// The caption for the invoice in VKF's buffer: a numbered one by number and date, a periodic
// one (status 4 to 8) as such.
std::string invoice_caption(rt::ui::Request request);

// The figures under the lines of the invoice in VKF's buffer. An open invoice: the calculator
// over its stored lines and the header as it stands; a numbered one: what its record holds.
struct InvoiceTotals {
  rt::Decimal subtotal, discount, total_excl, shipping, vat, total_incl;
  std::string refused;  // why the VAT could not be worked out (the totals show the lines alone)
};
InvoiceTotals invoice_totals();

// Writes the invoice in VKF's buffer as a new open one with status `status`, past the table's
// rules (the form checks them on OK): its new VKF:ID, or why it could not be written.
ovlogic::Outcome<std::int32_t> insert_new_invoice(std::uint8_t status);

// Removes invoice `id` with every line on it in one transaction: a new invoice given up. False
// (nothing removed) when the store refused.
bool discard_invoice(std::int32_t id);

// The number of lines stored on invoice `id`.
int invoice_line_count(std::int32_t id);

// Shift+Ins on the own line `number` of invoice `id` (not from a packing slip): every own line
// after it (its sub-lines excepted) moves one number up, in one transaction. Nothing moves when
// the last line is at 999 or more. False when the store refused (nothing moved).
bool make_room_after(std::int32_t id, const rt::Decimal& number);

// What asking to delete the line in REG's buffer gives, by the line, right 219 and the setting
// "PakbonRegelsVervallen".
enum class LineDelete : std::uint8_t {
  Form,     // an own line: the line form deletes it
  Refused,  // a packing-slip or repair line that may not leave the invoice
  Detach,   // it may leave the invoice once the user says Yes
};
LineDelete line_delete_rule(bool right_refused, bool detach_allowed);
extern const char* const slip_line_refusal;
extern const char* const slip_line_question;

// Takes the line in REG's buffer off its invoice (a repair line loses its number too), in one
// transaction; false when the store refused.
bool detach_line();

// The declaration on the calling thread's buffers for `call`; `status` is the procedure's argument.
rt::ui::DocumentDecl invoice_document(const rt::ui::Call& call, std::uint8_t status = 0);

}  // namespace ovtrade::invoicing

// The form on the calling thread, from GLOBALREQUEST to GLOBALRESPONSE; GLO:STARTPROCESS is
// left for the invoice list.
void UpdateVerkoopFactuur(std::uint8_t status);
