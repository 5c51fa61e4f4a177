#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/layout_tables.h"

namespace {

struct Figures {
  std::string_view label, prefix, display_name;
  rt::Storage storage;
  bool owner;
  std::string_view file;  // the name opened, with the BST variables set by the test
  int fields, memos, record, keys;
  std::string_view primary;                // "" when the table has none
  std::vector<std::string_view> numbered;  // auto-numbered keys
  int relations, rules;
  std::vector<std::string_view> parents;
};

const std::vector<Figures>& layout_tables() {
  using S = rt::Storage;
  static const std::vector<Figures> figures = {
      {"LAYOUT", "LAY", "Layout", S::Local, false, "LAYOUT", 10, 0, 89, 1, "NummerKey", {"NummerKey"}, 1, 2, {}},
      {"LAYOUTCONTROL", "LYC", "LayoutControl", S::Local, false, "LAYOUTCO", 21, 0, 296, 1, "", {}, 0, 3,
       {"LAYOUT"}},
      {"MEMOSYSTEEM", "MMS", "MemoSysteem", S::Server, true, "MEMO.001", 4, 1, 11, 1, "CodeKey", {}, 0, 0, {}},
      {"LOGMAIL", "LGM", "LogMail", S::Server, true, "LOGMAIL.001", 7, 0, 202, 2, "", {}, 0, 0, {"RELATIE"}},
      {"EXPORT", "EXP", "Export", S::Ascii, false, "export.txt", 1, 0, 1024, 0, "", {}, 0, 0, {}},
      {"CLIEOP03", "CLI", "Clieop03", S::Dos, false, "export.txt", 1, 0, 52, 0, "", {}, 0, 0, {}},
  };
  return figures;
}

TEST(LayoutTables, EveryTableHasTheFiguresOfTheCatalogue) {
  register_layout_tables();
  BST::MEMOSYSTEEM = std::string("MEMO.001");
  BST::LOGMAIL = std::string("LOGMAIL.001");
  BST::EXPORT = "export.txt";
  for (const Figures& f : layout_tables()) {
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

// Each thread exports to its own file: the name is read on the opening thread when the file
// is opened, never fixed when the table is defined.
TEST(LayoutTables, PlainFilesOpenTheFileNamedOnTheirOwnThread) {
  BST::EXPORT = "main.txt";
  std::string export_name, clieop_name;
  std::thread other([&] {
    BST::EXPORT = "other.txt";
    export_name = EXPORT::definition().info.file_name();
    clieop_name = CLIEOP03::definition().info.file_name();
  });
  other.join();
  EXPECT_EQ(export_name, "other.txt");
  EXPECT_EQ(clieop_name, "other.txt");
  EXPECT_EQ(EXPORT::definition().info.file_name(), "main.txt");
}

}  // namespace
