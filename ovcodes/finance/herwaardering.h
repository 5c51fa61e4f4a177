#pragma once
// The revaluation of a foreign currency after its rate changed: the ledger accounts kept in the
// currency and the open items of debtors and creditors in it are booked at the new rate, the
// difference against the exchange-difference account, as memorial journal documents. Every
// ticked part is booked in one transaction: all of it or nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace ovcodes {

struct Revaluation {
  rt::DateNum date = 0;
  std::int32_t account = 0;  // the exchange-difference account
  std::uint8_t journal = 0;  // the memorial journal
  std::string description = "Herwaardering valutasoort";
  std::string currency;
  bool ledger = true, debtors = true, creditors = true;
  rt::Decimal old_rate{0}, new_rate{0};
};

// A refused entry: its field ("?LOC:DATUM") and its message.
struct RevaluationRefusal {
  std::string field;
  std::string message;
};

// The checks at "OK", in order; the first that fails.
std::optional<RevaluationRefusal> check_revaluation(const Revaluation& r);

// The value at the new rate of a base-currency amount booked at the old rate, to the cent.
rt::Decimal revalued(const rt::Decimal& amount, const rt::Decimal& old_rate, const rt::Decimal& new_rate);

struct RevaluationResult {
  std::string error;            // empty: booked (or nothing to book)
  std::uint8_t journal = 0;     // the last document written
  std::int32_t document = 0;    // its document number; 0: nothing was booked
};

// Books every ticked part on the calling thread in one transaction of its own (rolled back
// on any failure).
RevaluationResult book_revaluation(const Revaluation& r);

}  // namespace ovcodes

// The revaluation window, called by the currency form after a rate change.
void ProcessValutaHerwaardering(std::string_view currency, const rt::Decimal& old_rate, const rt::Decimal& new_rate);
