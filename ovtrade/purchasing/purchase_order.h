#pragma once
// A purchase document: one INKOOPORDER record with its lines in REGEL, from price request (0)
// through "Te plaatsen" (2) and "Te ontvangen" (4) to "Verwerkt" (9). What every purchasing
// window relies on is here as functions of the thread's buffers: the status texts, the shown
// number, numbering a new document and its lines, the line amount and the received value, the
// totals of the lines, and the writes over several lines (making room for a line, receiving
// the whole order, giving up a new document), each one transaction with the stock claims of
// the lines it touched.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "ovlogic/money.h"
#include "runtime/core/decimal.h"
#include "runtime/core/text.h"
#include "runtime/ui/window_manager.h"

namespace ovtrade::purchasing {

inline constexpr std::uint8_t status_request = 0;     // "Aanvraag"
inline constexpr std::uint8_t status_to_place = 2;    // "Te plaatsen"
inline constexpr std::uint8_t status_to_receive = 4;  // "Te ontvangen"
inline constexpr std::uint8_t status_processed = 9;   // "Verwerkt"

// Bits of IKO:Afgedrukt.
inline constexpr std::uint8_t printed_request = 1, printed_order = 2, printed_packing_list = 4;

// The list's text of a status: "Aanvraag", "Te plaatsen", "Te ontvangen", else "Order".
std::string status_name(std::int64_t status);

// Number and sequence as the lists show them: "1234-02".
std::string shown_number(std::int64_t number, std::int64_t sequence);

// "Raadplegen", "Aanmaken nieuwe" or "Wijzigen", " aanvraag " (status 0) or " inkooporder ",
// the number and the sequence as a dash and three digits: "Wijzigen inkooporder 12-000".
std::string purchase_caption(rt::ui::Request request, std::uint8_t status, std::int64_t number,
                             std::int64_t sequence);

// A fixed-width field's text without its trailing blanks: the purchasing code's name for
// rt::rtrimmed.
inline std::string trimmed(std::string_view text) { return rt::rtrimmed(text); }

// An administration setting (GETBASISVAR) as a whole number; absent or empty counts as 0.
std::int64_t admin_number(std::string_view key);

// A new purchase order's payment condition and shipping method from the supplier in REL's
// buffer, over the administration's defaults as they are stored now (a run that goes on while
// the settings change takes the new ones).
void take_supplier_terms();

// Priming of a new document in IKO's buffer: dated the booking date; with a supplier an order
// to place (2), a status above 2 lowered to 2; a request without supplier stays one.
void prime_purchase_order();

// Writes the primed document in IKO's buffer as a new one, past the table's rules (the form
// checks them when it saves): IKO:ID one above the highest, IKO:Nummer one above the highest
// and at least "EersteInkooporder", both taken inside the inserting transaction. The ID, or
// why it could not be written.
ovlogic::Outcome<std::int64_t> insert_new_purchase_order();

// Removes document `id` with its lines and their claims on the stock, in one transaction. False
// (nothing removed) when the store refused.
bool discard_purchase_order(std::int32_t id);

// The number of a new line of document `id`: the whole part of the highest plus 1, or 1; past
// line 999 the message why there is none.
ovlogic::Outcome<rt::Decimal> new_purchase_line_number(std::int32_t id);

// The rounding step of the document's currency (IKO:Valuta), cents when it names none.
rt::Decimal currency_step();

// The line amount of the line in REG's buffer: a price unit of 0 is set to 1 in the line; the
// quantity is the open one (ordered less already received), or the received one when that is
// more; the net price times the quantity multiplied or divided by the unit, rounded to the
// document currency's step.
rt::Decimal purchase_line_amount();

// What the line in REG's buffer received is worth: 0 without a receipt; the amount's share of
// the received quantity in the open one; the whole amount when more than was open came in.
rt::Decimal received_value();

// The open quantity less what came in now, never below 0.
rt::Decimal back_order_of(const rt::Decimal& ordered, const rt::Decimal& earlier, const rt::Decimal& received);

// The figures under the lines: the amounts, the received values of lines not booked, the rest.
struct PurchaseTotals {
  rt::Decimal total, received, to_receive;
};
// Over the lines the form lists: every line of a processed document, else the lines not booked.
PurchaseTotals purchase_totals(std::int32_t id, bool every_line);

// The article and warehouse of every line of `id` that has a warehouse.
std::set<std::pair<std::string, std::uint8_t>> stock_pairs(std::int32_t id);
// The claims of each pair recomputed from the stored lines; false when a row was refused.
bool refresh_claims(const std::set<std::pair<std::string, std::uint8_t>>& pairs);

// Shift+Ins: raises by one every listed line (not booked) of `id` numbered above `selected`
// (a follow-up line, numbered in hundredths after its main line, with that line), from the last
// down, stopping at line 999, in one transaction, so that selected + 1 is free.
// The message why nothing changed, empty when it succeeded.
std::string make_room_after(std::int32_t id, const rt::Decimal& selected);

// "Ontvangen": every line of `id` not booked gets all it has open as received and no backorder
// (an article kept in stock without warehouse the "Standaardmagazijn"), in one transaction. The
// message why nothing changed, empty when it succeeded.
std::string receive_whole_order(std::int32_t id);

// The article's warehouse price in the document's currency, and whether the line's net price
// per stock unit differs from it; for lines of a document in status 2 to 4 with a warehouse
// only. Reads the line in REG's buffer and the document in IKO's.
struct PriceCheck {
  rt::Decimal warehouse_price;
  bool differs = false;
};
PriceCheck price_check();

// "Muteren magazijnprijs": the new warehouse price of the line in REG's buffer in the base
// currency (net price per stock unit, at the document currency's rate); 0 when there is none.
rt::Decimal new_warehouse_price();

}  // namespace ovtrade::purchasing
