#pragma once
// What the ledger booked on one VAT-return rubric in a stretch of months: the sales listings
// set it beside their own figures, so that postings without invoices show.

#include <optional>
#include <string_view>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace ovtrade::statistics {

// The months from (from's year, from's month) through (to's year, to's month), each a period
// of its fiscal year; the days do not count. Credits positive, exact. A stretch that ends
// before it starts is 0; nullopt when the ledger could not be read.
std::optional<rt::Decimal> rubric_balance(rt::DateNum from, rt::DateNum to, std::string_view rubric);

}  // namespace ovtrade::statistics

// The same for callers by name (who take it as a REAL); a ledger that cannot be read is told
// and gives 0.
rt::Decimal GETSALDOOBRUBRIEK(rt::DateNum from, rt::DateNum to, std::string_view rubric);
