// Drop lists beside a declared list narrow it: fixed choices and the rows of a table, each
// change read again from the top after the declaration's own step; the insert button as the
// table names it, shown disabled where the list cannot say what it would add; no view button
// where the form only adds.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/settings_store.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/window.h"
#include "tests/list_tables.h"

namespace rt::ui {
namespace {

using fixture::LIJST;
using fixture::LIJSTLAND;
using testing::Screen;

struct Threads {
  LIJST rel;
  LIJSTLAND land;
  FileManager access{rel}, land_access{land};
  RelationManager relate{access};
};

// The relations of one kind or of one country; choosing a kind clears the country, whose
// choices are that kind's countries only, in the file's order (stored as the country's code).
Response RelationsByKind(std::string kind, bool insert_disabled, SettingsStore* settings) {
  Threads t;
  std::string country;
  ListDecl d;
  d.procedure = "KiesRelatie";
  d.access = &t.access;
  d.relate = &t.relate;
  d.select_caption = "Kies";
  d.columns = {{.header = "Nr.", .field = &t.rel.NUMMER, .width = 20}, {.header = "Naam", .field = &t.rel.NAAM, .width = 80}};
  d.orders = {{"Nummer", &t.rel.NummerKey}};
  d.conditions = Filter::all({
      Filter::where(t.rel.SOORT, Filter::Op::Eq, [&kind] { return Filter::Value(kind); }),
      Filter::where(t.rel.LAND, Filter::Op::Eq, [&country] { return Filter::Value(country); }).only_if([&country] {
        return !country.empty();
      }),
  });
  d.expired = &t.rel.VERVALLEN;
  d.expired_text = "Vervallen";
  d.expired_tip = "Vervallen relaties weergeven";
  d.insert_text = "Nieuw";
  d.insert_icon = "Icons\\wizard.ico";
  d.insert_disabled = insert_disabled;
  d.form = [] {};
  d.view_button = false;
  d.controls = {
      {.kind = ListControl::Kind::DropList,
       .name = "?Soort",
       .value = bind(kind),
       .after = ListControl::After::Refill,
       .choices = "Debiteuren|#D|Crediteuren|#C",
       .changed = [&country](Window& w) {
         country.clear();
         w.set_caption("Kies een soort");
       }},
      {.kind = ListControl::Kind::DropList,
       .name = "?Land",
       .value = bind(country),
       .tooltip = "Kies een land",
       .same_row = true,
       .after = ListControl::After::Refill,
       .choice_text = &t.land.NAAM,
       .choice_value = &t.land.CODE,
       // Countries named after the kind's letter: "D..." for debtors.
       .choice_filter =
           [&t, &kind](View& v) {
             v.filter(Filter::where(t.land.NAAM, Filter::Op::StartsWith, [&kind] { return Filter::Value(kind); }));
           }},
  };
  return run_list(d, Call{.request = Request::Select, .settings = settings});
}

// The relations of one country, chosen in a drop list of the countries on the list's tab.
Response RelationsOfCountry(SettingsStore* settings) {
  Threads t;
  std::string country = "DE";
  ListDecl d;
  d.procedure = "RelatiesPerLand";
  d.access = &t.access;
  d.relate = &t.relate;
  d.caption = "Relaties per land";
  d.columns = {{.header = "Nr.", .field = &t.rel.NUMMER, .width = 20}, {.header = "Naam", .field = &t.rel.NAAM, .width = 80}};
  d.orders = {{.tab = "Land",
               .key = &t.rel.NummerKey,
               .controls = {{.kind = ListControl::Kind::DropList,
                             .name = "?TabLand",
                             .value = bind(country),
                             .after = ListControl::After::Refill,
                             .choice_text = &t.land.NAAM,
                             .choice_value = &t.land.CODE}}}};
  d.conditions = Filter::where(t.rel.LAND, Filter::Op::Eq, [&country] { return Filter::Value(country); });
  d.form = [] {};
  return run_list(d, Call{.request = Request::None, .settings = settings});
}

class ListChoicesTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "ovrim-kit-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    data::set_store(Storage::Server, std::make_shared<data::SqliteStore>(folder_));
    settings_ = std::make_unique<SettingsStore>("Ovrim27", folder_);
    Threads t;
    ASSERT_EQ(t.land_access.open(), Severity::Benign);
    for (auto [code, naam] : {std::pair{"DE", "Duitsland"}, {"DK", "Denemarken"}, {"CY", "Cyprus"}}) {
      t.land.CODE = code;
      t.land.NAAM = naam;
      ASSERT_EQ(t.land_access.insert(), Severity::Benign);
    }
    t.land_access.close();
    ASSERT_EQ(t.access.open(), Severity::Benign);
    const struct {
      int nummer;
      const char* soort;
      const char* naam;
      const char* land;
    } rows[] = {{1, "D", "Appel", "DE"}, {2, "C", "Bes", "CY"}, {3, "D", "Citroen", "DK"}, {4, "C", "Druif", "DE"}};
    for (const auto& r : rows) {
      t.rel.clear();
      t.rel.NUMMER = r.nummer;
      t.rel.SOORT = r.soort;
      t.rel.NAAM = r.naam;
      t.rel.LAND = r.land;
      ASSERT_EQ(t.access.insert(), Severity::Benign);
    }
    t.access.close();
  }
  void TearDown() override {
    driver_.reset();
    data::set_store(Storage::Server, nullptr);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  testing::Run<Response> start(std::string kind, bool insert_disabled = false) {
    return driver_->start("KiesRelatie", [kind, insert_disabled, s = settings_.get()] {
      return RelationsByKind(kind, insert_disabled, s);
    });
  }
  static std::vector<std::string> names(const Screen& s) {
    std::vector<std::string> out;
    for (const std::vector<std::string>& r : s.rows("?Browse")) out.push_back(r[2]);
    return out;
  }
  static std::vector<std::string> offered(const Screen& s, std::string_view drop) {
    std::vector<std::string> out;
    for (const Choice& c : s.control(drop).choices) out.push_back(c.text + "=" + c.value);
    return out;
  }

  std::filesystem::path folder_;
  std::unique_ptr<SettingsStore> settings_;
  std::unique_ptr<testing::Driver> driver_ = std::make_unique<testing::Driver>();
};

TEST_F(ListChoicesTest, EachChoiceNarrowsTheListAndATableChoiceOffersWhatItsConditionsLetThrough) {
  auto run = start("D");
  Screen s = run.screen();
  EXPECT_EQ(names(s), (std::vector<std::string>{"Appel", "Citroen"}));
  EXPECT_EQ(offered(s, "?Land"), (std::vector<std::string>{"Duitsland=DE", "Denemarken=DK"}));
  EXPECT_EQ(s.tooltip("?Land"), "Kies een land");
  // A table's rows stripe as the list's do; fixed choices do not.
  EXPECT_TRUE(s.control("?Land").striped);
  EXPECT_FALSE(s.control("?Soort").striped);
  EXPECT_EQ(s.tooltip("?ToonVervallen"), "Vervallen relaties weergeven");

  s.choose("?Land", "Duitsland");
  EXPECT_EQ(names(s), (std::vector<std::string>{"Appel"}));

  // The declaration's step runs before the list is read: the country is cleared, and the
  // country choices follow the new kind.
  s.choose("?Soort", "Crediteuren");
  EXPECT_EQ(s.caption(), "Kies een soort");
  EXPECT_EQ(names(s), (std::vector<std::string>{"Bes", "Druif"}));
  EXPECT_EQ(offered(s, "?Land"), (std::vector<std::string>{"Cyprus=CY"}));
  EXPECT_EQ(s.focus(), "?Browse");

  s.select_row("?Browse", 1);
  s.press("?Selecteren");
  EXPECT_EQ(run.result(), Response::Completed);
}

TEST_F(ListChoicesTest, TheInsertButtonIsNamedAsDeclaredAndStaysDisabledWhereDeclared) {
  for (bool disabled : {false, true}) {
    auto run = start("D", disabled);
    Screen s = run.screen();
    EXPECT_EQ(s.control("?Toevoegen").text, "Nieuw");
    EXPECT_EQ(s.control("?Toevoegen").icon, "Icons\\wizard.ico");
    EXPECT_EQ(s.enabled("?Toevoegen"), !disabled);
    EXPECT_TRUE(s.hidden("?Raadplegen"));
    // Its key does nothing either: the list is still open on the same rows.
    s.key("?Browse", plain(KeyCode::Insert));
    EXPECT_EQ(names(s).size(), 2u);
    s.close();
    EXPECT_EQ(run.result(), Response::Cancelled);
  }
}

TEST_F(ListChoicesTest, ATabsDropListOffersTheTablesRowsAndNarrowsTheList) {
  auto run = driver_->start("RelatiesPerLand", [s = settings_.get()] { return RelationsOfCountry(s); });
  Screen s = run.screen();
  EXPECT_EQ(offered(s, "?TabLand"), (std::vector<std::string>{"Duitsland=DE", "Denemarken=DK", "Cyprus=CY"}));
  const auto shown = [&s] {
    std::vector<std::string> out;
    for (const std::vector<std::string>& r : s.rows("?Browse")) out.push_back(r.at(1));
    return out;
  };
  EXPECT_EQ(shown(), (std::vector<std::string>{"Appel", "Druif"}));
  s.choose("?TabLand", "Denemarken");
  EXPECT_EQ(shown(), (std::vector<std::string>{"Citroen"}));
  s.close();
  run.result();
}

}  // namespace
}  // namespace rt::ui
