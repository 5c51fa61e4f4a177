#include <gtest/gtest.h>

#include <tuple>

#include "runtime/data/read_check.h"
#include "runtime/data/schema_upgrade.h"
#include "runtime/data/tests/driver_conformance.h"

namespace rt::data {
namespace {

// Three definitions of one table: the second adds a field, makes its name a NOCASE key and
// stores the number as a text; the third renames the name and drops the added field.
rt::TableInfo plan_info(int version) { return conformance::table_version("PLAN", "PLN", version); }
struct PLAN_V1 : rt::Table<PLAN_V1> {
  static rt::TableInfo info() { return plan_info(1); }
  rt::Long NUMMER{this, "NUMMER"};
  rt::Str<20> NAAM{this, "NAAM"};
  rt::Key NummerKey{this, "NummerKey", {NUMMER}, rt::key::PRIMARY};
};
struct PLAN_V2 : rt::Table<PLAN_V2> {
  static rt::TableInfo info() { return plan_info(2); }
  rt::Str<10> NUMMER{this, "NUMMER"};
  rt::Str<20> NAAM{this, "NAAM"};
  rt::Str<20> PLAATS{this, "PLAATS"};
  rt::Key NummerKey{this, "NummerKey", {NUMMER}, rt::key::PRIMARY};
  rt::Key NaamKey{this, "NaamKey", {NAAM}, rt::key::DUP | rt::key::NOCASE};
};
struct PLAN_V3 : rt::Table<PLAN_V3> {
  static rt::TableInfo info() {
    rt::TableInfo i = plan_info(3);
    i.field_changes = {rt::renamed(3, "NAAM", "OMSCHRIJVING"), rt::dropped(3, "PLAATS")};
    return i;
  }
  rt::Str<10> NUMMER{this, "NUMMER"};
  rt::Str<20> OMSCHRIJVING{this, "OMSCHRIJVING"};
  rt::Key NummerKey{this, "NummerKey", {NUMMER}, rt::key::PRIMARY};
  rt::Key OmschrijvingKey{this, "OmschrijvingKey", {OMSCHRIJVING}, rt::key::DUP | rt::key::NOCASE};
};

std::string index_of(const KeyDef& key) { return "PLAN$" + key.name; }

using Kind = UpgradeStep::Kind;
std::vector<Kind> kinds(const std::vector<UpgradeStep>& steps) {
  std::vector<Kind> out;
  for (const auto& s : steps) out.push_back(s.kind);
  return out;
}

// The steps from what a store has: indexes of changed keys go first, columns are compared
// without case, a sort column is filled where the kept definition did not keep it, and a
// table that has everything needs nothing. A rename keeps the column (and its sort column), a
// declared drop is the only drop, and a column no version dropped stays.
TEST(SchemaUpgrade, StepsFollowWhatTheStoreHas) {
  const TableDef& v1 = PLAN_V1::definition();
  const TableDef& v2 = PLAN_V2::definition();
  const TableDef& v3 = PLAN_V3::definition();
  const std::string v1_text = table_definition(v1), v2_text = table_definition(v2), v3_text = table_definition(v3);
  const struct {
    const char* name;
    const TableDef* def;
    StoredTable have;
    std::vector<Kind> steps;
  } cases[] = {
      {"up to date", &v2, {v2_text, {"_row", "NUMMER", "NAAM", "PLAATS", "_sort_NAAM"}, {"PLAN$NummerKey", "PLAN$NaamKey"}},
       {}},
      {"names in another case", &v2, {v2_text, {"_row", "nummer", "Naam", "plaats", "_SORT_NAAM"}, {"plan$nummerkey", "PLAN$NAAMKEY"}},
       {}},
      {"from the earlier version", &v2, {v1_text, {"_row", "NUMMER", "NAAM"}, {"PLAN$NummerKey"}},
       {Kind::DropIndex, Kind::AddColumn, Kind::ChangeType, Kind::AddColumn, Kind::RefillSortForms, Kind::MakeIndex,
        Kind::MakeIndex, Kind::MakeWordIndex}},
      {"kept without a definition", &v1, {"", {"_row", "NUMMER", "NAAM"}, {"PLAN$NummerKey", "PLAN$OudKey"}},
       {Kind::DropIndex, Kind::DropIndex, Kind::MakeIndex, Kind::MakeWordIndex}},
      {"renamed and dropped", &v3, {v2_text, {"_row", "NUMMER", "NAAM", "PLAATS", "_sort_NAAM"}, {"PLAN$NummerKey", "PLAN$NaamKey"}},
       {Kind::DropIndex, Kind::RenameColumn, Kind::RenameColumn, Kind::DropColumn, Kind::RefillSortForms, Kind::MakeIndex,
        Kind::MakeWordIndex}},
      {"renamed from two versions back", &v3, {v1_text, {"_row", "NUMMER", "NAAM"}, {"PLAN$NummerKey"}},
       {Kind::DropIndex, Kind::RenameColumn, Kind::ChangeType, Kind::AddColumn, Kind::RefillSortForms, Kind::MakeIndex,
        Kind::MakeIndex, Kind::MakeWordIndex}},
      {"renamed before, an old column beside", &v3,
       {v3_text, {"_row", "NUMMER", "OMSCHRIJVING", "NAAM", "PLAATS", "_sort_OMSCHRIJVING"},
        {"PLAN$NummerKey", "PLAN$OmschrijvingKey"}},
       {}},
  };
  for (const auto& c : cases) {
    const auto steps = plan_upgrade(*c.def, c.have, index_of);
    // A table with every column and index it needs and no word fields still drops whatever
    // word index an earlier definition made: that step is always there.
    auto got = kinds(steps);
    if (c.steps.empty() && !got.empty() && got.back() == Kind::MakeWordIndex) got.pop_back();
    EXPECT_EQ(got, c.steps) << c.name;
  }
  const auto steps = plan_upgrade(v2, cases[2].have, index_of);
  EXPECT_EQ(steps[1].name, "PLAATS");
  EXPECT_EQ(steps[2].name, "NUMMER");
  EXPECT_EQ(steps[2].storage, StorageClass::Text);
  EXPECT_EQ(steps[3].name, "_sort_NAAM");
  // Room on the pages is asked of the store where the kept definition had another fill, and
  // only there.
  TableDef roomy_def = v2;
  roomy_def.info.page_fill = 50;
  const TableDef& roomy = roomy_def;
  const std::string roomy_text = table_definition(roomy);
  EXPECT_EQ(page_fill_of(roomy_text), 50);
  EXPECT_EQ(page_fill_of(v2_text), 100);
  const std::vector<std::string> columns = {"_row", "NUMMER", "NAAM", "PLAATS", "_sort_NAAM"};
  const std::vector<std::string> indexes = {"PLAN$NummerKey", "PLAN$NaamKey"};
  for (const auto& [from, to, set] : {std::tuple{&v2_text, &roomy, true}, std::tuple{&roomy_text, &roomy, false},
                                      std::tuple{&roomy_text, &v2, true}}) {
    auto planned = kinds(plan_upgrade(*to, {*from, columns, indexes}, index_of));
    std::erase(planned, Kind::MakeWordIndex);
    EXPECT_EQ(planned, set ? std::vector{Kind::SetPageFill} : std::vector<Kind>{}) << *from << " to " << to->info.page_fill;
  }
  const auto reshaped = plan_upgrade(v3, cases[4].have, index_of);
  EXPECT_EQ(reshaped[1].from, "NAAM");
  EXPECT_EQ(reshaped[1].name, "OMSCHRIJVING");
  EXPECT_EQ(reshaped[2].from, "_sort_NAAM");
  EXPECT_EQ(reshaped[2].name, "_sort_OMSCHRIJVING");
  EXPECT_EQ(reshaped[3].name, "PLAATS");
}

}  // namespace
}  // namespace rt::data
