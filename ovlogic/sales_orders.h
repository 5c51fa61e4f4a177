#pragma once
// The rules of a sales document (VERKOOPORDER with its lines in REGEL) that its window and the
// runs over it share, as functions of the thread's buffers: numbering a new document and giving
// it up, the questions and writes of OK (status, back orders, claims), the lines in and out of
// backorder, room for a line, the checks before a print or processing, and a portal order's
// acknowledgements. They show nothing: questions go through the asker, refusals come back as
// Dutch texts or false. Every write over several records is one transaction with the claims of
// the lines it touched, so that a store that refuses leaves everything as it was.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ovlogic/money.h"
#include "runtime/core/decimal.h"
#include "runtime/core/messages.h"

namespace ovlogic {

// The states of a sales document (VKO:Status).
inline constexpr std::uint8_t sales_status_quote = 0;      // "Offerte"
inline constexpr std::uint8_t sales_status_web = 2;        // from the web shop, to be approved
inline constexpr std::uint8_t sales_status_portal = 3;     // from the ordering portal, to be accepted
inline constexpr std::uint8_t sales_status_order = 4;      // open for delivery
inline constexpr std::uint8_t sales_status_backorder = 5;  // lines left to deliver
inline constexpr std::uint8_t sales_status_done = 9;       // processed, in the history

// Yes (true) or No to a question; a notice (one button) is answered true.
using Asker = std::function<bool(const rt::Message& question)>;

// A stored line of a sales order, as the stock checks and the claims read it.
struct SalesLine {
  rt::Decimal number;
  std::string article;
  std::uint8_t warehouse = 0;
  rt::Decimal ordered;
  std::int32_t slip = 0;            // the packing slip it is on
  rt::Decimal back_order, earlier;  // kept back, delivered before
};

// The stored lines of order `number` in line order; the REGEL buffer and position are kept.
std::vector<SalesLine> sales_order_lines(std::int32_t number);

// Recomputes the claims of every (article, warehouse) the lines name from the stored lines;
// false when a row could not be written.
bool refresh_sales_claims(const std::vector<SalesLine>& lines);

// Writes the document in the VERKOOPORDER buffer as a new one: dated on the booking date,
// numbered after the highest (at least "EersteVerkooporder"), an order (4) when its relation is
// filled and `mode` is 0. The number, or why it could not be written.
Outcome<std::int64_t> insert_sales_order(std::uint8_t mode);

// Removes the order with its lines, and their claims on the stock with them, in one
// transaction: a new order given up. False (nothing removed) when the store refused, or when
// another session has the order reserved.
bool discard_sales_order(std::int32_t number);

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

// The questions of OK for the document in the VERKOOPORDER buffer, in the form's order: the
// status change and, where it asks for it, the free-stock check over the stored lines, lines of
// one article and warehouse drawing on one free stock in line order. Nothing is written, and
// what only tells of a write waits in the notices.
Confirmation confirm_sales_order(const OkChoices& choices, const Asker& ask);

// Inside the caller's transaction, after the header is written: the header's new status, the
// lines put in backorder and the claims of every line with a warehouse. False after the first
// write the store refused (the caller's transaction is doomed then).
bool write_sales_confirmation(const Confirmation& confirmation);

// Whether shipping method `method` has its costs put in by hand (none: not).
bool manual_shipping_costs(std::int64_t method);

// The rules of a window reset that change the header in VKO's buffer: no shipping costs without
// a method of costs by hand, an unapproved web or portal order blocked, a contact that is not
// the relation's dropped, a delivery date never before the order date. The relation's buffer
// follows the document (cleared without one), for the lookups that list its addresses.
void settle_sales_header(bool web_approved);

// The header in VKO's buffer after its lines were priced again for the relation in REL's
// buffer: its payment condition and shipping method where it names them, its region where it
// has one, its delivery address and order discount, and its contact unless the setting
// "PresetContactPersoonOfferte" says to leave the contact empty.
void take_relation_after_repricing();

// The account of advance invoices of the order in VKO's buffer: an order whose relation's group
// names one (left in GRP's buffer); 0 otherwise.
std::int32_t advance_invoice_account();

// A write over lines: how it went, and the message the user is to see afterwards.
struct LinesWritten {
  bool written = false;  // false: nothing was changed
  std::string refused;   // why not, when the store refused
};

// "In backorder": every line of the order not on a packing slip keeps its delivery back.
LinesWritten sales_lines_to_backorder(std::int32_t order);

// "Uit backorder": every line with a back-ordered quantity delivers it. With a warehouse and
// stock control 'S' or 'B', a line the free stock cannot cover (the lines of one article and
// warehouse counted together) is asked about or refused through `ask` before anything is
// written.
LinesWritten sales_lines_from_backorder(std::int32_t order, const Asker& ask);

// Shift+Ins: every line after `after` moves one number up, processed lines included, their
// serial numbers and portal line numbers with them. Nothing moves when a line would pass 999.
LinesWritten make_room_in_sales_order(std::int32_t order, const rt::Decimal& after);

// The quantity a sales line's figures are taken over, signed (a return is negative): the
// delivery when it is the larger in size, else what is still to come of the order.
rt::Decimal amount_basis(const rt::Decimal& ordered, const rt::Decimal& delivered, const rt::Decimal& earlier);

// The cost and margin of the sales line in REG's buffer in the currency of `rate`. The cost is
// the warehouse price the line recorded (once its stock value was recorded, or it is on a
// packing slip), else the article's warehouse price over the amount basis and the article's
// price unit (0 counting as 1), with the article read into ART's buffer when it holds another;
// it is brought over at the rate. A margin percentage on an amount of 0 is 0.
struct Margin {
  rt::Decimal cost;     // two decimals
  rt::Decimal margin;   // two decimals
  rt::Decimal percent;  // one decimal; 0 on an amount of 0
};
Margin line_margin(const CurrencyRate& rate);

// The figures under a sales order's lines.
struct OrderTotals {
  rt::Decimal subtotal, discount, total_excl, vat, total_incl, shipping;
  rt::Decimal weight, volume;                    // what is still to come of the order
  rt::Decimal delivery_weight, delivery_volume;  // of this delivery
  rt::Decimal cost, margin, margin_percent;      // margin over the total before shipping
  rt::Decimal debit, credit, difference;         // a production order's stock movement
  rt::Decimal back_orders;                       // the lines' back-ordered quantities
  std::string refused;  // why the VAT or the shipping costs could not be worked out
};
// The totals of the order in VKO's buffer: the lines not on a packing slip, or every line with
// `whole_order`. Discount, shipping costs and VAT are the document's own figures (the same rule
// as its invoice); a backorder carries no shipping costs. The buffers of REG and ART are kept.
OrderTotals order_totals(bool whole_order);

// The text of the web shop's check for the order in VKO's buffer: empty when the shop's total
// of the order is the same as `total`, or the shop has no record of it.
std::string web_total_warning(const rt::Decimal& total);

// What the lines not on a packing slip yet of the order in VKO's buffer come to: the quantities
// left in backorder, the weight (kg) and volume of this delivery, the subtotal less the order
// discount, and the total including VAT, in the order's currency.
struct DeliveryFigures {
  rt::Decimal back_orders;
  rt::Decimal net;
  rt::Decimal weight;
  rt::Decimal volume;
  rt::Decimal total_incl;
};

// Those figures of the order in VKO's buffer, from its totals over the lines not on a slip.
DeliveryFigures delivery_figures();

// The weight handed over to processing: whole kilograms, half a kilogram rounded up.
rt::Decimal whole_kilograms(const rt::Decimal& weight);

// The credit room check (CHECKKREDIETRUIMTE), passed in so that the order of the checks can be
// followed: the relation and the amount in the base currency.
using CreditCheck = std::function<std::uint8_t(std::int32_t relation, const rt::Decimal& amount)>;

// The order's total incl. VAT in the base currency, at the rate of its currency.
rt::Decimal total_in_base(const DeliveryFigures& figures);

// Processing of the order in the VERKOOPORDER buffer: negative stock under 'S' or 'B' (the
// lines of one article and warehouse summed first), the delivery stop, a production order or a
// customer without partial deliveries with back-order quantities, and the credit room, in that
// order. True when processing may start.
bool may_process(const DeliveryFigures& figures, const Asker& ask, const CreditCheck& credit);

// Before the pick list: the delivery stop and partial deliveries refuse; the credit room is only
// told. Before the confirmation: a delivery stop is told and the print goes on.
bool may_print_pick_list(const DeliveryFigures& figures, const Asker& ask, const CreditCheck& credit);
void before_confirmation(const DeliveryFigures& figures, const Asker& ask, const CreditCheck& credit);

// The tooltips of a portal order's "Accepteer nieuw afleveradres" (street, number, addition,
// place and country of the first new-address record) and "Akkoord/correctie prijsafwijking"
// (the text of the first "PrijsAfwijking"), read from the incoming message; a message that is
// no XML gives two empty tips.
struct PortalTips {
  std::string address;
  std::string price;
};
PortalTips portal_tips(std::string_view message);

// A portal order's new delivery address as its incoming message holds it.
struct PortalAddress {
  std::string name, street, number, suffix, postcode, city, country;
};
PortalAddress portal_address(std::string_view message);

// A postcode as a delivery address keeps it: a Dutch one as "1234 AB", others their first seven
// characters.
std::string delivery_postcode(std::string_view country, std::string_view postcode);

// What the order in the VERKOOPORDER buffer's extension row holds of its portal message: what
// the import flagged (bit 1 a new address, bit 2 a price deviation), what was acknowledged, and
// the message itself; all empty without the row.
struct PortalState {
  std::uint8_t flagged = 0, acknowledged = 0;
  std::string message;
};
PortalState portal_state();

// "Accepteer nieuw afleveradres" for the portal order in the VERKOOPORDER buffer: a new delivery
// address of its relation and the acknowledgement in the order's extension row, in one
// transaction. The new address's number (also in VKO:Afleveradres), or 0 when nothing was stored.
std::int32_t accept_portal_address(const PortalAddress& address);

// "Akkoord/correctie prijsafwijking": the acknowledgement in the extension row; false when it
// could not be written.
bool accept_portal_price();

}  // namespace ovlogic
