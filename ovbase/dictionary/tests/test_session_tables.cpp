#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/session_tables.h"

namespace {

struct Figures {
  std::string_view label, prefix, display_name;
  rt::Storage storage;
  bool owner;
  std::string_view file;  // the name opened, with BST::IPHOLD set to "IPHOLD.001"
  int fields, memos, record, keys;
  std::string_view primary;                   // "" when the table has none
  std::vector<std::string_view> numbered;     // auto-numbered keys
  int relations, rules;
  std::vector<std::string_view> parents;
};

const std::vector<Figures>& session_tables() {
  using S = rt::Storage;
  static const std::vector<Figures> figures = {
      {"BASIS", "BAS", "Basis", S::Local, true, "BASIS", 7, 0, 79, 1, "NummerKey", {}, 3, 1, {}},
      {"BASISJAAR", "BAJ", "BasisJaar", S::Local, true, "BASISJAA", 3, 0, 17, 1, "", {}, 0, 2, {"BASIS"}},
      {"BASISVAR", "BAV", "BasisVar", S::Local, true, "BASISVAR", 3, 0, 112, 1, "NummerKey", {}, 0, 0, {"BASIS"}},
      {"CONFIGURATIE", "CFG", "Configuratie", S::Local, true, "Config", 2, 0, 60, 1, "SleutelKey", {}, 0, 0, {}},
      {"USERS", "USR", "Users", S::Local, true, "USERS", 8, 0, 213, 2, "CodeKey", {}, 5, 0, {}},
      {"USERSACT", "USA", "UsersAct", S::Local, true, "USERSACT", 1, 0, 8, 1, "Codekey", {}, 1, 0, {"USERS"}},
      {"USERSBEV", "USB", "UsersBev", S::Local, true, "USERSBEV", 3, 0, 11, 1, "UserKey", {}, 0, 1, {"USERS"}},
      {"USERSBLK", "USK", "UsersBlk", S::Local, true, "USERSBLK", 2, 0, 10, 2, "", {}, 0, 2, {"USERS", "BASIS"}},
      {"USERSAGN", "USG", "UsersAgn", S::Local, true, "USERSAGN", 3, 0, 17, 2, "UserKey", {}, 0, 3,
       {"USERS", "USERSACT"}},
      {"USERSTMP", "UST", "UsersTmp", S::Server, true, "USERSTMP", 2, 0, 259, 1, "", {}, 0, 0, {}},
      {"IPHOLD", "IPH", "IPhold", S::Server, true, "IPHOLD.001", 2, 0, 7, 1, "IDkey", {}, 0, 0, {}},
  };
  return figures;
}

TEST(SessionTables, EveryTableHasTheFiguresOfTheCatalogue) {
  register_session_tables();
  BST::IPHOLD = std::string("IPHOLD.001");
  for (const Figures& f : session_tables()) {
    SCOPED_TRACE(std::string(f.label));
    const rt::TableDef* d = rt::Dictionary::instance().find(f.label);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->prefix(), f.prefix);
    EXPECT_EQ(d->info.display_name, f.display_name);
    EXPECT_EQ(d->info.storage, f.storage);
    EXPECT_EQ(d->info.has_owner, f.owner);
    EXPECT_EQ(d->info.file_name(), f.file);
    EXPECT_EQ(static_cast<int>(d->fields.size()), f.fields);
    EXPECT_EQ(std::count_if(d->fields.begin(), d->fields.end(),
                            [](const rt::FieldDef& x) { return x.offset < 0; }),
              f.memos);
    EXPECT_EQ(d->record_size, f.record);
    ASSERT_EQ(static_cast<int>(d->keys.size()), f.keys);
    EXPECT_EQ(!d->keys.empty() && d->keys[0].primary() ? std::string_view(d->keys[0].name) : "", f.primary);
    std::vector<std::string_view> numbered;
    for (const auto& k : d->keys)
      if (k.autonumbered()) numbered.push_back(k.name);
    EXPECT_EQ(numbered, f.numbered);
    EXPECT_EQ(static_cast<int>(d->info.relations.size()), f.relations);
    EXPECT_EQ(static_cast<int>(d->info.rules.size()), f.rules);
    EXPECT_EQ(d->info.parents, f.parents);
  }
}

}  // namespace
