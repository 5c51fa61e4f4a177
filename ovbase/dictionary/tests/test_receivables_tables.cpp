#include "ovbase/dictionary/receivables_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/ledger_tables.h"

namespace {

// Keys as "name:flags", in order; flags P primary, D dup, N nocase, O opt, A auto-numbered.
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

// Both sides of every relation of `d` whose other table the dictionary knows: a relation it
// owns links its fields to the leading components of the child's key and the child names it
// as parent; a parent it names owns a relation to it through one of its keys, whose leading
// components are the linked fields.
void expect_relations_resolve(const rt::TableDef& d) {
  const auto& dictionary = rt::Dictionary::instance();
  for (const auto& rel : d.info.relations) {
    SCOPED_TRACE("child " + std::string(rel.child));
    for (const auto& link : rel.links) EXPECT_NE(d.find_field(link.first), nullptr) << link.first;
    const rt::TableDef* child = dictionary.find(rel.child);
    if (!child) continue;  // declared with another subject
    const auto& ps = child->info.parents;
    EXPECT_NE(std::find(ps.begin(), ps.end(), d.label()), ps.end());
  }
  for (std::string_view label : d.info.parents) {
    SCOPED_TRACE("parent " + std::string(label));
    const rt::TableDef* parent = dictionary.find(label);
    if (!parent) continue;
    const auto& rels = parent->info.relations;
    auto rel = std::find_if(rels.begin(), rels.end(), [&](const rt::RelationDef& r) { return r.child == d.label(); });
    ASSERT_NE(rel, rels.end());
    const rt::KeyDef* key = d.find_key(rel->child_key);
    ASSERT_NE(key, nullptr) << rel->child_key;
    ASSERT_GE(key->parts.size(), rel->links.size());
    for (std::size_t i = 0; i < rel->links.size(); ++i)
      EXPECT_EQ(d.fields[key->parts[i].field].name, rel->links[i].second);
  }
}

struct Figures {
  const rt::TableDef& def;
  rt::SharedValue<std::string>& file_variable;
  const char* label;
  const char* prefix;
  const char* display_name;
  int fields;
  int memos_blobs;
  int record;
  const char* keys;
};

TEST(ReceivablesTables, DeclarationsMatchTheCatalogue) {
  register_receivables_tables();
  register_ledger_tables();
  const Figures cases[] = {
      {OPENPOSTEN::definition(), BST::OPENPOSTEN, "OPENPOSTEN", "OPP", "Openposten", 26, 0, 177,
       "RelatieKey:DNO Artikelkey:DO BetalingsconditieKey:DNO"},
      {AANMANING::definition(), BST::AANMANING, "AANMANING", "AAN", "Aanmaning", 5, 0, 17,
       "IDKey:PNOA RelatieKey:DNO"},
      {AANMANINGFACTUUR::definition(), BST::AANMANINGFACTUUR, "AANMANINGFACTUUR", "AAF", "AanmaningFactuur", 4, 0, 17,
       "IDKey:DNO FactuurKey:DNO"},
      {BOEKINGSVOORSTEL::definition(), BST::BOEKINGSVOORSTEL, "BOEKINGSVOORSTEL", "BKV", "Boekingsvoorstel", 5, 0, 69,
       "IBANkey:NO KenmerkKey:NO RelatieKey:DNO RekeningKey:DNO BtwKey:DNO"},
      {BETAALMODULE::definition(), BST::BETAALMODULE, "BETAALMODULE", "BTM", "Betaalmodule", 2, 0, 21,
       "ModuleKey:PNO BetalingsconditieKey:DNO"},
      {TEONTVANGENFACTUREN::definition(), BST::TEONTVANGENFACTUREN, "TEONTVANGENFACTUREN", "TOF",
       "TeOntvangenFacturen", 7, 0, 28,
       "InkoopKey:PNO BoekstukKey:NO RelatieKey:DNO RekeningKey:DNO ProjectKey:DNO"},
      {TEBOEKEN::definition(), BST::TEBOEKEN, "TEBOEKEN", "TBK", "TeBoeken", 9, 1, 141, "NummerKey:POA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const rt::TableDef& d = c.def;
    EXPECT_EQ(rt::Dictionary::instance().find(c.label), &d);
    EXPECT_EQ(d.prefix(), c.prefix);
    EXPECT_EQ(d.info.display_name, c.display_name);
    EXPECT_EQ(d.info.storage, rt::Storage::Server);
    EXPECT_TRUE(d.info.has_owner);
    EXPECT_EQ(static_cast<int>(d.fields.size()), c.fields);
    EXPECT_EQ(std::count_if(d.fields.begin(), d.fields.end(), [](const rt::FieldDef& f) { return f.offset < 0; }),
              c.memos_blobs);
    EXPECT_EQ(d.record_size, c.record);
    EXPECT_EQ(key_signature(d), c.keys);
    // The name is the variable's value when the file is opened, not when it was declared.
    const std::string name = std::string("\\001\\") + c.prefix;
    c.file_variable = name;
    EXPECT_EQ(d.info.file_name(), name);
    c.file_variable = std::string();
    for (const auto& r : d.info.rules) {
      EXPECT_NE(d.find_field(r.field), nullptr) << r.field;
      if (r.kind == rt::RuleKind::Range) {
        EXPECT_EQ(r.message, r.low.to_string() + " .. " + r.high.to_string());
      }
    }
    expect_relations_resolve(d);
  }
}

}  // namespace
