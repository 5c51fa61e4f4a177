#pragma once
// Money rules every trade window, run and posting shares: rounding to a currency's step, the
// amount of a document line, exchange rates. Exact decimals throughout, in what is passed and in
// what is given back.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/core/decimal.h"

struct REGEL;
struct RELATIE;
struct VALUTA;
struct VERKOOPAFROEPREGEL;

namespace ovlogic {

// A value, or the Dutch message that says why there is none. The message is for the user as it
// stands; nothing is shown here.
template <class T>
struct Outcome {
  std::optional<T> value;
  std::string message;

  static Outcome ok(T v) { return Outcome{std::move(v), {}}; }
  static Outcome refused(std::string text) { return Outcome{std::nullopt, std::move(text)}; }
  explicit operator bool() const { return value.has_value(); }
  const T& operator*() const { return *value; }
  const T* operator->() const { return &*value; }
};

// The rounding step of amounts when a currency names none.
rt::Decimal cent();

// The nearest multiple of `step`, halves away from zero; a step of 0 rounds to cents.
rt::Decimal ROUND(const rt::Decimal& x, const rt::Decimal& step);

// What a document line is worth: price less its discount, times the quantity and the price
// unit, or divided by the unit when the price is per that many (a unit of 0 counts as 1).
struct LineAmount {
  rt::Decimal price;
  rt::Decimal discount;  // percent
  rt::Decimal quantity;
  rt::Decimal price_unit = rt::Decimal(1);  // two decimals on an order line
  bool multiply = false;  // true: quantity × unit; false: quantity ÷ unit
};

// ROUND(P × (1 − K/100) × (q × u or q ÷ u), step), computed exactly and rounded once.
rt::Decimal line_amount(const LineAmount& line, const rt::Decimal& step);

// A document line (an order, packing slip, invoice, purchase or repair line) or a call-off
// contract line as its amount takes it: its own price, discount, price unit (two decimals, never
// cut to a whole number) and multiplication flag, at `quantity`. Which quantity counts is the
// document's rule (what is still to deliver on an order, what is delivered on an invoice), so
// the caller passes it.
LineAmount line_figures(const REGEL& line, const rt::Decimal& quantity);
LineAmount line_figures(const VERKOOPAFROEPREGEL& line, const rt::Decimal& quantity);
// The amount of such a line at `quantity`, rounded to `step`: every window, run, print and file
// that prices a line asks here, so that the order, the invoice and the ledger agree.
rt::Decimal line_amount(const REGEL& line, const rt::Decimal& quantity, const rt::Decimal& step);
rt::Decimal line_amount(const VERKOOPAFROEPREGEL& line, const rt::Decimal& quantity, const rt::Decimal& step);

// A component's share of its product's warehouse price: the component's price per price unit
// times the quantity in one product, divided by the unit, or multiplied by it where the
// article's prices are multiplied (ART:EenheidPrijsVermenigvuldiging), as an order line of it
// would be; a unit of 0 counts as 1. Rounded once to cents. The composition window, its print
// and the composed products report all take the share from here.
rt::Decimal component_share(const rt::Decimal& price, const rt::Decimal& quantity, const rt::Decimal& price_unit,
                            bool multiply);

// What `quantity` (signed) is worth at warehouse price `price`, a price per `price_unit` pieces
// (ART:EenheidPrijs, two decimals as a line's unit keeps them; 0 counts as 1): price × quantity
// divided by the unit, or multiplied by it where the article's prices are multiplied
// (ART:EenheidPrijsVermenigvuldiging), exactly and rounded once to cents, halves away from zero.
// Every stock value takes it: a mutation's memo entry, an import's rows, a delivered line's
// REG:Magazijnprijs, a receipt's stock lines.
rt::Decimal warehouse_value(const rt::Decimal& price, const rt::Decimal& quantity, const rt::Decimal& price_unit,
                            bool multiply);

// A currency as amounts in it are converted and rounded.
struct CurrencyRate {
  std::string code;      // empty for the administration's currency
  rt::Decimal rate;      // one unit of the currency in the base currency; 1 for the base
  rt::Decimal rounding;  // VAL:AFRONDING, cents when the currency names none
  bool base = false;
};

// The rate of `currency` (blank or the administration's own: the base, rate 1). A document's
// frozen rate wins when it is not 0; else the currency table's VAL:KOERS. A currency that is not
// in the table or has rate 0 gives a Dutch message, never a rate of 0.
Outcome<CurrencyRate> currency_rate(std::string_view currency, const rt::Decimal& frozen = rt::Decimal(0));
// The same from the currency's row as the caller read it in its transaction, not read again.
Outcome<CurrencyRate> currency_rate(const VALUTA& row, const rt::Decimal& frozen = rt::Decimal(0));

// `amount` in the currency of `rate` brought to the base currency, rounded to cents.
rt::Decimal to_base(const rt::Decimal& amount, const CurrencyRate& rate);
// An amount in the base currency expressed in the currency of `rate`: divided by the rate once,
// rounded to that currency's step (a warehouse price of 10.30 at rate 2 and step 0.05 is 5.15).
rt::Decimal from_base(const rt::Decimal& amount, const CurrencyRate& rate);

// ---- VAT -----------------------------------------------------------------------------------

// The VAT in an amount at `percentage`: of an amount without VAT ROUND(amount × % / 100), of
// one that includes it ROUND(amount × % / (100 + %)); exact, rounded once to cents.
rt::Decimal vat_amount(const rt::Decimal& amount, const rt::Decimal& percentage, bool inclusive = false);

// What a document takes from VAT code `code`: its BTW:PERCENTAGE, its VAT account
// (BTW:REKENING) and discount account (BTW:REKENINGKORTING), and the share of an amount at this
// code that goes into a G-account (BTW:VERLEGDPERCENTAGE, 0 to 100; 0 for ordinary codes).
struct VatCode {
  rt::Decimal percentage;
  std::int32_t account = 0;
  std::int32_t discount_account = 0;
  std::uint8_t g_share = 0;
};
// Code `code` as the VAT table holds it; code 0, "no VAT", is 0 % without accounts when the
// table lacks it; nullopt for any other code that is not in the table.
std::optional<VatCode> vat_code_of(std::int16_t code);
// The percentage alone.
std::optional<rt::Decimal> vat_percentage(std::int16_t code);
using VatRates = std::function<std::optional<VatCode>(std::int16_t code)>;

// A document as its VAT is worked out: the lines' amounts, codes and revenue accounts, the
// document's discount, its shipping costs, the payment discount and the rounding step of its
// currency.
struct VatLine {
  std::int16_t code = 0;
  rt::Decimal amount;       // the line amount, without VAT
  rt::Decimal line_number;  // named in the message about an unknown code
  std::int32_t account = 0; // the revenue account the amount is booked on
};
struct VatDocument {
  std::vector<VatLine> lines;
  rt::Decimal discount_percent;  // of the document; negative is a surcharge
  rt::Decimal shipping;          // never discounted
  std::int16_t shipping_code = 0;
  std::int32_t shipping_account = 0;
  // Where the discount is booked: this account for every code, or 0 for each code's own.
  std::int32_t discount_account = 0;
  rt::Decimal rounding;          // VAL:AFRONDING of the document's currency; 0: cents
  rt::Decimal payment_discount_percent;  // BTC:KORTING of the payment condition
};

// One VAT code's share of the document, in code order.
struct VatEntry {
  std::int16_t code = 0;
  rt::Decimal percentage;
  std::int32_t account = 0;           // where its VAT is booked
  std::int32_t discount_account = 0;  // where its discount is booked
  std::uint8_t g_share = 0;           // percent of the base into the G-account
  rt::Decimal lines;     // sum of the lines' amounts
  rt::Decimal discount;  // ROUND(lines × discount % / 100, the currency's step)
  rt::Decimal shipping;  // the costs when they carry this code
  rt::Decimal base;      // lines − discount + shipping
  rt::Decimal vat;       // ROUND(base × percentage / 100, 0.01)
  rt::Decimal g_amount;  // ROUND(base × G-share / 100, 0.01)
  rt::Decimal g_rest;    // base − G-amount
};
// A ledger account's part of the document, credit positive: revenue and VAT add, discounts
// take off.
struct VatBooking {
  std::int32_t account = 0;
  rt::Decimal amount;
};
struct VatTotals {
  std::vector<VatEntry> entries;
  rt::Decimal subtotal;    // the lines
  rt::Decimal discount;    // all codes' discounts
  rt::Decimal shipping;
  rt::Decimal total_excl;  // subtotal − discount + shipping
  rt::Decimal vat;         // the entries' VAT, each rounded on its own; no rounding line
  rt::Decimal total_incl;
  // The payment discount's percentage, 0 unless the document gives one and its total excluding
  // VAT is above 0; what is to be paid when it is taken: incl − ROUND(excl × % / 100, 0.01).
  rt::Decimal payment_discount_percent;
  rt::Decimal to_pay_with_discount;
  // Per account, in account order: the lines on their accounts, the discount on the document's
  // or each code's discount account, the shipping costs and each code's VAT (when not 0).
  std::vector<VatBooking> bookings;
};

// The one VAT calculation of documents, for the totals a form shows, the printed invoice and
// the posting: per VAT code, the lines' base less its share of the discount, plus the shipping
// costs, and the VAT on that. Lines of amount 0 take no part. A code that is not in the table
// refuses the whole document with a Dutch message. Without `rates` the VAT table is read.
Outcome<VatTotals> document_vat(const VatDocument& document, const VatRates& rates = {});

// An invoice as the calculator takes it: the header in the thread's VERKOOPFACTUUR buffer (its
// discount, shipping costs under GETBTWCODE(relation, "") else the shipping method's code and on
// the customer's revenue account else the method's, the discount on the customer's revenue
// account else each code's, its currency's step and payment condition) and its stored lines in
// REG:FactuurKey order, hidden lines and lines of amount 0 left out. A currency that is not in
// the table gives a Dutch message. The REGEL buffer and reading position are left as they were.
Outcome<VatDocument> invoice_vat_document();

// A stored line of the invoice as the calculator takes it, and whether it is hidden.
struct StoredVatLine {
  VatLine line;
  bool hidden = false;
};
// The same, with the invoice's stored lines in REG:FactuurKey order as the caller read them in
// its transaction (the posting), instead of reading them again.
Outcome<VatDocument> invoice_vat_document(const std::vector<StoredVatLine>& stored);

// What the calculator would read of the invoice's header, as a caller (the posting) read it in
// its own transaction: the same figures without asking the store again.
struct VatHeaderFacts {
  CurrencyRate rate;                    // currency_rate of the invoice's currency
  std::int32_t revenue_account = 0;     // GETOPBRENGSTREKENING(relation, "")
  std::int16_t relation_vat_code = 0;   // GETBTWCODE(relation, "")
  rt::Decimal payment_discount_percent;  // BTC:KORTING of the payment condition
  std::int16_t shipping_method_code = 0;     // VZW:BtwCode, with shipping costs
  std::int32_t shipping_method_account = 0;  // VZW:Rekening, with shipping costs
};
Outcome<VatDocument> invoice_vat_document(const std::vector<StoredVatLine>& stored, const VatHeaderFacts& known);

// A document's bookings as journal lines: in the base currency each amount negated (debit
// positive) with no foreign amount; in another each foreign amount negated and its base amount
// ROUND(−x × rate, 0.01). `debtor` is the line that balances them, in both amounts, exactly.
struct JournalAmount {
  std::int32_t account = 0;
  rt::Decimal amount;   // GBJ:BEDRAG, base currency
  rt::Decimal foreign;  // GBJ:BEDRAGVV, 0 in the base currency
};
struct JournalAmounts {
  std::vector<JournalAmount> lines;
  JournalAmount debtor;
};
JournalAmounts journal_amounts(const std::vector<VatBooking>& bookings, std::int32_t debtor_account,
                               const CurrencyRate& rate);

// The VAT code of `article` for `relation`: a supplier's purchase code, a customer's sales code
// (for a supplier the relation group's GRP:BTWCODEINKOOP, else the article group's; for others
// the relation group's GRP:BTWCODE, else the article group's). With an empty article the
// relation group's code, 0 when it has none (the caller then takes the shipping method's).
std::int16_t vat_code(std::int32_t relation, std::string_view article);
// What the VAT code and the shipping costs take of a relation, for a caller that holds the
// relation as read: it is not read again. A relation that is not found is the default.
struct RelationFacts {
  bool supplier = false;           // REL:SOORT "C"
  std::int16_t group = 0;          // REL:GROEP
  bool no_shipping_costs = false;  // REL:GEENVERZENDKOSTEN
};
RelationFacts relation_facts(const RELATIE& relation);
std::int16_t vat_code(const RelationFacts& relation, std::string_view article);

// ---- Shipping costs -------------------------------------------------------------------------

struct ShippingCosts {
  rt::Decimal costs;
  std::int16_t vat_code = 0;
  rt::Decimal vat;
};
// The byte record: DECIMAL(7,2) costs, SHORT VAT code (little-endian), DECIMAL(7,2) VAT and four
// bytes that nobody reads (zeros).
inline constexpr std::size_t shipping_costs_size = 14;
std::string pack_shipping_costs(const ShippingCosts& costs);
// Bytes that are too short read as zeros from where they end.
ShippingCosts unpack_shipping_costs(std::string_view bytes);

// The shipping costs a document of `relation` sent by `method` carries at net `amount`:
// `on_document` when that is not 0 (costs typed on the document); else none for a relation
// without shipping costs (REL:GEENVERZENDKOSTEN); else the method's VZW:VERZENDKOSTEN, none once
// the amount reaches the method's nonzero VZW:VERZENDKOSTENVERVALLEN. The VAT code is
// vat_code(relation, "") or the method's; the VAT is rounded to cents. An unknown method gives
// costs only when they were typed. A VAT code that is not in the table gives a Dutch message.
Outcome<ShippingCosts> shipping_costs(std::int32_t relation, std::uint8_t method, const rt::Decimal& amount,
                                      const rt::Decimal& on_document = rt::Decimal(0));
Outcome<ShippingCosts> shipping_costs(const RelationFacts& relation, std::uint8_t method, const rt::Decimal& amount,
                                      const rt::Decimal& on_document = rt::Decimal(0));

}  // namespace ovlogic

namespace Ovlogic {

// vat_code() for callers that take a BYTE.
std::uint8_t GETBTWCODE(std::int32_t relation, std::string_view article);

// The shipping-cost record: (relation, method, net amount, costs already on the document), in
// that order. An unknown VAT code gives the costs and the code with VAT 0; the document's VAT
// calculation then refuses the code.
std::string GETVERZENDKOSTEN(std::int32_t relation, std::uint8_t method, const rt::Decimal& amount,
                             const rt::Decimal& on_document = rt::Decimal(0));

// The line amount as the import of lines asks for it, rounded to cents: price × (1 − discount/100)
// × (quantity × unit, or ÷ unit), unit 0 = 1 (line_amount at a step of a cent).
rt::Decimal BRUTONETTO(const rt::Decimal& quantity, const rt::Decimal& discount, const rt::Decimal& price,
                       const rt::Decimal& price_unit, std::uint8_t multiply);

}  // namespace Ovlogic
