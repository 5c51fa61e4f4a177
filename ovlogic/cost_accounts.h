#pragma once
// The ledger accounts a delivery's material cost is booked on: out of the stock account, onto
// the cost account.

#include <cstdint>
#include <string>
#include <string_view>

namespace ovlogic {

struct CostAccounts {
  std::int32_t stock = 0;  // the article group's GRP:REKENING
  std::int32_t cost = 0;   // the relation group's GRP:REKENINGKOSTEN when nonzero, else the article group's
};

// The accounts for `article` sold to `relation`; 0 where a group names none. Leaves the buffers
// and positions of RELATIE, ARTIKEL and GROEP as it found them.
CostAccounts cost_accounts(std::int32_t relation, std::string_view article);

// The 8-byte record: two LONGs, little-endian, the stock account first.
inline constexpr std::size_t cost_accounts_size = 8;
std::string pack_cost_accounts(const CostAccounts& accounts);
CostAccounts unpack_cost_accounts(std::string_view bytes);

}  // namespace ovlogic

namespace Ovlogic {

std::string GETKOSTENREKENING(std::int32_t relation, std::string_view article);

}  // namespace Ovlogic
