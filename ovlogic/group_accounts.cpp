/*
 * Finds the revenue, stock and cost accounts by going from a relation and an article to their
 * groups. A CostAccountsLookup keeps the groups and accounts it has read, so a run that holds on
 * to one reads repeated numbers once; cost_accounts makes a new one for each call.
 * GETOPBRENGSTREKENING reads the groups directly and keeps nothing.
 */
#include "ovlogic/group_accounts.h"

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/table_access.h"
#include "runtime/core/text.h"

namespace ovlogic {

namespace {

std::int16_t relation_group(std::int32_t relation) {
  // Stays 0, which group_accounts takes as no group, unless a row that is found sets it.
  std::int16_t group = 0;
  read_row(
      Access::RELATIE, REL, &RELATIE::NummerKey, [&](RELATIE& r) { r.NUMMER = relation; },
      [&](const RELATIE& r) { group = r.GROEP.value(); });
  return group;
}

std::int16_t article_group(std::string_view article) {
  std::int16_t group = 0;
  // A blank code is answered without a read, so only the relation's group can then supply an
  // account.
  if (rt::rtrim(article).empty()) return 0;
  read_row(
      Access::ARTIKEL, ART, &ARTIKEL::CodeKey, [&](ARTIKEL& r) { r.CODE = std::string(rt::rtrim(article)); },
      [&](const ARTIKEL& r) { group = r.GROEP.value(); });
  return group;
}

// The group's accounts: stock (GRP:REKENING), revenue and cost; zeros for group 0 or one that
// is not found.
struct GroupAccounts {
  std::int32_t stock = 0, revenue = 0, cost = 0;
};
GroupAccounts group_accounts(std::int16_t group) {
  GroupAccounts out;
  if (group == 0) return out;
  read_row(
      Access::GROEP, GRP, &GROEP::NummerKey, [&](GROEP& r) { r.NUMMER = group; },
      [&](const GROEP& r) {
        out.stock = r.REKENING.value();
        out.revenue = r.REKENINGOPBRENGST.value();
        out.cost = r.REKENINGKOSTEN.value();
      });
  return out;
}

// Writes the lowest byte first, as get_long expects; -1 becomes four bytes of 0xFF.
void put_long(std::string& out, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

std::int32_t get_long(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i)
    if (at + i < bytes.size()) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return static_cast<std::int32_t>(v);
}

}  // namespace

std::string pack_cost_accounts(const CostAccounts& accounts) {
  std::string out;
  put_long(out, accounts.stock);
  put_long(out, accounts.cost);
  return out;
}

CostAccounts unpack_cost_accounts(std::string_view bytes) {
  return {.stock = get_long(bytes, 0), .cost = get_long(bytes, 4)};
}

CostAccounts cost_accounts(std::int32_t relation, std::string_view article) {
  // The lookup lives for this one call, so the rows are read afresh each time.
  return CostAccountsLookup().of(relation, article_group(article));
}

CostAccounts CostAccountsLookup::of(std::int32_t relation, std::int16_t article_group) {
  auto known = relation_groups_.find(relation);
  // A relation without a group is remembered as 0 and not read again.
  if (known == relation_groups_.end()) known = relation_groups_.emplace(relation, relation_group(relation)).first;
  const CostAccounts of_article = group(article_group);
  // A reference is enough here, as a std::map does not move its elements when others are added.
  // With cost 0 in the relation's group and 7000 in the article's, the result is 7000; the stock
  // account comes from the article's group alone.
  const CostAccounts& of_relation = group(known->second);
  return {.stock = of_article.stock, .cost = of_relation.cost != 0 ? of_relation.cost : of_article.cost};
}

// Reads a group on first use and answers from the map after that, so a change to the group during
// the lookup's life is not seen. A group that is not found is kept as zeros. The reference
// returned lasts as long as the lookup.
const CostAccounts& CostAccountsLookup::group(std::int16_t number) {
  auto known = groups_.find(number);
  if (known == groups_.end()) {
    const GroupAccounts read = group_accounts(number);
    known = groups_.emplace(number, CostAccounts{.stock = read.stock, .cost = read.cost}).first;
  }
  return known->second;
}

}  // namespace ovlogic

namespace Ovlogic {

std::int32_t GETOPBRENGSTREKENING(std::int32_t relation, std::string_view article) {
  // The article and its group are read only when the relation's group gives no revenue account.
  if (const std::int32_t own = ovlogic::group_accounts(ovlogic::relation_group(relation)).revenue; own != 0)
    return own;
  return ovlogic::group_accounts(ovlogic::article_group(article)).revenue;
}

std::string GETKOSTENREKENING(std::int32_t relation, std::string_view article) {
  return ovlogic::pack_cost_accounts(ovlogic::cost_accounts(relation, article));
}

}  // namespace Ovlogic
