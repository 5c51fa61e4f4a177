#pragma once
// How the price functions read their tables. Not part of the library's interface.

#include <cctype>
#include <deque>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <string_view>

#include "ovlogic/prices.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/data/open_guard.h"

struct ARTIKEL;
struct GROEP;
struct PRIJSAFSPRAAK;
struct PRIJSVERKOOP;
struct RELATIE;

namespace ovlogic {

// The tables of one price question, opened for it (a table the caller has open stays open).
// Each read answers the row found, or null, and leaves the table's buffer and reading position
// alone: the row is the read's own, valid until the next read of that table on the thread. A
// table that could not be opened has no rows.
class PriceTables {
public:
  // The sales question reads PRIJSVERKOOP, PRIJSAFSPRAAK, RELATIE, GROEP and ARTIKEL; the
  // purchase question PRIJSAFSPRAAK, RELATIE and ARTIKEL (PRIJSINKOOP it reads on its own).
  enum class For { Sales, Purchase };
  explicit PriceTables(For question = For::Sales);
  PriceTables(const PriceTables&) = delete;
  PriceTables& operator=(const PriceTables&) = delete;

  explicit operator bool() const { return guard_ && static_cast<bool>(*guard_); }

  const PRIJSVERKOOP* list(std::string_view article, std::string_view currency);  // PRV:ArtikelKey
  const PRIJSAFSPRAAK* agreement(std::int32_t relation, std::string_view currency, std::string_view article,
                                 std::int16_t group);                                // PRA:RelatieKey
  const RELATIE* relation(std::int32_t number);                                      // REL:NummerKey
  const GROEP* group(std::int16_t number);                                           // GRP:NummerKey
  const ARTIKEL* article(std::string_view code);                                     // ART:CodeKey
  // Every agreement of the relation, in key order.
  std::vector<const PRIJSAFSPRAAK*> agreements(std::int32_t relation);
  // Up to `n` rows from the article on in key order: the articles' codes and groups only; the
  // list prices in the currency. With a `group` (not 0) only the rows of that group's articles.
  // Each row is the read's own, valid until the next read of that kind on the thread.
  std::vector<const ARTIKEL*> articles_from(std::string_view code, int n, std::int16_t group = 0);
  // With a group, `articles` (when given) receives each row's article: its code and group.
  std::vector<const PRIJSVERKOOP*> lists_from(std::string_view article, std::string_view currency, int n,
                                              std::int16_t group = 0,
                                              std::vector<const ARTIKEL*>* articles = nullptr);

private:
  std::optional<rt::OpenGuard> guard_;
};

// What the sales price reads of each row, as values.
using ListRow = ListPriceRow;  // PRIJSVERKOOP
struct AgreementRow {  // PRIJSAFSPRAAK
  Breaks breaks;
  std::int64_t level = 0;
  rt::DateNum changed = 0;
};
struct CustomerRow {  // RELATIE
  std::int16_t group = 0;
  rt::Decimal discount;
  std::int64_t level = 0;
};
struct GroupRow {  // GROEP
  rt::Decimal discount;
  std::int64_t level = 0;
};

// The rows of one sales price question. Outside a PriceRun each is read when asked, with the
// tables opened on the first read and their buffers put back when the question is done; inside
// one the thread's run answers what it read before.
class SalesRows {
public:
  SalesRows() = default;
  SalesRows(const SalesRows&) = delete;
  SalesRows& operator=(const SalesRows&) = delete;

  std::optional<std::int16_t> article_group(std::string_view code);
  std::optional<GroupRow> group(std::int16_t number);
  std::optional<CustomerRow> customer(std::int32_t number);
  std::optional<ListRow> list(std::string_view article, std::string_view currency);
  std::optional<AgreementRow> agreement(std::int32_t relation, std::string_view currency, std::string_view article,
                                        std::int16_t group);

private:
  PriceTables& tables();
  // A key text as a NOCASE key compares it, folded once a question.
  const std::string& folded(std::string_view text);
  // A currency so folded, once for the thread's run when there is one.
  const std::string& folded_currency(std::string_view currency);

  std::optional<PriceTables> tables_;
  std::deque<std::pair<std::string, std::string>> folded_;  // a deque: answers stay where they are
};

// The purchase prices of the thread: the manager GETINKOOPPRIJS reads PRIJSINKOOP through.
rt::FileManager& purchase_price_file();

// The breaks of a row of PRIJSVERKOOP, PRIJSINKOOP or PRIJSAFSPRAAK.
template <class Row>
Breaks breaks_of(const Row& row) {
  Breaks b;
  const std::string_view scheme = row.STAFFELS.str();
  b.scheme = scheme.empty() ? 'G' : static_cast<char>(std::toupper(static_cast<unsigned char>(scheme[0])));
  b.from = {row.STAFFEL2.value(), row.STAFFEL3.value(), row.STAFFEL4.value()};
  b.prices = {row.PRIJS.value(), row.PRIJS2.value(), row.PRIJS3.value(), row.PRIJS4.value()};
  b.discounts = {row.KORTING.value(), row.KORTING2.value(), row.KORTING3.value(), row.KORTING4.value()};
  return b;
}

}  // namespace ovlogic
