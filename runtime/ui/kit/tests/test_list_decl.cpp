// A declared list says what its rows are (joined names, conditions with values taken when
// applied, a parent's range), how they sort (an expression of several fields through the key
// the library declared) and what it keeps; the kit does the rest.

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
#include "runtime/ui/binding.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"
#include "tests/list_tables.h"

namespace rt::ui {
namespace {

using testing::Screen;

using fixture::LIJST;
using fixture::LIJSTLAND;

// Where the library registers its windows: the address sort of the relations of one kind.
const std::string by_address = declare_sort_key("LIJST", {"SOORT", "PLAATS", "HUISNUMMER"});

// The members are built in declaration order and the later ones hold on to the earlier: the file
// managers take the two buffers and the relation manager takes `access`. Keep that order when
// adding a table. A procedure makes its own set, so two runs do not share a current row.
struct Threads {
  LIJST rel;
  LIJSTLAND land;
  FileManager access{rel}, land_access{land};
  RelationManager relate{access};
};

// The list of one kind of relation, as a library declares it; `kind` is the procedure's
// parameter.
struct Keep {
  bool sort = false;
  bool placement = true;
  // Left empty, the placement is kept under the procedure's own name.
  std::string placement_name;
};

// The declaration points into this function's locals: the bound strings, the table buffers and
// `kind` by reference. They have to outlive the window, which they do because the result of
// `run_list` is returned directly from here.
Response SelectRelatie(const std::string& kind, const Call& call, Keep keep = {}) {
  Threads t;
  // These two strings stand behind computed cells. They hold the values of one row at a time, so
  // `on_row` has to refill both for every row.
  std::string address, place_line;
  ListDecl d;
  d.procedure = "SelectRelatie";
  d.access = &t.access;
  d.relate = &t.relate;
  d.caption = "Relaties";
  d.select_caption = "Selecteer een relatie";
  d.orders = {{"Nummer", &t.rel.NummerKey}};
  d.columns = {
      {.header = "Nr.", .field = &t.rel.NUMMER, .width = 20},
      {.header = "Naam", .field = &t.rel.NAAM, .width = 80, .sortable = true},
      {.header = "Adres", .value = bind(address), .width = 80, .sort_by = {&t.rel.PLAATS, &t.rel.HUISNUMMER}},
      {.header = "Land", .field = &t.land.NAAM, .width = 60, .second_line = bind(place_line)},
  };
  // The country is looked up by the relation's LAND. A relation without a matching country stays
  // in the list with an empty name: relation 3 has "BE", which SetUp does not store, and shows as
  // "3 almelo 9 (BE)".
  d.joins = {{&t.land_access, &t.land.CodeKey, {"LAND"}}};
  d.conditions = Filter::where(t.rel.SOORT, Filter::Op::Eq, [&kind] { return Filter::Value(kind); }, true);
  // Turns the row in the buffers into the bound texts: relation 1 gives "Zwolle 4" and "(NL)". An
  // empty LAND still gives "()".
  d.on_row = [&] {
    address = t.rel.PLAATS.str() + " " + std::to_string(t.rel.HUISNUMMER);
    place_line = "(" + t.rel.LAND.str() + ")";
  };
  d.print_in_select = true;
  d.keep_sort = keep.sort;
  d.keep_placement = keep.placement;
  d.placement_name = keep.placement_name;
  d.fixed_size = true;
  return run_list(d, call);
}

class ListDeclTest : public ::testing::Test {
protected:
  // Order matters here: `mkdtemp` writes the real name into `pattern`, so `folder_` is taken
  // afterwards, and the store must be in place before a table is opened.
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "ovrim-kit-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    data::set_store(Storage::Server, std::make_shared<data::SqliteStore>(folder_));
    settings_ = std::make_unique<SettingsStore>("Ovrim27", folder_);
    Threads t;
    ASSERT_EQ(t.land_access.open(), Severity::Benign);
    t.land.CODE = "NL";
    t.land.NAAM = "Nederland";
    ASSERT_EQ(t.land_access.insert(), Severity::Benign);
    t.land_access.close();
    ASSERT_EQ(t.access.open(), Severity::Benign);
    const struct {
      int nummer;
      const char* soort;
      const char* naam;
      const char* plaats;
      int huisnummer;
      const char* land;
    } rows[] = {{1, "D", "Appel", "Zwolle", 4, "NL"}, {2, "C", "Bes", "Almelo", 1, "NL"},
                {3, "D", "Citroen", "almelo", 9, "BE"}, {4, "D", "Druif", "Almelo", 2, ""}};
    for (const auto& r : rows) {
      // Empties the buffer first, so that a field the loop does not set cannot carry over from the
      // row before.
      t.rel.clear();
      t.rel.NUMMER = r.nummer;
      t.rel.SOORT = r.soort;
      t.rel.NAAM = r.naam;
      t.rel.PLAATS = r.plaats;
      t.rel.HUISNUMMER = r.huisnummer;
      t.rel.LAND = r.land;
      ASSERT_EQ(t.access.insert(), Severity::Benign);
    }
    t.access.close();
  }
  // The driver goes first, since the procedures it runs use the store and the settings. The folder
  // is removed last, with an error code so that a failure there does not throw.
  void TearDown() override {
    driver_.reset();
    data::set_store(Storage::Server, nullptr);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  // The lambda keeps its own copy of `kind`, because SelectRelatie holds it by reference while the
  // window is open. The settings go along as a bare pointer, so `settings_` may be replaced only
  // between runs.
  testing::Run<Response> start(std::string kind, Keep keep = {}) {
    Call call{.request = Request::Select, .settings = settings_.get()};
    return driver_->start("SelectRelatie", [kind, call, keep] { return SelectRelatie(kind, call, keep); });
  }
  // Gives one line per row: the number without its leading blanks, the address, then the country
  // name with its second line directly behind it. The name column is left out. A number cell of
  // blanks alone would make `substr` throw.
  static std::vector<std::string> rows(const Screen& s) {
    std::vector<std::string> out;
    for (const ListRow& r : s.list("?Browse").rows)
      out.push_back(r.cells[0].text.substr(r.cells[0].text.find_first_not_of(' ')) + " " + r.cells[2].text + " " + r.cells[3].text + r.cells[3].second_line);
    return out;
  }

  std::filesystem::path folder_;
  std::unique_ptr<SettingsStore> settings_;
  std::unique_ptr<testing::Driver> driver_ = std::make_unique<testing::Driver>();
};

TEST_F(ListDeclTest, ADeclaredLookupJoinsFiltersSortsByItsExpressionAndKeepsWhatItSays) {
  {
    auto run = start("D");
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Selecteer een relatie");
    EXPECT_FALSE(s.snapshot()->resizable);
    EXPECT_FALSE(s.hidden("?Afdrukken"));  // printing from the lookup, as declared
    // Without a form it only offers its rows.
    for (const char* button : {"?Toevoegen", "?Wijzigen", "?Verwijderen", "?Raadplegen"})
      EXPECT_TRUE(s.hidden(button)) << button;
    EXPECT_EQ(rows(s), (std::vector<std::string>{"1 Zwolle 4 Nederland(NL)", "3 almelo 9 (BE)", "4 Almelo 2 ()"}));
    // Column 2 is the address, sorted by place and then house number. Case does not count:
    // "Almelo" 2 and "almelo" 9 come together before "Zwolle" 4, where a plain byte comparison
    // would put "Zwolle" before "almelo".
    s.header_click("?Browse", 2);
    EXPECT_EQ(rows(s), (std::vector<std::string>{"4 Almelo 2 ()", "3 almelo 9 (BE)", "1 Zwolle 4 Nederland(NL)"}));
    s.header_click("?Browse", 2);
    EXPECT_EQ(rows(s)[0], "1 Zwolle 4 Nederland(NL)");
    s.close();
    EXPECT_EQ(run.result(), Response::Cancelled);
  }
  // Another kind, and the header sort was not kept.
  auto run = start("c");
  Screen s = run.screen();
  EXPECT_EQ(s.list("?Browse").columns[2].sort, 0);
  // The lower-case "c" finds the relation stored under "C".
  EXPECT_EQ(rows(s), (std::vector<std::string>{"2 Almelo 1 Nederland(NL)"}));
  s.open_row("?Browse", 0);
  EXPECT_EQ(run.result(), Response::Completed);
}

TEST_F(ListDeclTest, WhatAListKeepsBetweenOpeningsIsDeclared) {
  const WindowPlacement moved{10, 20, 300, 200, false};
  for (Keep keep : {Keep{true, true}, Keep{true, false}, Keep{false, true}, Keep{false, false}}) {
    // A folder per combination, such as "keep10" for sort without placement, so that nothing kept
    // by an earlier combination can be read back.
    settings_ = std::make_unique<SettingsStore>("Ovrim27", folder_ / ("keep" + std::to_string(keep.sort) + std::to_string(keep.placement)));
    {
      auto run = start("D", keep);
      Screen s = run.screen();
      s.resize(moved);
      // Two clicks make the sort descending, which reads back as -1 and differs from the unsorted
      // 0 of a fresh list.
      s.header_click("?Browse", 1);
      s.header_click("?Browse", 1);
      s.close();
      // Waits for the procedure to end before the second opening reads what the first one kept.
      run.result();
    }
    auto run = start("D", keep);
    Screen s = run.screen();
    EXPECT_EQ(s.list("?Browse").columns[1].sort, keep.sort ? -1 : 0) << keep.sort << keep.placement;
    EXPECT_EQ(s.snapshot()->placement, keep.placement ? moved : WindowPlacement{}) << keep.sort << keep.placement;
    s.close();
    run.result();
  }
}

// A mode of a list laid out otherwise keeps its position and size under a name of its own, and
// leaves the procedure's as they were.
TEST_F(ListDeclTest, AListsModeWithALayoutOfItsOwnKeepsItsOwnPlacement) {
  settings_ = std::make_unique<SettingsStore>("Ovrim27", folder_ / "placement-name");
  const WindowPlacement moved{10, 20, 300, 200, false};
  const Keep own{.placement_name = "SelectRelatie:K"};
  {
    auto run = start("D", own);
    Screen s = run.screen();
    s.resize(moved);
    s.close();
    run.result();
  }
  // The default Keep also restores a placement, so finding an empty one proves that the move was
  // not stored under the procedure's name.
  for (const auto& [keep, placement] : {std::pair{own, moved}, std::pair{Keep{}, WindowPlacement{}}}) {
    auto run = start("D", keep);
    Screen s = run.screen();
    EXPECT_EQ(s.snapshot()->placement, placement) << keep.placement_name;
    s.close();
    run.result();
  }
}

// The rows of one country, as a list opened for a parent shows them; its form is called on the
// same thread through the call's procedure.
thread_local Threads* t_threads = nullptr;
// A form procedure takes no arguments, so the request goes in and the answer comes back through
// these variables. They are per thread because list and form run on the same one.
thread_local Request t_request = Request::None;
thread_local Response t_answer = Response::None;

// Works on the list's own buffers and file manager, so `t_threads` must point at a live set before
// this is called.
void UpdateRelatie() {
  Threads& t = *t_threads;
  FormDecl f;
  f.procedure = "UpdateRelatie";
  f.access = &t.access;
  f.relate = &t.relate;
  f.captions = {"Relatie raadplegen", "Relatie toevoegen", "Relatie wijzigen"};
  f.tabs = {{.text = "Algemeen",
             .fields = {{.prompt = "Nummer:", .field = &t.rel.NUMMER}, {.prompt = "Naam:", .field = &t.rel.NAAM}}}};
  t_answer = run_form(f, Call{.request = t_request});
}

TEST_F(ListDeclTest, ANewRowOfARangedListBelongsToTheRange) {
  auto run = driver_->start("BrowseRelatiesVanLand", [] {
    Threads t;
    t_threads = &t;
    // The range compares with the value in this buffer; no country row is fetched, and none exists
    // for "BE".
    t.land.CODE = "BE";
    ListDecl d;
    d.procedure = "BrowseRelatiesVanLand";
    d.access = &t.access;
    d.relate = &t.relate;
    d.caption = "Relaties";
    d.orders = {{"Nummer", &t.rel.NummerKey}};
    d.columns = {{.header = "Nr.", .field = &t.rel.NUMMER, .width = 20}, {.header = "Naam", .field = &t.rel.NAAM, .width = 80}};
    d.range = {{&t.rel.LAND, &t.land.CODE}};
    d.form = UpdateRelatie;
    const Call call{.call = [](Procedure p, Request r) {
      t_request = r;
      // Cleared before the call, so that an earlier form's answer cannot be returned for this one.
      t_answer = Response::None;
      p();
      return t_answer;
    }};
    return run_list(d, call);
  });
  Screen s = run.screen();
  auto names = [&s] {
    std::vector<std::string> out;
    for (const ListRow& r : s.list("?Browse").rows) out.push_back(r.cells[1].text);
    return out;
  };
  EXPECT_EQ(names(), std::vector<std::string>{"Citroen"});
  s.press("?Toevoegen");
  Screen f = run.screen();
  ASSERT_EQ(f.caption(), "Relatie toevoegen");
  f.type("?LST:NUMMER", "5");
  f.type("?LST:NAAM", "Eik");
  f.press("?OK");
  // The form has no field for LAND, so "Eik" can appear here only if the new row took "BE" from
  // the range. With an empty LAND it would be stored but fall outside the list.
  EXPECT_EQ(names(), (std::vector<std::string>{"Citroen", "Eik"}));
  s.close();
  run.result();
}

}  // namespace
}  // namespace rt::ui
