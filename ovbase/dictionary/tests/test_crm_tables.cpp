#include "ovbase/dictionary/crm_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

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
  rt::SharedValue<std::string>* file_variable;  // nullptr: named per thread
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
  if (c.file_variable) {
    const std::string name = std::string("\\001\\") + c.prefix;
    *c.file_variable = name;
    EXPECT_EQ(d.info.file_name(), name);
    *c.file_variable = "";
  }
  expect_messages_match_rules(d);
  expect_relations_resolve(d);
}

TEST(CrmTables, DeclarationsMatchTheCatalogue) {
  register_crm_tables();
  const Figures cases[] = {
      {ACTIVITEIT::definition(), &BST::ACTIVITEIT, "ACTIVITEIT", "ACT", "Activiteit", 18, 1, 91,
       "NummerKey:PNOA BindingKey:DNO TrajectKey:DNO GebruikerKey:DNO RelatieKey:DNO PersoonKey:DNO "
       "SoortKey:DNO DatumKey:DNO HerinneringKey:DNO"},
      {ACTIVITEITSOORT::definition(), &BST::ACTIVITEITSOORT, "ACTIVITEITSOORT", "ASR", "ActiviteitSoort", 2, 0,
       31, "NummerKey:PNOA"},
      {TRAJECT::definition(), &BST::TRAJECT, "TRAJECT", "TRJ", "Traject", 9, 0, 61,
       "NummerKey:PNOA RelatieKey:DNO RayonKey:DNO"},
      {PROJECT::definition(), &BST::PROJECT, "PROJECT", "PRJ", "Project", 7, 0, 58,
       "DossierKey:NOA ProjectKey:NOA RelatieKey:DNO NaamKey:DO"},
      {DOSSIERINDEX::definition(), &BST::DOSSIERINDEX, "DOSSIERINDEX", "DSI", "DossierIndex", 8, 0, 105,
       "DossierKey:DO DocumentKey:OA"},
      {DOSSIER::definition(), nullptr, "DOSSIER", "DSS", "Dossier", 2, 1, 4, "DocumentKey:O"},
  };
  for (const auto& c : cases) expect_declared(c);
  // Validation reaches fields by number, and the memo takes its place in the numbering.
  EXPECT_EQ(ACTIVITEIT::definition().find_field("MARKER")->number, 16);
  EXPECT_EQ(ACTIVITEIT::definition().find_field("KANS")->number, 17);
}

TEST(CrmTables, EachThreadOpensItsOwnDossierFile) {
  const auto& name = DOSSIER::definition().info.file_name;
  BST::DOSSIER = "\\001\\DOS00012";
  std::string on_other_thread;
  std::thread([&] {
    BST::DOSSIER = "\\001\\DOS00034";
    on_other_thread = name();
  }).join();
  EXPECT_EQ(on_other_thread, "\\001\\DOS00034");
  EXPECT_EQ(name(), "\\001\\DOS00012");
  BST::DOSSIER.clear();
}

TEST(CrmTables, NewTrajectoryIsASalesTrajectory) {
  TRAJECT trajectory;
  TRAJECT::definition().info.prime(trajectory);
  EXPECT_EQ(trajectory.SOORT.str(), "V");
  EXPECT_EQ(trajectory.STATUS, 0);
}

}  // namespace
