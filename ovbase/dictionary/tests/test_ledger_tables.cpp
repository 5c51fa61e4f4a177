#include "ovbase/dictionary/ledger_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/receivables_tables.h"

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

bool names(const std::vector<std::string_view>& labels, std::string_view label) {
  return std::find(labels.begin(), labels.end(), label) != labels.end();
}

// Both sides of every relation of `d` whose other table the dictionary knows: a relation it
// owns links its fields to the leading components of the child's key and the child names it
// as parent; a parent it names owns a relation to it through one of its keys.
void expect_relations_resolve(const rt::TableDef& d) {
  const auto& dictionary = rt::Dictionary::instance();
  for (const auto& rel : d.info.relations) {
    SCOPED_TRACE("child " + std::string(rel.child));
    for (const auto& link : rel.links) EXPECT_NE(d.find_field(link.first), nullptr) << link.first;
    const rt::TableDef* child = dictionary.find(rel.child);
    if (!child) continue;  // declared with another subject
    const rt::KeyDef* key = child->find_key(rel.child_key);
    ASSERT_NE(key, nullptr) << rel.child_key;
    ASSERT_GE(key->parts.size(), rel.links.size());
    for (std::size_t i = 0; i < rel.links.size(); ++i)
      EXPECT_EQ(child->fields[key->parts[i].field].name, rel.links[i].second);
    EXPECT_TRUE(names(child->info.parents, d.label()));
  }
  for (std::string_view label : d.info.parents) {
    SCOPED_TRACE("parent " + std::string(label));
    const rt::TableDef* parent = dictionary.find(label);
    if (!parent) continue;
    const auto& rels = parent->info.relations;
    auto rel = std::find_if(rels.begin(), rels.end(), [&](const rt::RelationDef& r) { return r.child == d.label(); });
    ASSERT_NE(rel, rels.end());
    EXPECT_NE(d.find_key(rel->child_key), nullptr) << rel->child_key;
  }
}

// A rule's message must say what the rule checks: the bounds of a range, one name per code
// (and one for blank where blank is allowed).
void expect_messages_match_rules(const rt::TableDef& d) {
  for (const auto& r : d.info.rules) {
    SCOPED_TRACE(std::string(r.field));
    EXPECT_NE(d.find_field(r.field), nullptr);
    if (r.kind == rt::RuleKind::Range) {
      EXPECT_EQ(r.message, r.low.to_string() + " .. " + r.high.to_string());
    } else if (r.kind == rt::RuleKind::InList) {
      const long names = std::count(r.message.begin(), r.message.end(), '\'') / 2;
      EXPECT_EQ(names, static_cast<long>(r.codes.size()) + (r.blank_allowed ? 1 : 0));
    }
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

TEST(LedgerTables, DeclarationsMatchTheCatalogue) {
  register_ledger_tables();
  register_receivables_tables();
  const Figures cases[] = {
      {SCHEMA::definition(), BST::SCHEMA, "SCHEMA", "SCH", "Schema", 9, 0, 57,
       "NummerKey:PNO RubriekKey:DNO ValutaKey:DNO RGSkey:DO"},
      {RUBRIEK::definition(), BST::RUBRIEK, "RUBRIEK", "RUB", "Rubriek", 5, 0, 44, "NummerKey:PNO"},
      {REFERENTIEGROOTBOEKSCHEMA::definition(), BST::REFERENTIEGROOTBOEKSCHEMA, "REFERENTIEGROOTBOEKSCHEMA", "RGS",
       "ReferentieGrootboekSchema", 6, 0, 293, "CodeKey:PO NummerKey:NO"},
      {DAGBOEK::definition(), BST::DAGBOEK, "DAGBOEK", "DGB", "Dagboek", 8, 0, 78, "NummerKey:PNOA RekeningKey:DNO"},
      {DAGBOEKJOURNAAL::definition(), BST::DAGBOEKJOURNAAL, "DAGBOEKJOURNAAL", "DBJ", "Dagboekjournaal", 22, 0, 93,
       "IDkey:PNOA BoekjaarKey:OA DagboekKey:DNO RekeningKey:DNO RelatieKey:DNO ValutaKey:DNO "
       "BetalingsconditieKey:DNO ProjectKey:DNO"},
      {GROOTBOEKJOURNAAL::definition(), BST::GROOTBOEKJOURNAAL, "GROOTBOEKJOURNAAL", "GBJ", "GrootboekJournaal", 17, 0,
       86,
       "IDkey:PNOA BoekjaarRekeningKey:DNO BoekjaarRelatieKey:DNO RekeningKey:DNO RelatieKey:DNO "
       "KostenplaatsKey:DNO BtwKey:DNO"},
      {BOEKINGSREGEL::definition(), BST::BOEKINGSREGEL, "BOEKINGSREGEL", "BKR", "Boekingsregel", 2, 0, 8,
       "RekeningKey:NO"},
      {BTWCODE::definition(), BST::BTWCODE, "BTWCODE", "BTW", "BtwCode", 13, 1, 55, "CodeKey:PNOA RekeningKey:DNO"},
      {KOSTENPLAATS::definition(), BST::KOSTENPLAATS, "KOSTENPLAATS", "KST", "Kostenplaats", 4, 0, 39,
       "NummerKey:PNOA"},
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
    expect_messages_match_rules(d);
    expect_relations_resolve(d);
  }
}

// Posted ledger lines, invoice lines and invoice VAT rows keep their VAT code: the code cannot
// be deleted while any of them uses it. Only a posting suggestion lets go of it.
TEST(LedgerTables, DeletingAVatCodeNeverRewritesBookedHistory) {
  struct Expected {
    std::string_view child;
    rt::RelationMode on_delete;
  };
  const Expected expected[] = {
      {"VERZENDWIJZE", rt::RelationMode::Restrict},  {"VERKOOPFACTUURBTW", rt::RelationMode::Restrict},
      {"REGEL", rt::RelationMode::Restrict},         {"GROOTBOEKJOURNAAL", rt::RelationMode::Restrict},
      {"GROEP", rt::RelationMode::Restrict},         {"BOEKINGSVOORSTEL", rt::RelationMode::Clear},
  };
  const auto& rels = BTWCODE::definition().info.relations;
  ASSERT_EQ(rels.size(), std::size(expected));
  for (std::size_t i = 0; i < rels.size(); ++i) {
    SCOPED_TRACE(std::string(expected[i].child));
    EXPECT_EQ(rels[i].child, expected[i].child);
    EXPECT_EQ(rels[i].on_delete, expected[i].on_delete);
    EXPECT_EQ(rels[i].on_update, rt::RelationMode::Cascade);  // renumbering still follows
  }
}

// The reverse-charge memo comes first, so validation sees every record field one place on.
TEST(LedgerTables, TheVatCodeMemoShiftsTheFieldNumbers) {
  const rt::TableDef& d = BTWCODE::definition();
  EXPECT_EQ(d.find_field("VERLEGDOMSCHRIJVING")->number, 1);
  EXPECT_EQ(d.find_field("CODE")->number, 2);
  EXPECT_EQ(d.find_field("SOORT")->number, 4);
  EXPECT_EQ(d.find_field("VERLEGDPERCENTAGE")->number, 10);
  EXPECT_EQ(d.find_field("CODE")->offset, 0);
}

}  // namespace
