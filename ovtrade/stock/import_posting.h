#pragma once
// The posting of an imported list of stock mutations for one warehouse: a stock mutation line
// per accepted file line with its index booking, and one memo entry that books the value per
// stock account against a counter-account. The rules alone; the wizard reads the file, shows
// the trial list and what is answered.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ovlogic/money.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace ovtrade::stock {

// A quantity as a file gives it, read as a Dutch number: "12,5", "-3" and "12.5" are 12.50, -3
// and 12.50, rounded to cents; blanks around it are ignored and "" is 0. Other text: nullopt.
std::optional<rt::Decimal> import_quantity(std::string_view text);

// One accepted line of the file.
struct ImportRow {
  std::string article;
  std::string description;  // the article's, for the trial list
  rt::Decimal quantity;     // signed
  rt::Decimal value;        // at warehouse price, signed as the quantity
  std::int32_t stock_account = 0;  // of the article's group; 0 when the group names none
};
// The row of `quantity` of the article of `code` (its first 14 characters); nullopt when there
// is no such article or it keeps no stock.
std::optional<ImportRow> import_row(std::string_view code, const rt::Decimal& quantity);

struct StockImport {
  std::uint8_t warehouse = 0;
  rt::DateNum date = 0;
  std::uint8_t journal = 0;
  std::int32_t counter_account = 0;
  std::string description;
  std::vector<ImportRow> rows;  // in the order they are posted
};

struct ImportPosted {
  std::int32_t entry = 0;  // DBJ:ID
  std::uint8_t journal = 0;
  std::int32_t document = 0;  // DBJ:Stuknummer
};

// Refused before anything is written: a closed period, a row without a stock account (naming
// its article), an account total or their sum beyond what a journal line holds. Then one
// transaction over DAGBOEKJOURNAAL, GROOTBOEKJOURNAAL, REGEL and VOORRAAD waiting at most a
// second: the rows' lines and index bookings, the entry with a line per stock account in the
// order the accounts first appear (a total of 0 too) and the counter line, together or not at
// all. The first failure's Dutch message, nothing stored then.
ovlogic::Outcome<ImportPosted> post_import(const StockImport& run);

}  // namespace ovtrade::stock
