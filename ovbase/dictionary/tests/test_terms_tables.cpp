#include "ovbase/dictionary/terms_tables.h"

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

TEST(TermsTables, DeclarationsMatchTheCatalogue) {
  register_terms_tables();
  const Figures cases[] = {
      {BETALINGSCONDITIE::definition(), &BST::BETALINGSCONDITIE, "BETALINGSCONDITIE", "BTC", "Betalingsconditie",
       9, 1, 49, "CodeKey:PNOA"},
      {VERZENDWIJZE::definition(), &BST::VERZENDWIJZE, "VERZENDWIJZE", "VZW", "Verzendwijze", 10, 0, 59,
       "NummerKey:PNOA BtwCodeKey:DNO RekeningKey:DNO"},
      {VALUTA::definition(), &BST::VALUTA, "VALUTA", "VAL", "Valuta", 5, 0, 43, "CodeKey:PNO"},
  };
  for (const auto& c : cases) expect_declared(c);
}

TEST(TermsTables, NewRecordsStartWithTheirDefaults) {
  BETALINGSCONDITIE condition;
  BETALINGSCONDITIE::definition().info.prime(condition);
  EXPECT_EQ(condition.INKOOP, 1);
  EXPECT_EQ(condition.VERKOOP, 1);
  EXPECT_EQ(condition.CODE, 0);  // numbered afterwards, through its key

  VALUTA currency;
  VALUTA::definition().info.prime(currency);
  EXPECT_EQ(currency.AFRONDING.value().to_string(), "0.01");

  EXPECT_FALSE(VERZENDWIJZE::definition().info.prime);
}

}  // namespace
