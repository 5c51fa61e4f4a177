/*
 * Passes a non-zero frozen rate straight through; otherwise looks the stripped currency code up in
 * a map that the object fills from the currency table on first use.
 */
#include "ovtrade/statistics/invoice_rate.h"

#include "ovlogic/money.h"
#include "runtime/core/text.h"

namespace ovtrade::statistics {

rt::Decimal InvoiceRates::of(std::string_view currency, const rt::Decimal& frozen) {
  if (frozen.sign() != 0) return frozen;
  const std::string code = rt::stripped(currency);
  auto it = now_.find(code);
  if (it == now_.end()) {
    const ovlogic::Outcome<ovlogic::CurrencyRate> rate = ovlogic::currency_rate(code);
    // A failed lookup is kept as 0 too, so the same code is not asked again.
    it = now_.emplace(code, !rate ? rt::Decimal(0) : rate->base ? rt::Decimal(1) : rate->rate).first;
  }
  return it->second;
}

}  // namespace ovtrade::statistics
