#pragma once
// Sales prices: what a customer pays for an article at a quantity, the list price of one break,
// the breaks of an article, the promotion text of a line and the packing-unit check.
//
// One order decides a customer's price, each step replacing what the steps before it gave,
// never adding to it:
//   1. the customer's relation group: its default discount and granted break level;
//   2. the relation's own discount, else its granted break level;
//   3. the customer's agreement on the article's group;
//   4. the customer's agreement on the article without currency;
//   5. the customer's net-price agreement on the article in the document's currency, which
//      wins outright: its price (at its own breaks) with no discount.
// A discount or level agreement (3, 4) gives its discount when that is not 0 (at its own
// discount breaks, by quantity), else its break level when that is not 0; else it leaves the
// steps before it standing. Without a net-price agreement the list price is taken at the
// higher of the quantity's break and the granted level, with the customer's discount when the
// steps gave one and else the list's own discount (the article group's when that is 0).
// Breaks always go by the size of the quantity, so a return is priced as the delivery was.
// A promotion in force that is below the net price replaces it: the promotion price, no
// discount, the promotion flag set. A promotion whose first day is still to come is not in
// force, also without a last day. An article without a list price in the currency costs 0
// (unless a net-price agreement gives it one).
//
// Every function reads on the caller's thread and leaves the buffers and reading positions of
// the tables it reads (PRIJSVERKOOP, PRIJSAFSPRAAK, RELATIE, GROEP, ARTIKEL) as it found them;
// a table that cannot be read counts as one without the row, silently. The exceptions read
// the caller's buffers by contract: ADDACTIETEKST changes the line in REGEL's buffer and
// CHECKVERPAKKINGSEENHEID reads the article in ARTIKEL's.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

struct PRIJSVERKOOP;

namespace ovlogic {

// The price record of a sales price: the 11 bytes GETVERKOOPPRIJSRELATIE and GETVERKOOPPRIJS
// answer, read by position: DECIMAL(11,2) price, DECIMAL(5,2) discount %, BYTE break, BYTE
// promotion flag.
struct SalesPrice {
  rt::Decimal price;     // two decimals
  rt::Decimal discount;  // percent, two decimals
  std::uint8_t level = 0;      // the break the price was taken at; 0 without breaks
  std::uint8_t promotion = 0;  // 1: the promotion price replaced the price
  friend bool operator==(const SalesPrice&, const SalesPrice&) = default;
};
inline constexpr std::size_t sales_price_size = 11;
std::string pack_sales_price(const SalesPrice& price);
// Bytes that are too short read as zeros from where they end.
SalesPrice unpack_sales_price(std::string_view bytes);

// Packed decimals of the byte records: digits two to a byte, most significant first, the sign
// in the last half-byte (C positive, D negative); DECIMAL(n,m) takes n / 2 + 1 bytes. A value
// is rounded to m places; one with more digits than the bytes hold keeps its low digits, which
// no value of a record field has.
void put_packed_decimal(std::string& out, const rt::Decimal& value, int digits, int places);
rt::Decimal get_packed_decimal(std::string_view bytes, int digits, int places);

// The quantity breaks of a price row (sales price, purchase price or agreement): its scheme
// ("G" none, "P" a price per break, "K" a discount per break), the quantities from which breaks
// 2 to 4 apply and the price and discount of breaks 1 to 4 (break 1 is the base).
struct Breaks {
  char scheme = 'G';
  std::array<std::int64_t, 3> from{};     // breaks 2, 3, 4; 0: not used
  std::array<rt::Decimal, 4> prices{};    // breaks 1 .. 4
  std::array<rt::Decimal, 4> discounts{};  // breaks 1 .. 4

  // A break of 2 to 4 is used when its quantity is set (and, under "P", its price: a price
  // break without a price gives no price of 0).
  bool used(int level) const;
  // The highest break used; 0 when the row has no breaks (scheme "G", or none used), and then
  // every level below reads as 0.
  int highest() const;
  // The break of a quantity: the last used break whose quantity its size reaches, else 1.
  int level_for(const rt::Decimal& quantity) const;
  // The break that a wanted level gives: the highest used break at or below it, at least 1.
  int fit(int level) const;
  // Price and discount at a break that fit() gave ("P": the break's price with the base
  // discount; "K": the base price with the break's discount; 0 and "G": the base).
  const rt::Decimal& price_at(int level) const;
  const rt::Decimal& discount_at(int level) const;  friend bool operator==(const Breaks&, const Breaks&) = default;
};

// The customer's price of the article at the quantity in the currency (empty: the base
// currency) on day `today`. Relation 0 is no customer: the list price and promotion only.
SalesPrice customer_price(std::int32_t relation, std::string_view article, std::string_view currency,
                          const rt::Decimal& quantity, rt::DateNum today);
// The list price of the article at `level` without customer (0 and 1: the base break; a
// level above the highest break: the highest), without promotion.
SalesPrice list_price(std::string_view article, std::string_view currency, int level);

// What the customer's agreements come to for one piece of the article, in the same order as the
// price of a line: a net-price agreement in the currency (empty: the base currency) gives its
// `price` (and nothing else counts); else the `discount` or the break `level` the steps grant
// (0 both when none does). `date` is the last change of the agreement that decides (0 when the
// relation or its group decides, or nothing does); `breaks` are the further breaks of the
// article's own agreement (the net-price one, else the one without currency; none when there
// is none). Relation 0 has no terms.
struct AgreementTerms {
  rt::Decimal price;
  rt::Decimal discount;
  int level = 0;
  rt::DateNum date = 0;
  Breaks breaks;
};
AgreementTerms customer_terms(std::int32_t relation, std::string_view article, std::string_view currency);

// The sales price row of an article in a currency (PRIJSVERKOOP), as the prices read it.
struct ListPriceRow {
  Breaks breaks;
  std::string stored_scheme;  // STAFFELS as it stands ("G", "P", "K" or blank)
  rt::Decimal advice;         // ADVIESPRIJS
  rt::Decimal promotion;      // ACTIEPRIJS, in force from promotion_from to promotion_to (0: open)
  rt::DateNum promotion_from = 0, promotion_to = 0;
  friend bool operator==(const ListPriceRow&, const ListPriceRow&) = default;
};
// The article's row in the currency (empty: the base currency); none without one.
std::optional<ListPriceRow> list_price_row(std::string_view article, std::string_view currency);

// While one lives on a thread, the sales prices asked on that thread read each row they need
// once: a run that prices many lines (an order re-priced, a price list, an import) reads an
// article, its list price, a customer with all the customer's agreements and a group once,
// however many lines ask for them. The run answers the rows as they were when it first read
// them, so a thread writes no prices while it keeps one. An inner run uses the outer one's rows.
//
// A run that asks for articles in the order of their codes (a price list by code) says so: it
// then reads the articles and their list prices a stretch of their keys at a time, ahead of
// the questions, where a run in any order reads each on its own. The answers are the same
// either way, whatever the order of the questions; only the number of reads differs. Such a
// run keeps only the stretch it reads in, so that its memory stays flat however many articles
// it prices. A run by code over the articles of one `group` (a group's price list) reads that
// group's rows alone, not the stretches of all articles around them; an article of another
// group it is asked about is read on its own.
class PriceRun {
public:
  enum class Order { Any, ByCode };
  explicit PriceRun(Order order = Order::Any, std::int16_t group = 0);
  ~PriceRun();
  PriceRun(const PriceRun&) = delete;
  PriceRun& operator=(const PriceRun&) = delete;

  // The article its caller has just read, with its group: the thread's run takes the group
  // from there instead of reading the article again (a list that prices the rows it reads).
  // Without a run on the thread it does nothing.
  static void article_at_hand(std::string_view code, std::int16_t group);
  // The same with the article's list price row in `currency` (empty: the base currency) that
  // the caller read beside it, null where the article has none there (a list's view joined
  // with PRIJSVERKOOP through its article key, the currency fixed, outer): the run answers
  // that price from it instead of reading the row again.
  static void article_at_hand(std::string_view code, std::int16_t group, std::string_view currency,
                              const PRIJSVERKOOP* list);

private:
  bool owner_ = false;
};

// The currency code without trailing blanks; empty: the administration's base currency.
std::string currency_or_base(std::string_view currency);

// The range of breaks a line of the article may take in the currency: 1 to the highest break,
// or 0 to 0 when the article has none there.
struct BreakRange {
  std::uint8_t low = 0;
  std::uint8_t high = 0;
  friend bool operator==(const BreakRange&, const BreakRange&) = default;
};
BreakRange sales_break_range(std::string_view article, std::string_view currency);

// Whether the quantity is a whole multiple of the packing unit (0 fits; a unit of 0 takes any).
bool fits_packing_unit(const rt::Decimal& quantity, std::int64_t unit);

// Whether a promotion from `first` to `last` (0: open) is in force on `today`.
bool promotion_in_force(rt::DateNum first, rt::DateNum last, rt::DateNum today);

}  // namespace ovlogic

namespace Ovlogic {

// The customer's price record (11 bytes, see SalesPrice). `interactive` 1 is a line form
// asking: when the price came from an agreement and the administration's reminder setting
// ("ReminderPrijsafspraak") asks for it, always or once the agreement is older than the days
// set, a notice names the agreement's date.
std::string GETVERKOOPPRIJSRELATIE(std::int32_t relation, std::string_view article, std::string_view currency,
                                   const rt::Decimal& quantity, std::uint8_t interactive = 0);
// The list price record of one break, without customer.
std::string GETVERKOOPPRIJS(std::string_view article, std::string_view currency, std::uint8_t level);
// The break the customer's price at that quantity is taken at (the break byte of
// GETVERKOOPPRIJSRELATIE); a caller re-prices a line when it differs from the line's.
std::uint8_t GETVERKOOPSTAFFEL(std::string_view article, std::string_view currency, const rt::Decimal& quantity,
                               std::int32_t relation = 0);
// The range of breaks of the article in the currency; the caller puts it on its spin box and
// reads 0 as the low end when the article has none.
ovlogic::BreakRange SETVERKOOPSTAFFEL(std::string_view article, std::string_view currency);
// With the line in REGEL's buffer whose price is a promotion: when the administration's
// setting "Actie" is 1, adds the text of "ActieTekst" ("** Actie **" when empty) as a line of
// the extended description, once, and has it printed on the invoice.
void ADDACTIETEKST();
// Nonzero when the quantity is not a whole multiple of the packing unit of the article in
// ARTIKEL's buffer (ART:EENHEIDVERPAKKING); the caller then takes the packing unit.
std::uint8_t CHECKVERPAKKINGSEENHEID(const rt::Decimal& quantity);

}  // namespace Ovlogic
