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
            ++panel_fills_;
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
      d.on_buttons = [this](ListHandle&) { ++button_rules_; };
      return run_list(d, recording_call(Request::None, settings_.get(), calls_));
    });
  }

  Calls calls_;
  std::string panel_, search_, blank_;
  bool two_allowed_ = true;
  int panel_fills_ = 0, button_rules_ = 0;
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

// Pages posted together, as a key held down sends them, fill the panel once, for the row they
// end on; a single step has it follow before the window is idle again. A page down where the
// list already shows its last row selected changes nothing: no buttons' rules, no panel.
TEST_F(KitListPanelTest, APanelFollowsOnceTheMovesAreDone) {
  {
    Tables t;
    ASSERT_EQ(t.access.open(), Severity::Benign);
    for (int i = 100; i < 140; ++i) {
      t.TST.clear();
      t.TST.CODE = "C" + std::to_string(i);
      t.TST.NAAM = "Naam " + std::to_string(i);
      ASSERT_EQ(t.access.insert(), Severity::Benign);
    }
    t.access.close();
  }
  auto run = list();
  Screen s = run.screen();
  s.resize_list("?Browse", 5);
  const int before = panel_fills_;
  s.scroll("?Browse", EventKind::PageDown, 4);
  EXPECT_EQ(panel_fills_, before + 1);
  const auto shown = [&s] { return s.rows("?Browse")[static_cast<std::size_t>(s.selected("?Browse"))][2]; };
  EXPECT_EQ(s.text("?Paneel"), "Naam " + shown().substr(1));
  s.scroll("?Browse", EventKind::ScrollDown);
  EXPECT_EQ(panel_fills_, before + 2);
  EXPECT_EQ(s.text("?Paneel"), "Naam " + shown().substr(1));
  s.scroll("?Browse", EventKind::PageUp, 3);
  EXPECT_EQ(panel_fills_, before + 3);
  EXPECT_EQ(s.text("?Paneel"), "Naam " + shown().substr(1));

  s.scroll("?Browse", EventKind::ScrollBottom);
  EXPECT_EQ(s.text("?Paneel"), "Naam 139");
  const int fills = panel_fills_, rules = button_rules_;
  s.scroll("?Browse", EventKind::PageDown, 3);
  s.scroll("?Browse", EventKind::ScrollDown);
  EXPECT_EQ(panel_fills_, fills);
  EXPECT_EQ(button_rules_, rules);
  // On the last page with another row selected, a page down only selects the last row.
  s.select_row("?Browse", 1);
  EXPECT_EQ(s.text("?Paneel"), "Naam 136");
  const auto page = s.rows("?Browse");
  s.scroll("?Browse", EventKind::PageDown);
  EXPECT_EQ(s.selected("?Browse"), 4);
  EXPECT_EQ(s.rows("?Browse"), page);
  EXPECT_EQ(s.text("?Paneel"), "Naam 139");
  s.close();
  run.result();
}

}  // namespace
}  // namespace rt::ui::kit_testing
