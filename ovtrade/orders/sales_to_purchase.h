#pragma once
// From a sales order to a purchase order: one line of it (`UpdateVerkoopRegelNaarInkoopOrder`)
// or the lines still to deliver (`PRESETVERKOOPNAARINKOOPORDER`), for one supplier, with the
// supplier's order terms applied. What both windows decide is here as functions of the thread's
// buffers, so that it can be tested without a window:
// - the supplier's defaults, direct delivery and the delivery date, one routine for both headers;
// - the quantities in whole order units, always rounded up (a fraction of a unit is still one);
// - the purchase lines, written in the transaction that writes their header: a line that cannot
//   be written takes the header with it;
// - placing: status 4 and the printed bit, and the claims on order recomputed from the stored
//   lines in the same transaction.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ovlogic/money.h"
#include "runtime/core/decimal.h"
#include "runtime/core/messages.h"

namespace ovtrade::orders {

inline constexpr std::uint8_t purchase_price_request = 0;  // "Prijsaanvraag"
inline constexpr std::uint8_t purchase_to_place = 2;       // "Te plaatsen"
inline constexpr std::uint8_t purchase_placed = 4;         // "Te ontvangen"

// The supplier's order terms of an article (PRIJSINKOOP by supplier, article and currency).
struct OrderTerms {
  bool found = false;
  std::int64_t ratio = 0;    // stock units per order unit
  std::int64_t minimum = 0;  // the least the supplier takes
  std::int64_t packing = 0;  // ordered in multiples of this
};
// Reads the terms and leaves the row in PRI's buffer (cleared when there is none), where the
// descriptions and the order unit are read next.
OrderTerms read_order_terms(std::int32_t supplier, std::string_view article, std::string_view currency);

// `quantity` stock units as whole order units of `ratio` stock units, rounded up: 6.01 / 6 is 2.
rt::Decimal whole_order_units(const rt::Decimal& quantity, std::int64_t ratio);

// The quantity check of the single line: the warning under the quantity (empty: hidden) and the
// quantity to propose (0: no question). `quantity` is what the window holds, `sold` the sales
// line's ordered quantity.
struct QuantityAdvice {
  std::string warning;
  rt::Decimal proposal;
};
QuantityAdvice advise_quantity(const OrderTerms& terms, const rt::Decimal& quantity, const rt::Decimal& sold);
// "Wilt u het bestelaantal wijzigen in 12"
std::string quantity_question(const rt::Decimal& proposal);

// The quantity of a copied line: whole order units (rounded up), at least the minimum, and a
// multiple of the packing (the supplier's, else the article's `article_packing`).
rt::Decimal copied_quantity(const OrderTerms& terms, std::int64_t article_packing, const rt::Decimal& to_order);

// ---- The header, shared by both windows ------------------------------------------------------

// A new purchase order in IKO's buffer (already primed by the table): dated GLO:BOEKINGSDATUM,
// numbered as proposed (purchase_number), of `status` and for `supplier`.
void prime_purchase_order(std::uint8_t status, std::int32_t supplier);
// The number the next purchase order gets: the highest + 1, at least "EersteInkooporder".
std::int32_t purchase_number();
// The supplier's defaults for IKO:Relatie: currency, payment condition and shipping method, the
// last two from the settings, then the sales order's shipping method in VKO's buffer. False, with
// IKO:Relatie emptied, when it is no creditor. REL's buffer holds the supplier afterwards.
bool take_supplier_defaults();
// Its two halves: the supplier read into REL's buffer, true when he is a creditor; and his
// defaults taken from that buffer.
bool supplier_fits();
void take_supplier_values();
// Direct delivery in IKO:DirecteLevering: on, the customer, delivery address, reference, remark
// and delivery date of the sales order in VKO's buffer; off, no customer. The delivery date is
// checked after. The customer's delivery address as a label, empty when off.
std::string apply_direct_delivery();
// A delivery date before the order date becomes the order date.
void check_delivery_date();
// Whether the sales order in VKO's buffer can be delivered to directly (customer and address).
bool direct_delivery_possible();

// ---- The single line -------------------------------------------------------------------------

// The sales line as the window read it (REG's buffer): the purchase line's article, quantity and
// texts come from it.
struct SalesLineCopy {
  std::string article;
  rt::Decimal ordered;
  std::string description, unit, extended;
  std::uint8_t extended_on_invoice = 0;
};
SalesLineCopy copy_of_sales_line();

// Inside the window's save transaction, after the header in IKO's buffer was written: its one
// line of `quantity`, texts by the first rule that holds (the sales line's when `sales_texts`,
// the supplier's order description, the article's), priced at the supplier's break. False when
// the line could not be written (the transaction must roll back).
bool write_single_line(const SalesLineCopy& sales, const rt::Decimal& quantity, bool sales_texts);

// ---- The lines of a sales order -------------------------------------------------------------

struct CopyOptions {
  bool preferred_only = true;  // "InkoopStandaardLeverancier": only the articles of this supplier
  bool zero_lines = false;     // "InkoopNulRegels": lines without a quantity to order as well
  std::uint8_t language = 0;   // 0 the sales line's texts, 255 the article's, else the supplier's language
};

// What the copy of one sales order's lines came to.
struct LineCopyOutcome {
  int added = 0;            // purchase lines, EAN lines included
  bool failed = false;      // a line could not be written: the message says which kind
  bool cancelled = false;   // the progress window was cancelled
  std::string message;
};

// The copy of the open sales lines of order `order` onto the purchase order in IKO's buffer, one
// sales line at a time (the progress window's step, or a plain loop). REG's buffer holds the
// sales line on each call and again after it.
class LineCopier {
public:
  LineCopier(std::int32_t order, CopyOptions options);
  // Copies the sales line in REG's buffer; false when a write failed (the outcome says so).
  bool copy_line();
  const LineCopyOutcome& outcome() const { return outcome_; }
  LineCopyOutcome& outcome() { return outcome_; }

private:
  std::int32_t order_;
  CopyOptions options_;
  bool ean_ = false;
  std::int32_t customer_ = 0;
  std::string sales_currency_;
  int counter_ = 0;
  LineCopyOutcome outcome_;
};

// Every open sales line of `order` (not on a packing slip yet, in line order) through a copier,
// without a window: inside the caller's transaction.
LineCopyOutcome copy_sales_lines(std::int32_t order, CopyOptions options);

// The language choice of the header: the box's text, empty when the supplier's language is the
// customer's (no box).
std::string language_choice_text(std::string_view supplier_language, std::string_view customer_language);
// The language mode of a ticked box: 255 for a supplier without a language, else 1.
std::uint8_t language_mode(bool ticked, std::string_view supplier_language);

// ---- Placing --------------------------------------------------------------------------------

// "De inkooporder is aangemaakt onder nummer 12-00."
std::string purchase_made_text(std::int32_t number);
// After the purchase order in IKO's buffer was stored: the user without right 303 hears it was
// made ("Geslaagd"); else, where the placing window is there, is asked whether to place it now,
// and an order that went out is placed (place_purchase_order). `refused` answers the user's
// rights; `ask` and `tell` talk to the user; `place` runs the placing window (nonzero: it went
// out), empty when that window is not there.
struct PlacingTalk {
  std::function<bool(std::int16_t right)> refused;
  std::function<bool(const rt::Message&)> ask;
  std::function<void(const rt::Message&)> tell;
  std::function<std::uint8_t()> place;
};
void offer_placing(const PlacingTalk& talk);
// Status 4 and printed bit 2 on the purchase order in IKO's buffer, and its lines' claims on
// order recomputed, in one transaction. False (nothing changed) when a write failed.
bool place_purchase_order();

}  // namespace ovtrade::orders
