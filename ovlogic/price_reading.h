#pragma once
// How the price functions read their tables. Not part of the library's interface.

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ovlogic/prices.h"
#include "runtime/data/open_guard.h"

namespace ovlogic {

// The tables of one price question, opened for it (a table the caller has open stays open)
// and, when it is done, with their buffers and reading positions put back as they were. Each
// read puts the row found in the thread's buffer (PRV, PRA, PRI, REL, GRP, ART) and answers
// whether there was one; a table that could not be opened has no rows.
class PriceTables {
public:
  // The sales question reads PRIJSVERKOOP, PRIJSAFSPRAAK, RELATIE, GROEP and ARTIKEL; the
  // purchase question PRIJSAFSPRAAK, RELATIE and ARTIKEL (PRIJSINKOOP it reads on its own).
  enum class For { Sales, Purchase };
  explicit PriceTables(For question = For::Sales);
  PriceTables(const PriceTables&) = delete;
  PriceTables& operator=(const PriceTables&) = delete;

  explicit operator bool() const { return guard_ && static_cast<bool>(*guard_); }

  bool list(std::string_view article, std::string_view currency);  // PRV:ArtikelKey
  bool agreement(std::int32_t relation, std::string_view currency, std::string_view article,
                 std::int16_t group);                                // PRA:RelatieKey
  bool relation(std::int32_t number);                                // REL:NummerKey
  bool group(std::int16_t number);                                   // GRP:NummerKey
  bool article(std::string_view code);                               // ART:CodeKey

private:
  std::optional<rt::OpenGuard> guard_;
};

// The currency code without trailing blanks; empty: the administration's base currency.
std::string currency_or_base(std::string_view currency);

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
