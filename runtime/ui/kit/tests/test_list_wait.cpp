// A declared list whose rows wait for a job on another thread, limited to the keys the window
// holds, with a tick column and a legend: nothing read until the job is done, then only the
// rows of the keys taken over, the second list following; a click ticks and unticks a row.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/text.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/kit/tests/document_fixture.h"
#include "runtime/ui/kit/tests/kit_fixture.h"
#include "runtime/ui/kit/ticks.h"
#include "tests/temp_folder.h"
#include "tests/wait.h"

namespace rt::ui {
namespace {

using testing::Screen;

// What the window keeps: the keys it took over from the job, and each row's tick.
struct Held {
  std::atomic<bool> job_done = false;
  std::vector<std::int64_t> keys;
  std::map<std::int64_t, std::uint8_t> ticks;
  int taken_over = 0;
};

class KitListWaitTest : public ::testing::Test {
protected:
  void SetUp() override {
    document_testing::register_document_tables();
    folder_ = ovtest::make_temp_folder("ovrim-list-wait");
    data::set_store(Storage::Server, std::make_shared<data::SqliteStore>(folder_));
    driver_ = std::make_unique<testing::Driver>();
    document_testing::seed_document();
    document_testing::Tables t;
    const OpenGuard open({t.dkp, t.drg});
    for (const auto& [number, customer, article] : {std::tuple{2, "Pietersen", "KERS"}, std::tuple{3, "Bakker", "PRUIM"}}) {
      t.DKP.NUMMER = number;
      t.DKP.STATUS = "L";
      t.DKP.KLANT = customer;
      ASSERT_EQ(t.dkp.insert(), Severity::Benign);
      t.DRG.DOC = number;
      t.DRG.VOLG = 1;
      t.DRG.ARTIKEL = article;
      t.DRG.AANTAL = 1;
      ASSERT_EQ(t.drg.insert(), Severity::Benign);
    }
  }
  void TearDown() override {
    driver_.reset();
    data::set_store(Storage::Server, nullptr);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  testing::Run<Response> documents() {
    return driver_->start("BrowseDocumenten", [this] {
      document_testing::Tables t;
      ListDecl d;
      d.procedure = "BrowseDocumenten";
      d.access = &t.dkp;
      d.relate = &t.dkp_r;
      d.caption = "Documenten";
      const std::vector<StatusIcon> marks = {{"~Icons\\bullet_green.ico", "eerste", [] { return true; }}};
      d.columns = {tick_column({.state = [this, &t] { return held_.ticks[t.DKP.NUMMER.get_int()]; },
                                .set_state = [this, &t](std::uint8_t s) { held_.ticks[t.DKP.NUMMER.get_int()] = s; }}),
                   {.header = "Nr.", .field = &t.DKP.NUMMER, .width = 30},
                   {.header = "Klant", .field = &t.DKP.KLANT, .width = 80}};
      d.orders = {{"Algemeen", &t.DKP.NummerKey}};
      d.conditions = Filter::one_of(t.DKP.NUMMER, [this] { return held_.keys; });
      d.wait = ListWait{.ready = [this] { return held_.job_done.load(); },
                        .on_ready =
                            [this] {
                              ++held_.taken_over;
                              held_.keys = {3, 1};
                            },
                        .tick = 1};
      d.panel = ListPanel{.controls = {legend(marks)}, .on_row = {}, .on_accepted = {}};
      auto lines = std::make_shared<ListDecl>();
      lines->access = &t.drg;
      lines->relate = &t.drg_r;
      lines->columns = {{.header = "Artikel", .field = &t.DRG.ARTIKEL, .width = 60, .states = marks}};
      lines->orders = {{.tab = "Alle", .key = &t.DRG.VolgKey, .locator = false}};
      lines->conditions = Filter::where(t.DRG.DOC, Filter::Op::Eq, [this] { return Filter::Value(document_); });
      lines->legend = legend(marks, "?Regelmerk");
      d.detail = ListDetail{.list = lines, .follow = [this, &t](bool has_row) {
                              document_ = has_row ? t.DKP.NUMMER.get_int() : 0;
                            }};
      return run_list(d, Call{});
    });
  }

  static std::vector<std::string> column(const Screen& s, std::string_view list, std::size_t at) {
    std::vector<std::string> out;
    for (const std::vector<std::string>& row : s.rows(list)) out.push_back(std::string(rtrim(row.at(at))));
    return out;
  }
  // The tick column's icon per row, by file.
  static std::vector<std::string> ticks(const Screen& s) {
    const ListData l = s.list("?Browse");
    std::vector<std::string> out;
    for (const ListRow& r : l.rows) {
      const int icon = r.cells.at(0).icon;
      out.push_back(icon > 0 ? l.icons.at(static_cast<std::size_t>(icon - 1)) : "");
    }
    return out;
  }

  // The controls `name` sits in, innermost first.
  static std::vector<ControlId> containers(const Screen& s, std::string_view name) {
    const auto snapshot = s.snapshot();
    std::vector<ControlId> out;
    for (const Control* c = snapshot->find(name); c != nullptr && c->parent != 0; c = snapshot->control(c->parent))
      out.push_back(c->parent);
    return out;
  }

  std::filesystem::path folder_;
  std::unique_ptr<testing::Driver> driver_;
  Held held_;
  std::int64_t document_ = 0;
};

TEST_F(KitListWaitTest, TheListsWaitForTheJobThenShowTheKeysTakenOverAndTickByAClick) {
  auto run = documents();
  Screen s = run.screen();
  // The job runs: nothing read, though the table holds rows; the legend stands beside.
  EXPECT_TRUE(s.rows("?Browse").empty());
  EXPECT_TRUE(s.rows("?Browse2").empty());
  EXPECT_EQ(held_.taken_over, 0);
  EXPECT_FALSE(s.hidden("?Legenda1"));

  held_.job_done = true;
  ASSERT_TRUE(ovtest::eventually([&] { return !s.rows("?Browse").empty(); }));
  EXPECT_EQ(held_.taken_over, 1);
  // Only the rows of the keys held, in the list's order; the second list follows the first.
  EXPECT_EQ(column(s, "?Browse", 2), (std::vector<std::string>{"Jansen", "Bakker"}));
  EXPECT_EQ(column(s, "?Browse2", 0), (std::vector<std::string>{"APPEL", "PEER"}));
  s.select_row("?Browse", 1);
  EXPECT_EQ(column(s, "?Browse2", 0), (std::vector<std::string>{"PRUIM"}));

  EXPECT_EQ(ticks(s), (std::vector<std::string>{"~Icons\\check_box_off.ico", "~Icons\\check_box_off.ico"}));
  s.click_cell("?Browse", 1, 0);
  EXPECT_EQ(ticks(s), (std::vector<std::string>{"~Icons\\check_box_off.ico", "~Icons\\check_box.ico"}));
  EXPECT_EQ(held_.ticks[3], 1);
  // A row done in the run shows ticked and unticks at a click.
  held_.ticks[1] = 2;
  s.click_cell("?Browse", 0, 0);
  EXPECT_EQ(held_.ticks[1], 0);
  s.close();
  run.result();
  EXPECT_EQ(held_.taken_over, 1);
}

// A legend declared on the second list stands under that list's buttons, in its column, and
// not under the first list, whose width it would take.
TEST_F(KitListWaitTest, ASecondListsLegendStandsUnderItsOwnButtons) {
  auto run = documents();
  Screen s = run.screen();
  EXPECT_FALSE(s.hidden("?Regelmerk1"));
  EXPECT_EQ(s.control("?Regelmerk1").icon, "~Icons\\bullet_green.ico");
  const std::vector<ControlId> legend = containers(s, "?Regelmerk1"), second = containers(s, "?Browse2"),
                               first = containers(s, "?Browse");
  // Its row sits in the second list's column, after the row of that list's buttons.
  ASSERT_GE(legend.size(), 2u);
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(legend[1], second[0]);
  EXPECT_EQ(std::find(first.begin(), first.end(), second[0]), first.end());
  const auto snapshot = s.snapshot();
  EXPECT_GT(legend[0], snapshot->find("?Raadplegen2")->parent);
  held_.job_done = true;
  ASSERT_TRUE(ovtest::eventually([&] { return !s.rows("?Browse").empty(); }));
  s.close();
  run.result();
}

}  // namespace
}  // namespace rt::ui
