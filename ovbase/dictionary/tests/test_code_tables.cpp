#include "ovbase/dictionary/code_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ovbase/dictionary/bst.h"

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

// A rule's message must say what the rule checks: the bounds of a range, one name per code.
void expect_messages_match_rules(const rt::TableDef& d) {
  for (const auto& r : d.info.rules) {
    SCOPED_TRACE(std::string(r.field));
    if (r.kind == rt::RuleKind::Range) {
      EXPECT_EQ(r.message, r.low.to_string() + " .. " + r.high.to_string());
    } else if (r.kind == rt::RuleKind::InList) {
      EXPECT_EQ(std::count(r.message.begin(), r.message.end(), '\''), 2 * static_cast<long>(r.codes.size()));
    }
  }
}

// Each relation to a table the dictionary knows links the parent's fields to the leading
// components of the child's key, and the child names the parent.
void expect_relations_resolve(const rt::TableDef& parent) {
  for (const auto& rel : parent.info.relations) {
    SCOPED_TRACE(std::string(rel.child));
    for (const auto& link : rel.links) EXPECT_NE(parent.find_field(link.first), nullptr) << link.first;
    const rt::TableDef* child = rt::Dictionary::instance().find(rel.child);
    if (!child) continue;  // declared with another subject
    const rt::KeyDef* key = child->find_key(rel.child_key);
    ASSERT_NE(key, nullptr) << rel.child_key;
    ASSERT_GE(key->parts.size(), rel.links.size());
    for (std::size_t i = 0; i < rel.links.size(); ++i)
      EXPECT_EQ(child->fields[key->parts[i].field].name, rel.links[i].second);
    const auto& ps = child->info.parents;
    EXPECT_NE(std::find(ps.begin(), ps.end(), parent.label()), ps.end());
  }
}

struct Figures {
  const rt::TableDef& def;
  rt::SharedValue<std::string>* file_variable;
  const char* label;
  const char* prefix;
  const char* display_name;
  int fields;
  int memos_blobs;
  int record;
  const char* keys;
};

void expect_declared(const Figures& c) {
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
  const std::string name = std::string("\\001\\") + c.prefix;
  *c.file_variable = name;
  EXPECT_EQ(d.info.file_name(), name);
  *c.file_variable = "";
  expect_messages_match_rules(d);
  expect_relations_resolve(d);
}

TEST(CodeTables, DeclarationsMatchTheCatalogue) {
  register_code_tables();
  const Figures cases[] = {
      {BRANCHE::definition(), &BST::BRANCHE, "BRANCHE", "BRN", "Branche", 2, 0, 44, "NummerKey:PNO"},
      {INTERESSE::definition(), &BST::INTERESSE, "INTERESSE", "INT", "Interesse", 2, 0, 44, "NummerKey:PNOA"},
      {FUNCTIE::definition(), &BST::FUNCTIE, "FUNCTIE", "FNC", "Functie", 2, 0, 31, "CodeKey:PNOA"},
      {LAND::definition(), &BST::LAND, "LAND", "LND", "Land", 4, 0, 45, "CodeKey:NO"},
      {TAAL::definition(), &BST::TAAL, "TAAL", "TAL", "Taal", 2, 0, 22, "CodeKey:PNO"},
      {TAALTEKST::definition(), &BST::TAALTEKST, "TAALTEKST", "TLT", "TaalTekst", 4, 0, 278, "TaalKey:NO"},
      {TAALCATEGORIE::definition(), &BST::TAALCATEGORIE, "TAALCATEGORIE", "TLC", "TaalCategorie", 4, 1, 44,
       "CategorieKey:PNO TaalKey:DNO"},
      {RAYON::definition(), &BST::RAYON, "RAYON", "RAY", "Rayon", 4, 0, 46, "CodeKey:PNO"},
      {VERKOOPDOEL::definition(), &BST::VERKOOPDOEL, "VERKOOPDOEL", "VKD", "VerkoopDoel", 10, 0, 114,
       "BOEKJAARKEY:O RelatieKey:DO RayonKey:DO LandKey:DO MerkKey:DO GroepKey:DO"},
  };
  for (const auto& c : cases) expect_declared(c);
}

TEST(CodeTables, SalesTargetKeys) {
  const auto& d = VERKOOPDOEL::definition();
  // The duplicate-key message names the year key by its Dutch description.
  EXPECT_EQ(d.keys[0].description, "Extra sleutel om duplicaten te voorkomen");
  EXPECT_EQ(d.keys[1].description, "VKD:RelatieKey");
  EXPECT_EQ(d.keys[0].parts.size(), 6u);
  // The subject keys list the latest year first.
  for (const auto& k : d.keys) {
    if (k.index == 0) continue;
    ASSERT_EQ(k.parts.size(), 2u) << k.name;
    EXPECT_FALSE(k.parts[0].descending) << k.name;
    EXPECT_TRUE(k.parts[1].descending) << k.name;
  }
  EXPECT_EQ(d.find_field("OMZET")->dim, 12);
  EXPECT_EQ(d.find_field("MARGE")->width, 48);
}

}  // namespace
