#pragma once
// The ledger accounts a sales line books on, taken from the groups of its customer and its
// article: the revenue account of the line, and the stock and cost accounts its material cost
// moves between when it is delivered.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace ovlogic {

// The material cost of a delivery is booked +cost on `cost` and −cost on `stock`.
struct CostAccounts {
  std::int32_t stock = 0;  // the article group's GRP:REKENING
  std::int32_t cost = 0;   // the relation group's GRP:REKENINGKOSTEN, else the article group's
  friend bool operator==(const CostAccounts&, const CostAccounts&) = default;
};
// The byte record: two LONGs, little-endian, stock first.
inline constexpr std::size_t cost_accounts_size = 8;
std::string pack_cost_accounts(const CostAccounts& accounts);
// Bytes that are too short read as zeros from where they end.
CostAccounts unpack_cost_accounts(std::string_view bytes);

CostAccounts cost_accounts(std::int32_t relation, std::string_view article);

// cost_accounts() for the many lines of one run, given the article's group as the caller read
// it with the article: each relation's group and each group's accounts are read once.
class CostAccountsLookup {
public:
  CostAccounts of(std::int32_t relation, std::int16_t article_group);
  // The group of a relation the caller read already: it is not read again.
  void know_relation(std::int32_t relation, std::int16_t group) { relation_groups_[relation] = group; }

private:
  // A group's GRP:REKENING as stock and GRP:REKENINGKOSTEN as cost.
  const CostAccounts& group(std::int16_t number);

  std::map<std::int32_t, std::int16_t> relation_groups_;
  std::map<std::int16_t, CostAccounts> groups_;
};

}  // namespace ovlogic

namespace Ovlogic {

// The revenue account of a line of `article` for `relation`: the relation group's
// GRP:REKENINGOPBRENGST when it has one, else the article group's; with an empty article the
// relation group's alone. 0 when none is found. Silent; buffers and positions of RELATIE,
// ARTIKEL and GROEP stay as they were.
std::int32_t GETOPBRENGSTREKENING(std::int32_t relation, std::string_view article);

// cost_accounts() as its byte record.
std::string GETKOSTENREKENING(std::int32_t relation, std::string_view article);

}  // namespace Ovlogic
