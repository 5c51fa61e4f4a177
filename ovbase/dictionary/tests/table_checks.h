#pragma once
// The checks every subject's dictionary test makes of its tables: the figures of the table
// catalogue, the shape of the rule messages, and relations that agree on both sides. Each test
// keeps its own table of Figures and adds only what is particular to its subject.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/core/shared_value.h"
#include "runtime/data/table.h"

namespace table_checks {

// The record's keys as "name:flags", in order; flags P primary, D dup, N nocase, O opt, A
// auto-numbered.
inline std::string key_signature(const rt::TableDef& d) {
  std::string s;
  for (const auto& k : d.keys) {
    if (k.declared) continue;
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

// The keys where the catalogue counts them instead of listing their flags.
struct KeyCount {
  int count;
  std::string_view primary;                // the first key, when it is the primary; "" when none is
  std::vector<std::string_view> numbered;  // the auto-numbered keys, in key order
};

// The variable the file is named by when it is opened (a null one: not checked here), or the
// name it opens under as the test has set things up.
using FileName = std::variant<rt::SharedValue<std::string>*, std::string_view>;

// One table's row of the catalogue. A label, prefix or display name left empty, and a figure
// left without a value, is one the row does not give.
struct Figures {
  const rt::TableDef& def;
  std::string_view label, prefix, display_name;
  FileName file;
  int fields;
  std::optional<int> memos_blobs;  // the fields kept outside the fixed record
  int record;
  std::variant<std::string_view, KeyCount> keys;  // key_signature(), or counted
  std::optional<int> relations, rules;
  std::vector<std::string_view> parents = {};  // checked where the row gives the relations
  rt::Storage storage = rt::Storage::Server;
  bool owner = true;
  std::optional<int> memos, blobs;  // counted apart, by field type
};

inline int fields_of_type(const rt::TableDef& d, rt::FieldType type) {
  return static_cast<int>(
      std::count_if(d.fields.begin(), d.fields.end(), [type](const rt::FieldDef& f) { return f.type == type; }));
}

// The record's own keys; the sorts declared with the definition come after them.
inline void expect_keys(const rt::TableDef& d, const KeyCount& expected) {
  EXPECT_EQ(std::count_if(d.keys.begin(), d.keys.end(), [](const rt::KeyDef& k) { return !k.declared; }),
            expected.count);
  EXPECT_EQ(!d.keys.empty() && d.keys[0].primary() ? std::string_view(d.keys[0].name) : "", expected.primary);
  EXPECT_EQ(std::count_if(d.keys.begin(), d.keys.end(), [](const rt::KeyDef& k) { return k.primary(); }),
            expected.primary.empty() ? 0 : 1)
      << "only the first key may be the primary";
  std::vector<std::string_view> numbered;
  for (const auto& k : d.keys)
    if (k.autonumbered()) numbered.push_back(k.name);
  EXPECT_EQ(numbered, expected.numbered);
}

// The name is the variable's value when the file is opened, not when the table was declared.
inline void expect_file_name(const rt::TableDef& d, const FileName& file) {
  if (const auto* name = std::get_if<std::string_view>(&file)) {
    EXPECT_EQ(d.info.file_name(), *name);
  } else if (rt::SharedValue<std::string>* variable = std::get<0>(file)) {
    const std::string before = variable->get();
    const std::string name = "\\001\\" + std::string(d.prefix());
    variable->set(name);
    EXPECT_EQ(d.info.file_name(), name);
    variable->set(before);
  }
}

inline void expect_figures(const Figures& f) {
  const rt::TableDef& d = f.def;
  SCOPED_TRACE(std::string(d.label()));
  if (!f.label.empty()) {
    EXPECT_EQ(rt::Dictionary::instance().find(f.label), &d);
  }
  if (!f.prefix.empty()) {
    EXPECT_EQ(d.prefix(), f.prefix);
  }
  if (!f.display_name.empty()) {
    EXPECT_EQ(d.info.display_name, f.display_name);
  }
  EXPECT_EQ(d.info.storage, f.storage);
  EXPECT_EQ(d.info.has_owner, f.owner);
  expect_file_name(d, f.file);
  EXPECT_EQ(static_cast<int>(d.fields.size()), f.fields);
  if (f.memos_blobs) {
    EXPECT_EQ(std::count_if(d.fields.begin(), d.fields.end(), [](const rt::FieldDef& x) { return x.offset < 0; }),
              *f.memos_blobs);
  }
  if (f.memos) {
    EXPECT_EQ(fields_of_type(d, rt::FieldType::Memo), *f.memos);
  }
  if (f.blobs) {
    EXPECT_EQ(fields_of_type(d, rt::FieldType::Blob), *f.blobs);
  }
  EXPECT_EQ(d.record_size, f.record);
  if (const auto* signature = std::get_if<std::string_view>(&f.keys)) {
    EXPECT_EQ(key_signature(d), *signature);
  } else {
    expect_keys(d, std::get<KeyCount>(f.keys));
  }
  if (f.relations) {
    EXPECT_EQ(static_cast<int>(d.info.relations.size()), *f.relations);
    EXPECT_EQ(d.info.parents, f.parents);
  }
  if (f.rules) {
    EXPECT_EQ(static_cast<int>(d.info.rules.size()), *f.rules);
  }
}

// A rule checks a field of its table, and its message says what the rule checks: the bounds,
// one quoted name per code (and one for blank where blank is allowed), or the display name of
// the table that must hold the value.
inline void expect_rule_messages(const rt::TableDef& d) {
  for (const auto& r : d.info.rules) {
    SCOPED_TRACE(std::string(d.label()) + ":" + std::string(r.field));
    EXPECT_NE(d.find_field(r.field), nullptr);
    if (r.kind == rt::RuleKind::Range) {
      EXPECT_EQ(r.message, r.low.to_string() + " .. " + r.high.to_string());
    } else if (r.kind == rt::RuleKind::Higher) {
      EXPECT_EQ(r.message, r.low.to_string());
    } else if (r.kind == rt::RuleKind::InList) {
      EXPECT_EQ(std::count(r.message.begin(), r.message.end(), '\''),
                2 * (static_cast<long>(r.codes.size()) + (r.blank_allowed ? 1 : 0)));
    } else if (r.kind == rt::RuleKind::MustExist) {
      if (const rt::TableDef* other = rt::Dictionary::instance().find(r.table)) {
        EXPECT_NE(other->find_key(r.key), nullptr) << r.table << ":" << r.key;
        EXPECT_EQ(r.message, other->info.display_name);
      }
    }
  }
}

// Both sides of every relation of `d` whose other table the dictionary knows (the others are
// checked by field name only): a relation it owns links at least one of its fields to the
// leading components of the child's key, in order and of the same storage, and the child names
// it as parent; a parent it names owns a relation to it through one of its keys, whose leading
// components are the linked fields.
inline void expect_relations_agree(const rt::TableDef& d) {
  const auto& dictionary = rt::Dictionary::instance();
  for (const auto& rel : d.info.relations) {
    SCOPED_TRACE(std::string(d.label()) + " -> " + std::string(rel.child));
    EXPECT_FALSE(rel.links.empty());
    for (const auto& link : rel.links) EXPECT_NE(d.find_field(link.first), nullptr) << link.first;
    const rt::TableDef* child = dictionary.find(rel.child);
    if (!child) continue;  // declared with another subject
    const auto& parents = child->info.parents;
    EXPECT_NE(std::find(parents.begin(), parents.end(), d.label()), parents.end())
        << "the child does not name its parent";
    const rt::KeyDef* key = child->find_key(rel.child_key);
    if (!key) {
      ADD_FAILURE() << "no child key " << rel.child_key;
      continue;
    }
    if (key->parts.size() < rel.links.size()) {
      ADD_FAILURE() << "the child key " << rel.child_key << " is shorter than the link";
      continue;
    }
    for (std::size_t i = 0; i < rel.links.size(); ++i) {
      const rt::FieldDef& component = child->fields[key->parts[i].field];
      EXPECT_EQ(component.name, rel.links[i].second);
      if (const rt::FieldDef* linked = d.find_field(rel.links[i].first)) {
        EXPECT_EQ(component.storage, linked->storage) << component.name;
      }
    }
  }
  for (std::string_view label : d.info.parents) {
    SCOPED_TRACE(std::string(d.label()) + " <- " + std::string(label));
    const rt::TableDef* parent = dictionary.find(label);
    if (!parent) continue;
    const auto& rels = parent->info.relations;
    auto rel = std::find_if(rels.begin(), rels.end(), [&](const rt::RelationDef& r) { return r.child == d.label(); });
    if (rel == rels.end()) {
      ADD_FAILURE() << label << " declares no relation to this table";
      continue;
    }
    const rt::KeyDef* key = d.find_key(rel->child_key);
    if (!key) {
      ADD_FAILURE() << "no key " << rel->child_key;
      continue;
    }
    EXPECT_GE(key->parts.size(), rel->links.size());
    for (std::size_t i = 0; i < rel->links.size() && i < key->parts.size(); ++i)
      EXPECT_EQ(d.fields[key->parts[i].field].name, rel->links[i].second);
  }
}

// The catalogue's figures, the rule messages and the relations of one table.
inline void expect_declared(const Figures& f) {
  expect_figures(f);
  expect_rule_messages(f.def);
  expect_relations_agree(f.def);
}

}  // namespace table_checks
