#pragma once
// The revaluation of stock at new warehouse prices: every article whose next price waits in
// ART:Mutatieprijs has its technical stock (all warehouses) valued at the new price, and the
// difference with the old value is gathered per stock account of its group, balanced on the
// price-difference account. A concept run reads and reports only. A definitive run makes the
// pending price the warehouse price, records the change in the price history and books the
// differences in one memo entry, all in one transaction: kept whole or not at all. The rules
// alone: the options window asks here and shows what is answered.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ovlogic/money.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace ovtrade::stock {

struct RevaluationRun {
  bool definitive = false;
  rt::DateNum date = 0;           // of the history rows and the entry
  std::uint8_t journal = 0;       // the memo journal
  std::int32_t account = 0;       // price differences
  std::string description;        // of the entry, its first 30 characters
  std::int16_t group = 0;         // 0: every group
  std::string article;            // blank: every article (of the group)
  bool zero_stock_only = false;   // only articles without technical stock
  // In place of each article's own pending price when not 0; a negative price (the article
  // form's "Zet magazijnprijs op nul", −1) is a price of 0.
  rt::Decimal price;
};

// An article that took part, in the run's order (group, then as the group key keeps them).
struct RevaluedArticle {
  std::string code, description;
  std::int16_t group = 0;
  rt::Decimal old_price, stock, new_price, difference;
  bool shown = false;  // the report prints the articles whose price changes
};

// A group footer: the group's articles' differences on its stock account.
struct RevaluedGroup {
  std::int16_t group = 0;
  std::string name;
  std::int32_t account = 0;
  rt::Decimal total;
};

// A line of the entry, in account order, amounts of 0 left out.
struct RevaluationEntryLine {
  std::int32_t account = 0;
  std::string name;  // SCH:Naam
  rt::Decimal amount, debit, credit;
};

struct Revaluation {
  std::vector<RevaluedArticle> articles;
  std::vector<RevaluedGroup> groups;
  rt::Decimal total;
  std::vector<RevaluationEntryLine> journal;
  std::int32_t entry = 0;     // DBJ:ID of the booked entry, 0 when none was booked
  std::int32_t document = 0;  // its DBJ:Stuknummer
  // "Geboekt in dagboek 90 boekstuknummer 4", "Journaalpost niet geboekt", or empty after a
  // concept run.
  std::string closing;
  bool cancelled = false;  // stopped part-way; what was done before is kept
};

// Asked before each article with how many were done of how many: false stops the run there.
using RevaluationProgress = std::function<bool(std::size_t done, std::size_t total)>;

// Runs the revaluation. Refused with a Dutch message, nothing stored: a transaction that could
// not be begun within a second, a stock that could not be read, a journal that is not a memo
// journal or an account of the entry that is missing or expired (named), a line beyond what a
// journal line holds, any failed write. A run stopped by `progress` commits the articles done
// with their entry.
ovlogic::Outcome<Revaluation> revalue(const RevaluationRun& run, const RevaluationProgress& progress = {});

}  // namespace ovtrade::stock

// The same, by its name and arguments: `definitive` 1 (0: concept), the date, journal,
// price-difference account, description, group, article, zero stock only and price.
ovlogic::Outcome<ovtrade::stock::Revaluation> ProcessMagazijnprijzen(
    std::uint8_t definitive, rt::DateNum date, std::uint8_t journal, std::int32_t account,
    std::string_view description, std::int16_t group, std::string_view article, std::uint8_t zero_stock_only,
    const rt::Decimal& price, const ovtrade::stock::RevaluationProgress& progress = {});
