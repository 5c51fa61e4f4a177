#pragma once
// Money rules every trade window, run and posting shares: rounding to a currency's step, the
// amount of a document line, exchange rates. Exact decimals throughout; a REAL a caller passes
// is converted once, on entry, and never computed with.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/core/decimal.h"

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

// A REAL from a caller as the exact decimal its shortest text spells (0.1 is 0.1).
rt::Decimal from_real(double v);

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
  std::int32_t price_unit = 1;
  bool multiply = false;  // true: quantity × unit; false: quantity ÷ unit
};

// ROUND(P × (1 − K/100) × (q × u or q ÷ u), step), computed exactly and rounded once.
rt::Decimal line_amount(const LineAmount& line, const rt::Decimal& step);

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

// `amount` in the currency of `rate` brought to the base currency, rounded to cents.
rt::Decimal to_base(const rt::Decimal& amount, const CurrencyRate& rate);

}  // namespace ovlogic

namespace Ovlogic {

// The line amount for callers that hold REALs (the import of lines), rounded to cents:
// price × (1 − discount/100) × (quantity × unit, or ÷ unit), unit 0 = 1.
double BRUTONETTO(double quantity, double discount, double price, std::int32_t price_unit, std::uint8_t multiply);

}  // namespace Ovlogic
