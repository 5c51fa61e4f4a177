#pragma once
// The warehouse price an article had on a date, from its history of price changes
// (ARTIKELMUTATIEMAGAZIJNPRIJS): what a stock mutation dated then is valued at, and the check
// that refuses one dated before a later change of the price.

#include <functional>
#include <string_view>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace ovtrade::stock {

// The price of `article` valid on `date`, its present warehouse price being `current`: the old
// price of its first change dated after `date`, else the new price of its last change, else
// `current` (rounded to cents). A change dated on `date` itself counts, whatever its time; of
// several on one date the last by time decides. Only the rows of exactly that code are read (not
// those of a longer code that begins with it); a read that fails ends the walk as the rows'
// end does. The caller's buffer and reading position of the history are left as they were.
rt::Decimal warehouse_price_on(std::string_view article, const rt::Decimal& current, rt::DateNum date);

// The same for article after article in code order (a stock list at a date), through one read
// of the history in its key's order instead of a question per article; an article asked
// before the one asked last is read on its own.
using WarehousePriceWalk = std::function<rt::Decimal(std::string_view article, const rt::Decimal& current)>;
WarehousePriceWalk warehouse_price_walk(rt::DateNum date);

}  // namespace ovtrade::stock

// The same, exported by its name.
rt::Decimal GETMAGAZIJNPRIJS(std::string_view article, const rt::Decimal& current, rt::DateNum date);
