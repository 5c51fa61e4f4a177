#pragma once
// The rate an invoice counts at: the one frozen on it when it was posted, or for an invoice
// not posted yet (rate 0) its currency's rate now, as the invoice would be posted at it.

#include <map>
#include <string>
#include <string_view>

#include "runtime/core/decimal.h"

namespace ovtrade::statistics {

class InvoiceRates {
public:
  // `frozen` as it stands unless it is 0; then the currency's rate (1 for the administration's
  // own), asked once per currency; 0 for a currency without a rate.
  rt::Decimal of(std::string_view currency, const rt::Decimal& frozen);

private:
  std::map<std::string, rt::Decimal> now_;
};

}  // namespace ovtrade::statistics
