// A declared list's panel beside it that follows the selected row, columns that act on a click
// or take a value typed in place, a search entry whose Enter may keep the rows as they are, and
// a key that swaps two buttons in one place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/text.h"
#include "runtime/ui/kit/tests/kit_fixture.h"

namespace rt::ui::kit_testing {
namespace {

using fixture::CodeTableTest;
using testing::Screen;

class KitListPanelTest : public CodeTableTest {
protected:
  testing::Run<Response> list() {
    return driver_->start("BrowseCode", [this] {
      Tables t;
      ListDecl d = code_list(t);
      d.expired = nullptr;
      const auto code = [&t] { return std::string(rtrim(t.TST.CODE.str())); };
      ColumnDecl click{.header = "", .value = bind(blank_), .width = 13};
      click.on_click = [this, code](ListHandle&) { calls_.add("klik " + code()); };
      ColumnDecl typed{.header = "Aantal", .value = bind(blank_), .width = 30};
      typed.on_edit = [this, code](ListHandle&, const std::string& text) { calls_.add("aantal " + code() + " " + text); };
      d.columns.insert(d.columns.begin(), {std::move(click), std::move(typed)});
      d.panel = ListPanel{
          .controls = {string("?Paneel", bind(panel_)).width(80), button("?Open", "Open")},
          .on_row = [this, &t](ListHandle&, bool has_row) {
            panel_ = has_row ? std::string(rtrim(t.TST.NAAM.str())) : std::string("-");
          },
          .on_accepted = [this](ListHandle&, const std::string& name) { calls_.add("paneel " + name); }};
      d.controls = {{.kind = ListControl::Kind::Entry, .name = "?Zoek", .text = "Zoek:", .value = bind(search_),
                     .picture = "@s20", .after = ListControl::After::Refill,
                     .accepted = [this] { calls_.add("zoek " + search_); },
                     .on_enter = [this](ListHandle&) { return search_ != "x"; }}};
      d.actions = {{.name = "?Een", .text = "Een", .action = [this] { calls_.add("een"); },
                    .swap_key = ctrl(letter('W')), .swap_with = "?Twee"},
                   {.name = "?Twee", .text = "Twee", .action = [this] { calls_.add("twee"); }, .hidden = true,
                    .allowed = [this] { return two_allowed_; }}};
      return run_list(d, recording_call(Request::None, settings_.get(), calls_));
    });
  }

  Calls calls_;
  std::string panel_, search_, blank_;
  bool two_allowed_ = true;
};

TEST_F(KitListPanelTest, ThePanelFollowsTheRowAndItsControlsAct) {
  seed({{"A", "Mango", 0, 0}, {"B", "Peer", 0, 0}});
  auto run = list();
  Screen s = run.screen();
  s.select_row("?Browse", 1);
  EXPECT_EQ(s.text("?Paneel"), "Peer");
  s.select_row("?Browse", 0);
  EXPECT_EQ(s.text("?Paneel"), "Mango");
  s.press("?Open");
  // A click on the clicking column acts on its row (and selects it); a value typed in place
  // reaches the hook with the row in the buffer.
  s.click_cell("?Browse", 1, 0);
  EXPECT_EQ(s.selected("?Browse"), 1);
  EXPECT_EQ(s.text("?Paneel"), "Peer");
  s.edit_cell("?Browse", 0, 1, "12");
  s.close();
  run.result();
  EXPECT_EQ(calls_.taken(), (std::vector<std::string>{"paneel ?Open", "klik B", "aantal A 12"}));
}

TEST_F(KitListPanelTest, EnterMayKeepTheRowsAndAKeySwapsTwoButtons) {
  seed({{"A", "Mango", 0, 0}});
  auto run = list();
  Screen s = run.screen();
  s.type("?Zoek", "x");
  s.type("?Zoek", "y");
  EXPECT_FALSE(s.hidden("?Een"));
  EXPECT_TRUE(s.hidden("?Twee"));
  s.key("?Browse", ctrl(letter('W')));
  EXPECT_TRUE(s.hidden("?Een"));
  EXPECT_FALSE(s.enabled("?Een"));
  EXPECT_FALSE(s.hidden("?Twee"));
  EXPECT_TRUE(s.enabled("?Twee"));
  s.key("?Browse", ctrl(letter('W')));
  EXPECT_FALSE(s.hidden("?Een"));
  EXPECT_TRUE(s.enabled("?Een"));
  EXPECT_TRUE(s.hidden("?Twee"));
  s.close();
  run.result();
  EXPECT_EQ(calls_.taken(), std::vector<std::string>{"zoek y"});
}

}  // namespace
}  // namespace rt::ui::kit_testing
