#pragma once
// The rules of a sales invoice (VERKOOPFACTUUR with its lines in REGEL) that its window and the
// runs over it share, as functions of the thread's buffers: its totals, writing a new one and
// giving it up, room for a line, and a line that leaves the invoice. Every write over several
// records is one transaction.

#include <cstdint>
#include <string>

#include "ovlogic/money.h"
#include "runtime/core/decimal.h"

namespace ovlogic {

// The figures under the lines of the invoice in VKF's buffer. An open invoice: the calculator
// over its stored lines and the header as it stands; a numbered one: what its record holds.
struct InvoiceTotals {
  rt::Decimal subtotal, discount, total_excl, shipping, vat, total_incl;
  std::string refused;  // why the VAT could not be worked out (the totals show the lines alone)
};
InvoiceTotals invoice_totals();

// Writes the invoice in VKF's buffer as a new open one with status `status`, past the table's
// rules (the form checks them on OK): its new VKF:ID, or why it could not be written.
Outcome<std::int32_t> insert_new_invoice(std::uint8_t status);

// Removes invoice `id` with every line on it in one transaction: a new invoice given up. False
// (nothing removed) when the store refused.
bool discard_invoice(std::int32_t id);

// The number of lines stored on invoice `id`.
int invoice_line_count(std::int32_t id);

// Shift+Ins on the own line `number` of invoice `id` (not from a packing slip): every own line
// after it (its sub-lines excepted) moves one number up, in one transaction. Nothing moves when
// the last line is at 999 or more. False when the store refused (nothing moved).
bool make_room_in_invoice(std::int32_t id, const rt::Decimal& number);

// What asking to delete the line in REG's buffer gives, by the line, right 219 and the setting
// "PakbonRegelsVervallen".
enum class InvoiceLineDelete : std::uint8_t {
  Form,     // an own line: the line form deletes it
  Refused,  // a packing-slip or repair line that may not leave the invoice
  Detach,   // it may leave the invoice once the user says Yes
};
InvoiceLineDelete invoice_line_delete(bool right_refused, bool detach_allowed);
extern const char* const slip_line_refusal;
extern const char* const slip_line_question;

// Takes the line in REG's buffer off its invoice (a repair line loses its number too), in one
// transaction; false when the store refused.
bool detach_invoice_line();

}  // namespace ovlogic
