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

// A stock mutation file as read: lines end with carriage return and line feed (a file without
// them is one line), fields are split at every ";" with no quoting and no trimming, and the bytes
// are taken as they are. The first line holds the headings.
struct ImportFile {
  std::vector<std::string> headings;
  std::vector<std::string> lines;  // the data lines, file line 2 on
};
ImportFile read_import_file(std::string_view contents);
// The fields of one line.
std::vector<std::string> import_fields(std::string_view line);
// The column (from 1) whose heading is `name`, blanks at the end ignored; 0 when none is.
std::size_t linked_column(const ImportFile& file, std::string_view name);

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

// The trial list of the file with "Artikel" in `article_column` and "Mutatie" in
// `quantity_column` (from 1): a row per line with a quantity that is not 0 and a stock article;
// a missing field or an empty quantity counts as 0 and is passed over silently; each other line
// passed over has its message naming its file line (the heading line counted as 1).
struct TrialList {
  std::vector<ImportRow> rows;
  std::vector<std::string> skipped;
};
TrialList trial_list(const ImportFile& file, std::size_t article_column, std::size_t quantity_column);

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
