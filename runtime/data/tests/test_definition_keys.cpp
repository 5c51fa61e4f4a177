// Keys declared with a table's definition (TableInfo::sorts, partial_keys, carried,
// word_index): the same schema in every program, whatever it links; the dictionary refuses a
// table whose keys were declared apart from it; and the definition's mark follows its fields
// and keys.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/data/read_check.h"
#include "runtime/data/table.h"

namespace rt::data {
namespace {

using Term = rt::KeptTerm;

// One table with every kind of declared key, at version 2 of its definition.
rt::TableInfo keyed_info() {
  rt::TableInfo i;
  i.label = "DEFKEY";
  i.prefix = "DFK";
  i.version = 2;
  i.sorts = {{.fields = {"SOORT", "NAAM"}, .since = 1},
             {.fields = {"-NUMMER"}, .since = 2},
             {.fields = {"SOORT"}, .since = 1},             // SoortKey holds it
             {.fields = {"soort", "DFK:Naam"}, .since = 1}};  // the first again
  i.partial_keys = {{.fields = {"NAAM"}, .condition = {{"STATUS", Term::Op::Lt, 9}}, .since = 2}};
  i.carried = {{.key = rt::sort_name({"-NUMMER"}), .fields = {"BEDRAG"}, .since = 2}};
  i.word_index = {{.fields = {"NAAM"}, .since = 1}};
  return i;
}
struct DEFKEY : rt::Table<DEFKEY> {
  static rt::TableInfo info() { return keyed_info(); }
  rt::Long NUMMER{this, "NUMMER"};
  rt::Str<1> SOORT{this, "SOORT"};
  rt::Str<30> NAAM{this, "NAAM"};
  rt::Byte STATUS{this, "STATUS"};
  rt::Dec<9, 2> BEDRAG{this, "BEDRAG"};
  rt::Key NummerKey{this, "NummerKey", {NUMMER}, rt::key::PRIMARY};
  rt::Key SoortKey{this, "SoortKey", {SOORT, NUMMER}, rt::key::DUP | rt::key::NOCASE};
};

TEST(DefinitionKeys, BecomeKeysAfterTheRecordsOwn) {
  const TableDef& def = DEFKEY::definition();
  std::vector<std::string> names;
  std::vector<bool> declared;
  for (const KeyDef& k : def.keys) {
    names.push_back(k.name);
    declared.push_back(k.declared);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"NummerKey", "SoortKey", "SortSOORT_NAAM", "SortNUMMER_DESC"}));
  EXPECT_EQ(declared, (std::vector<bool>{false, false, true, true}));
  const KeyDef& newest = *def.find_key("SortNUMMER_DESC");
  EXPECT_TRUE(newest.parts[0].descending);
  ASSERT_EQ(newest.carried.size(), 1u);
  EXPECT_EQ(def.fields[static_cast<std::size_t>(newest.carried[0])].name, "BEDRAG");
  ASSERT_EQ(def.partial_keys.size(), 1u);
  EXPECT_EQ(def.partial_keys[0].name, "Part_NAAM_If_STATUS_LT_9");
  EXPECT_TRUE(def.partial_keys[0].declared);
  EXPECT_TRUE(def.find_field("NAAM")->words);
  EXPECT_FALSE(def.find_field("SOORT")->words);
}

// The code that orders by a key asks the definition for it by its fields: a sort or partial
// key that the definition does not declare is a fault, not a list without its index.
TEST(DefinitionKeys, AreNamedByTheirDefinitionOnly) {
  EXPECT_EQ(rt::declared_sort<DEFKEY>({"SOORT", "NAAM"}), "SortSOORT_NAAM");
  EXPECT_EQ(rt::declared_sort<DEFKEY>({"dfk:soort", "naam"}), "SortSOORT_NAAM");
  EXPECT_EQ(rt::declared_sort<DEFKEY>({"SOORT"}), "SortSOORT");  // served by the record's key
  EXPECT_EQ(rt::declared_partial<DEFKEY>({"NAAM"}, {{"STATUS", Term::Op::Lt, 9}}), "Part_NAAM_If_STATUS_LT_9");
  const struct {
    const char* name;
    std::vector<std::string> fields;
    bool nocase;
  } missing[] = {
      {"fields not declared", {"NAAM"}, true},
      {"another direction", {"NUMMER"}, true},
      {"another order", {"NAAM", "SOORT"}, true},
      {"case kept", {"SOORT", "NAAM"}, false},
  };
  for (const auto& m : missing) EXPECT_THROW(rt::declared_sort<DEFKEY>(m.fields, m.nocase), std::logic_error) << m.name;
  EXPECT_THROW(rt::declared_partial<DEFKEY>({"NAAM"}, {{"STATUS", Term::Op::Le, 9}}), std::logic_error);
  EXPECT_THROW(rt::declared_partial<DEFKEY>({"NAAM"}, {{"STATUS", Term::Op::Lt, 8}}), std::logic_error);
}

// A key names the version it came in: never one after the definition's own, nor before the first.
struct LATEKEY : rt::Table<LATEKEY> {
  static rt::TableInfo info() {
    rt::TableInfo i;
    i.label = "LATEKEY";
    i.prefix = "LTK";
    i.version = 1;
    i.sorts = {{.fields = {"NAAM"}, .since = 2}};
    return i;
  }
  rt::Long NUMMER{this, "NUMMER"};
  rt::Str<30> NAAM{this, "NAAM"};
};
struct NOVERSIONKEY : rt::Table<NOVERSIONKEY> {
  static rt::TableInfo info() {
    rt::TableInfo i;
    i.label = "NOVERSIONKEY";
    i.prefix = "NVK";
    i.carried = {{.key = "NaamKey", .fields = {"NUMMER"}, .since = 0}};
    return i;
  }
  rt::Long NUMMER{this, "NUMMER"};
  rt::Str<30> NAAM{this, "NAAM"};
  rt::Key NaamKey{this, "NaamKey", {NAAM}, rt::key::DUP};
};

TEST(DefinitionKeys, ComeInAVersionOfTheirDefinition) {
  EXPECT_THROW(LATEKEY::definition(), std::logic_error);
  EXPECT_THROW(NOVERSIONKEY::definition(), std::logic_error);
}

// A table of the program's dictionary declares its keys with its definition only: one whose
// key was declared apart (as a window once did, so that the schema hung on what was linked)
// is refused when the dictionary registers it; the same table without is taken.
struct APARTKEY : rt::Table<APARTKEY> {
  static rt::TableInfo info() {
    rt::TableInfo i;
    i.label = "APARTKEY";
    i.prefix = "APK";
    return i;
  }
  rt::Long NUMMER{this, "NUMMER"};
  rt::Str<30> NAAM{this, "NAAM"};
};
const std::string apart = rt::declare_sort_key("APARTKEY", {"NAAM"});

TEST(DefinitionKeys, TheDictionaryRefusesATableWhoseKeysWereDeclaredApart) {
  ASSERT_NE(APARTKEY::definition().find_key(apart), nullptr);  // the declaration took
  try {
    rt::Dictionary::instance().add(APARTKEY::definition());
    ADD_FAILURE() << "the dictionary took APARTKEY";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("APARTKEY"), std::string::npos) << e.what();
  }
  EXPECT_EQ(rt::Dictionary::instance().find("APARTKEY"), nullptr);
  EXPECT_NO_THROW(rt::Dictionary::instance().add(DEFKEY::definition()));
  EXPECT_EQ(rt::Dictionary::instance().find("DEFKEY"), &DEFKEY::definition());
}

// The mark of a definition: the same for the same fields and keys, another for any change of
// them, of the version or of the page fill.
template <int Variant>
struct MARKED : rt::Table<MARKED<Variant>> {
  static rt::TableInfo info() {
    rt::TableInfo i;
    i.label = "MARKED";
    i.prefix = "MRK";
    if (Variant == 1) i.version = 2;
    if (Variant == 2) i.sorts = {{.fields = {"NAAM"}}};
    if (Variant == 3) i.page_fill = 50;
    if (Variant == 4) i.carried = {{.key = "NaamKey", .fields = {"NUMMER"}}};
    return i;
  }
  rt::Long NUMMER{this, "NUMMER"};
  rt::Str<30> NAAM{this, "NAAM"};
  rt::Key NaamKey{this, "NaamKey", {NAAM}, Variant == 5 ? rt::key::DUP | rt::key::NOCASE : rt::key::DUP};
};
struct MARKED_TEXT : rt::Table<MARKED_TEXT> {
  static rt::TableInfo info() { return MARKED<0>::info(); }
  rt::Long NUMMER{this, "NUMMER"};
  rt::Str<30> NAAM{this, "NAAM"};
  rt::Str<10> CODE{this, "CODE"};
  rt::Key NaamKey{this, "NaamKey", {NAAM}, rt::key::DUP};
};

TEST(DefinitionKeys, TheMarkOfADefinitionFollowsItsFieldsAndKeys) {
  const std::string base = definition_fingerprint(MARKED<0>::definition());
  EXPECT_EQ(base.size(), 16u);
  EXPECT_EQ(base.find_first_not_of("0123456789abcdef"), std::string::npos) << base;
  const struct {
    const char* name;
    const TableDef& def;
  } changed[] = {
      {"a raised version", MARKED<1>::definition()},  {"a declared sort", MARKED<2>::definition()},
      {"a page fill", MARKED<3>::definition()},       {"a carried field", MARKED<4>::definition()},
      {"a key's flags", MARKED<5>::definition()},     {"a field more", MARKED_TEXT::definition()},
  };
  for (const auto& c : changed) EXPECT_NE(definition_fingerprint(c.def), base) << c.name;
  EXPECT_EQ(definition_fingerprint(MARKED<6>::definition()), base);  // the same declared anew
}

}  // namespace
}  // namespace rt::data
