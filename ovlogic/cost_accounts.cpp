/*
 * Finds the stock and cost accounts for an article sold to a relation, and turns them into an
 * 8-byte record and back. The lookup goes from the article to its group and then from the relation
 * to its group, through the shared ART, REL and GRP buffers, while one guard covers all three
 * tables. Packing and unpacking fit together because both handle the lowest byte first.
 */
#include "ovlogic/cost_accounts.h"

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/table_access.h"
#include "runtime/data/open_guard.h"

namespace ovlogic {

namespace {

using rt::data::Status;

// The cast to unsigned makes the shifts work on the plain bit pattern, also for negative numbers;
// 258 becomes the bytes 2, 1, 0, 0.
void put_long(std::string& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

std::int32_t get_long(std::string_view bytes, std::size_t at) {
  std::uint32_t u = 0;
  // Bytes beyond the end count as zero, so a short record is never read out of bounds.
  for (std::size_t i = 0; i < 4; ++i)
    if (at + i < bytes.size()) u |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return static_cast<std::int32_t>(u);
}

// The group's record in the buffer; false when there is none.
bool read_account_group(rt::FileManager& groups, std::int64_t number) {
  // Group 0 stands for no group and is answered without a read.
  if (number == 0) return false;
  GRP.clear();
  GRP.NUMMER = number;
  return groups.try_fetch(GRP.NummerKey) == Status::Ok;
}

}  // namespace

CostAccounts cost_accounts(std::int32_t relation, std::string_view article) {
  rt::FileManager& articles = manager_of(Access::ARTIKEL, ART);
  rt::FileManager& relations = manager_of(Access::RELATIE, REL);
  rt::FileManager& groups = manager_of(Access::GROEP, GRP);
  const rt::OpenGuard use({articles, relations, groups}, use_silent);
  CostAccounts out;
  // Both accounts stay 0 when the guard does not hold the tables.
  if (!use) return out;
  ART.clear();
  ART.CODE = article;
  // The accounts are copied out here because the relation's group is read into the same GRP buffer
  // further down.
  if (!article.empty() && articles.try_fetch(ART.CodeKey) == Status::Ok && read_account_group(groups, ART.GROEP.value())) {
    out.stock = static_cast<std::int32_t>(GRP.REKENING.value());
    out.cost = static_cast<std::int32_t>(GRP.REKENINGKOSTEN.value());
  }
  REL.clear();
  REL.NUMMER = relation;
  // With article cost account 7000, a relation group's 7100 gives 7100, and a relation group's 0
  // leaves 7000.
  if (relation != 0 && relations.try_fetch(REL.NummerKey) == Status::Ok && read_account_group(groups, REL.GROEP.value()) &&
      GRP.REKENINGKOSTEN.value() != 0)
    out.cost = static_cast<std::int32_t>(GRP.REKENINGKOSTEN.value());
  return out;
}

std::string pack_cost_accounts(const CostAccounts& accounts) {
  std::string out;
  put_long(out, accounts.stock);
  put_long(out, accounts.cost);
  return out;
}

CostAccounts unpack_cost_accounts(std::string_view bytes) { return {get_long(bytes, 0), get_long(bytes, 4)}; }

}  // namespace ovlogic

namespace Ovlogic {

std::string GETKOSTENREKENING(std::int32_t relation, std::string_view article) {
  return ovlogic::pack_cost_accounts(ovlogic::cost_accounts(relation, article));
}

}  // namespace Ovlogic
