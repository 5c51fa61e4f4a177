// The synchronisation queues and links: figures against the catalogue.
#include "ovbase/dictionary/sync_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "ovbase/dictionary/agri_tables.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/category_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/terms_tables.h"

namespace {

// Keys as "name:flags" in order; flags P primary, D dup, N nocase, O opt, A auto-numbered.
std::string key_signature(const rt::TableDef& d) {
  std::string s;
  for (const auto& k : d.keys) {
    if (!s.empty()) s += ' ';
    s += k.name + ':';
    if (k.primary()) s += 'P';
    if (!k.unique()) s += 'D';
    if (k.nocase()) s += 'N';
    if (k.optional()) s += 'O';
    if (k.autonumbered()) s += 'A';
  }
  return s;
}

struct Figures {
  const rt::TableDef& def;
  std::string_view label, prefix, display_name;
  rt::SharedValue<std::string>& file_variable;
  int fields, memos_blobs, record;
  std::string_view keys;
  int relations, rules;
  std::vector<std::string_view> parents;
};

// The catalogue's figures; the file named by the table's variable as it stands when the table
// is opened; each rule's message saying what the rule checks; and each relation matching the
// child key, with both sides naming each other (where the other side is registered).
void expect_figures(const Figures& f) {
  SCOPED_TRACE(std::string(f.label));
  const rt::TableDef& d = f.def;
  const auto& dictionary = rt::Dictionary::instance();
  EXPECT_EQ(dictionary.find(f.label), &d);
  EXPECT_EQ(d.prefix(), f.prefix);
  EXPECT_EQ(d.info.display_name, f.display_name);
  EXPECT_EQ(d.info.storage, rt::Storage::Server);
  EXPECT_TRUE(d.info.has_owner);
  EXPECT_EQ(static_cast<int>(d.fields.size()), f.fields);
  EXPECT_EQ(std::count_if(d.fields.begin(), d.fields.end(), [](const rt::FieldDef& x) { return x.offset < 0; }),
            f.memos_blobs);
  EXPECT_EQ(d.record_size, f.record);
  EXPECT_EQ(key_signature(d), f.keys);
  EXPECT_EQ(static_cast<int>(d.info.relations.size()), f.relations);
  EXPECT_EQ(static_cast<int>(d.info.rules.size()), f.rules);
  EXPECT_EQ(d.info.parents, f.parents);

  const std::string before = f.file_variable.get();
  f.file_variable = std::string("\\001\\") + std::string(f.prefix);
  EXPECT_EQ(d.info.file_name(), std::string("\\001\\") + std::string(f.prefix));
  f.file_variable = before;

  for (const auto& r : d.info.rules) {
    SCOPED_TRACE(std::string(r.field));
    EXPECT_NE(d.find_field(r.field), nullptr);
    if (r.kind == rt::RuleKind::Range) {
      EXPECT_EQ(r.message, r.low.to_string() + " .. " + r.high.to_string());
    } else if (r.kind == rt::RuleKind::Higher) {
      EXPECT_EQ(r.message, r.low.to_string());
    } else if (r.kind == rt::RuleKind::InList) {
      EXPECT_EQ(std::count(r.message.begin(), r.message.end(), '\''), 2 * static_cast<long>(r.codes.size()));
    } else if (r.kind == rt::RuleKind::MustExist) {
      if (const rt::TableDef* other = dictionary.find(r.table)) {
        EXPECT_NE(other->find_key(r.key), nullptr);
        EXPECT_EQ(r.message, other->info.display_name);
      }
    }
  }

  for (const auto& r : d.info.relations) {
    SCOPED_TRACE("-> " + std::string(r.child));
    ASSERT_FALSE(r.links.empty());
    for (const auto& link : r.links) EXPECT_NE(d.find_field(link.first), nullptr) << link.first;
    const rt::TableDef* child = dictionary.find(r.child);
    if (!child) continue;  // declared with another subject, not registered here
    const rt::KeyDef* key = child->find_key(r.child_key);
    ASSERT_NE(key, nullptr) << r.child_key;
    ASSERT_LE(r.links.size(), key->parts.size());
    for (std::size_t i = 0; i < r.links.size(); ++i)
      EXPECT_EQ(child->fields[key->parts[i].field].name, r.links[i].second);
    const auto& parents = child->info.parents;
    EXPECT_NE(std::find(parents.begin(), parents.end(), d.label()), parents.end());
  }
  for (std::string_view label : d.info.parents) {
    const rt::TableDef* other = dictionary.find(label);
    if (!other) continue;
    const auto& rel = other->info.relations;
    EXPECT_TRUE(std::any_of(rel.begin(), rel.end(), [&](const auto& r) { return r.child == d.label(); }))
        << "<- " << label;
  }
}

// These tables and the neighbours their relations reach.
void register_with_neighbours() {
  register_article_tables();
  register_price_tables();
  register_stock_tables();
  register_sync_tables();
  register_category_tables();
  register_relation_tables();
  register_code_tables();
  register_agri_tables();
  register_terms_tables();
  register_sales_tables();
  register_purchase_tables();
  register_ledger_tables();
}

TEST(SyncTables, EveryTableHasTheFiguresOfTheCatalogue) {
  register_with_neighbours();
  const Figures figures[] = {
      {WEBSYNCOUT::definition(), "WEBSYNCOUT", "WSO", "WebSyncOut", BST::WEBSYNCOUT, 10, 2, 73, "IDkey:PNOA", 0,
       0, {}},
      {B2BSYNCOUT::definition(), "B2BSYNCOUT", "BSO", "B2BSyncOut", BST::B2BSYNCOUT, 10, 2, 73, "IDkey:PNOA", 0,
       0, {}},
      {WCOUT::definition(), "WCOUT", "WCO", "WCout", BST::WCOUT, 12, 2, 83, "NummerKey:PNOA", 0, 0, {}},
      {WEBSYNCIN::definition(), "WEBSYNCIN", "WSI", "WebSyncIn", BST::WEBSYNCIN, 9, 2, 65,
       "IDkey:PNOA StatusKey:DNO", 0, 0, {}},
      {B2BSYNCIN::definition(), "B2BSYNCIN", "BSI", "B2BSyncIn", BST::B2BSYNCIN, 10, 3, 62,
       "IDkey:PNOA StatusKey:DNO", 1, 0, {}},
      {WCIN::definition(), "WCIN", "WCI", "WCin", BST::WCIN, 9, 1, 66, "IDkey:O StatusKey:DNO OrderKey:NO", 0, 0,
       {"VERKOOPORDER"}},
      {WCKOPPELING::definition(), "WCKOPPELING", "WCK", "WCkoppeling", BST::WCKOPPELING, 7, 0, 33,
       "IDkey:DNO ArtikelKey:NO CategorieKey:NO BTWkey:NO MerkKey:NO RelatieKey:NO OrderKey:NO", 0, 0,
       {"RELATIE", "MERK", "VERKOOPORDER"}},
      {SYNC::definition(), "SYNC", "SNC", "Sync", BST::SYNC, 7, 0, 24, "TypeKey:O", 0, 0, {}},
      {WEBBESTAND::definition(), "WEBBESTAND", "WBB", "WebBestand", BST::WEBBESTAND, 3, 0, 88, "NaamKey:PNO", 0,
       0, {}},
      {B2BBESTAND::definition(), "B2BBESTAND", "BBS", "B2BBestand", BST::B2BBESTAND, 4, 0, 129, "NaamKey:PNO", 0,
       0, {}},
  };
  for (const Figures& f : figures) expect_figures(f);
}

}  // namespace
