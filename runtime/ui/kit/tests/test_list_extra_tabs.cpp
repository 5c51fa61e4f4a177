// A list with a tab of its own beside its sort orders (a calculation over its rows): the tab's
// figures shown and entered, the tab usable only while the procedure allows it, and the figure
// over every row of the list taken again each time the rows are read anew.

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
using testing::Screen;

std::string strip_value(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

struct Threads {
  LIJST rel;
  FileManager access{rel};
  RelationManager relate{access};
};

// The debtors, three to a page, with the sum of all debtors' numbers on the tab "Som" (only
// while "Toon som" is ticked) and that sum times a factor the user types. Its form adds a
// debtor numbered 100.
Response Debiteuren() {
  Threads t;
  std::int64_t som = 0, factor = 1, uitkomst = 0;
  std::uint8_t toon = 0;
  int reloads = 0;
  ListDecl d;
  d.procedure = "Debiteuren";
  d.access = &t.access;
  d.relate = &t.relate;
  d.caption = "Debiteuren";
  d.columns = {{.header = "Nr.", .field = &t.rel.NUMMER, .width = 20}, {.header = "Naam", .field = &t.rel.NAAM, .width = 80}};
  d.orders = {{"Nummer", &t.rel.NummerKey}};
  d.conditions = Filter::where(t.rel.SOORT, Filter::Op::Eq, "D");
  d.rows_shown = 3;
  d.form = [] {};
  d.print = false;
  d.controls = {{.kind = ListControl::Kind::Check, .name = "?Toon", .text = "Toon som", .value = bind(toon)}};
  d.on_reload = [&] {
    ++reloads;
    View all(t.access);
    all.order(&t.rel.NummerKey);
    all.filter(Filter::where(t.rel.SOORT, Filter::Op::Eq, "D"));
    som = 0;
    if (all.open() == data::Status::Ok) {
      all.first(1000);
      for (int i = 0; i < all.size(); ++i) som += all.row(i).field(1).get_int();
      all.close();
    }
    uitkomst = som * factor;
  };
  d.before_show = [](Window& w) { w.set_picture(w.id_of("?Factor"), "@n3"); };
  d.extra_tabs = {{
      .text = "Som",
      .name = "?TabSom",
      .controls =
          {
              {.kind = ListControl::Kind::Display, .name = "?Som", .text = "Som:", .value = bind(som), .picture = "@n6"},
              {.kind = ListControl::Kind::Entry, .name = "?Factor", .text = "Factor:", .value = bind(factor),
               .picture = "@n6", .accepted = [&] { uitkomst = som * factor; }},
              {.kind = ListControl::Kind::Display, .name = "?Uitkomst", .value = bind(uitkomst), .picture = "@n8",
               .same_row = true},
              {.kind = ListControl::Kind::Display, .name = "?Herlezen",
               .value = bind([&] { return std::to_string(reloads); }, [](std::string_view) { return false; })},
          },
      .enabled = [&] { return toon != 0; },
  }};
  Call call;
  call.call = [&](Procedure, Request r) {
    if (r != Request::Insert) return Response::Cancelled;
    t.rel.clear();
    t.rel.NUMMER = 100;
    t.rel.SOORT = "D";
    t.rel.NAAM = "Nieuw";
    return t.access.insert() == Severity::Benign ? Response::Completed : Response::Cancelled;
  };
  return run_list(d, call);
}

class ListTabsTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "ovrim-kit-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    data::set_store(Storage::Server, std::make_shared<data::SqliteStore>(folder_));
    Threads t;
    ASSERT_EQ(t.access.open(), Severity::Benign);
    for (int n = 1; n <= 6; ++n) {
      t.rel.clear();
      t.rel.NUMMER = n;
      t.rel.SOORT = n == 6 ? "C" : "D";
      t.rel.NAAM = "Relatie " + std::to_string(n);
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

  std::filesystem::path folder_;
  std::unique_ptr<testing::Driver> driver_ = std::make_unique<testing::Driver>();
};

TEST_F(ListTabsTest, ATabOfFiguresOverEveryRowFollowsTheRowsAndItsEntries) {
  auto run = driver_->start("Debiteuren", [] { return Debiteuren(); });
  Screen s = run.screen();
  // Three rows on the page, the sum over all five debtors.
  EXPECT_EQ(s.rows("?Browse").size(), 3u);
  EXPECT_EQ(s.text("?Herlezen"), "1");
  EXPECT_FALSE(s.enabled("?TabSom"));
  s.check("?Toon", true);
  ASSERT_TRUE(s.enabled("?TabSom"));
  s.choose_tab("?CurrentTab", "Som");
  EXPECT_EQ(strip_value(s.text("?Som")), "15");
  EXPECT_EQ(s.control("?Factor").picture, "@n3");
  s.type("?Factor", "3");
  EXPECT_EQ(strip_value(s.text("?Uitkomst")), "45");
  // The form added a row: read anew, the figure with it.
  s.press("?Toevoegen");
  EXPECT_EQ(strip_value(s.text("?Som")), "115");
  EXPECT_EQ(strip_value(s.text("?Uitkomst")), "345");
  EXPECT_EQ(s.text("?Herlezen"), "2");
  s.close();
  run.result();
}

}  // namespace
}  // namespace rt::ui
