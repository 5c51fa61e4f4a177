// A declared list whose tabs are states of one window that the procedure decides: the tab it
// opens on, a tab hidden until a switch shows it, the tab routine before each tab's rows with a
// control of the tab's own, the procedure's rule over the buttons after the kit's, a form call
// that moves the list to another tab, and the even rows' colour.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/core/settings_store.h"
#include "runtime/core/text.h"
#include "runtime/data/filter.h"
#include "runtime/ui/kit/tests/kit_fixture.h"

namespace rt::ui::kit_testing {
namespace {

using fixture::CodeTableTest;
using testing::Screen;
using Rows = std::vector<std::vector<std::string>>;

struct TabState {
  std::size_t tab = 9;  // the tab routine's last tab
  std::uint8_t only_mango = 1;
  bool second_shown = false;
  std::vector<std::string> routine;
};

bool tab_hidden(const Screen& s, const std::string& text) {
  const auto snap = s.snapshot();
  const ControlId sheet = s.control("?CurrentTab").id;
  for (const Control& c : snap->controls)
    if (c.parent == sheet && c.text == text) return c.hidden;
  ADD_FAILURE() << "no tab " << text;
  return false;
}

class KitListTabStatesTest : public CodeTableTest {
protected:
  testing::Run<Response> list(std::size_t first, bool second_shown) {
    return driver_->start("BrowseCode", [this, first, second_shown] {
      Tables t;
      auto state = std::make_shared<TabState>();
      state->second_shown = second_shown;
      ListDecl d = code_list(t);
      d.expired = nullptr;
      d.band = 0x123456;
      d.first_tab = [first] { return first; };
      d.orders[1].shown = [state] { return state->second_shown; };
      // Tab "Algemeen" holds the Mango rows while its check box is ticked; "Naam" every row.
      d.orders[0].controls = {{.kind = ListControl::Kind::Check, .name = "?OnlyMango", .text = "Alleen mango",
                               .value = bind(state->only_mango), .after = ListControl::After::Refill}};
      d.conditions = Filter::where(t.TST.NAAM, Filter::Op::Eq, "Mango").only_if([state] {
        return state->tab == 0 && state->only_mango != 0;
      });
      d.on_tab = [state](ListHandle& h) {
        state->tab = h.tab();
        state->routine.push_back(std::to_string(h.tab()));
      };
      // "Wijzigen" never for an apple.
      d.on_buttons = [&t](ListHandle& h) {
        const Record* row = h.selected_row();
        if (row != nullptr && rt::rtrim(row->field(t.TST.NAAM.number()).get_text()) == "Appel")
          h.window().disable(h.window().id_of("?Wijzigen"));
      };
      // The form moves the list to the second tab, on the row it leaves in the buffer.
      d.form_call = [this, state, &t](Request r, ListHandle& h) {
        calls_.add("form " + std::to_string(static_cast<int>(r)) + " " + std::string(rt::rtrim(t.TST.CODE.str())));
        state->second_shown = true;
        h.choose_tab(1);
        t.TST.CODE = "C";
        EXPECT_EQ(t.access.try_fetch(t.TST.CodeKey), data::Status::Ok);
        h.show_buffer_row();
        return Response::Cancelled;
      };
      const Response answer = run_list(d, recording_call(Request::None, settings_.get(), calls_));
      calls_.add("routine " + [&] {
        std::string all;
        for (const std::string& r : state->routine) all += r;
        return all;
      }());
      return answer;
    });
  }

  Calls calls_;
};

TEST_F(KitListTabStatesTest, TheProcedureDecidesTheTabsTheirRowsAndTheButtons) {
  seed({{"A", "Mango", 0, 0}, {"B", "Appel", 0, 0}, {"C", "Mango", 0, 0}});
  auto run = list(0, false);
  Screen s = run.screen();
  EXPECT_TRUE(tab_hidden(s, "Naam"));
  EXPECT_EQ(s.rows("?Browse"), (Rows{{"A", "Mango"}, {"C", "Mango"}}));
  // The even rows take the declared colour.
  EXPECT_EQ(s.list("?Browse").rows[1].cells[0].colours.background, 0x123456);
  EXPECT_EQ(s.list("?Browse").rows[0].cells[0].colours.background, no_colour);
  s.check("?OnlyMango", false);
  EXPECT_EQ(s.rows("?Browse"), (Rows{{"A", "Mango"}, {"B", "Appel"}, {"C", "Mango"}}));
  s.select_row("?Browse", 1);
  EXPECT_FALSE(s.enabled("?Wijzigen"));
  EXPECT_TRUE(s.enabled("?Raadplegen"));
  s.select_row("?Browse", 0);
  EXPECT_TRUE(s.enabled("?Wijzigen"));

  // The form shows the hidden tab and puts the list on the row it left.
  s.press("?Wijzigen");
  EXPECT_FALSE(tab_hidden(s, "Naam"));
  EXPECT_EQ(s.value("?CurrentTab"), "1");
  EXPECT_EQ(s.rows("?Browse"), (Rows{{"B", "Appel"}, {"A", "Mango"}, {"C", "Mango"}}));
  EXPECT_EQ(s.selected("?Browse"), 2);
  s.close();
  run.result();
  EXPECT_EQ(calls_.taken(), (std::vector<std::string>{"form 2 A", "routine 01"}));
}

TEST_F(KitListTabStatesTest, AListOpensOnTheTabItsProcedureChooses) {
  seed({{"A", "Mango", 0, 0}, {"B", "Appel", 0, 0}});
  auto run = list(1, true);
  Screen s = run.screen();
  EXPECT_EQ(s.value("?CurrentTab"), "1");
  EXPECT_EQ(s.rows("?Browse"), (Rows{{"B", "Appel"}, {"A", "Mango"}}));
  s.choose_tab("?CurrentTab", "Algemeen");
  EXPECT_EQ(s.rows("?Browse"), (Rows{{"A", "Mango"}}));
  s.close();
  run.result();
  // The routine ran for the first tab before the window opened, again when the sheet showed it,
  // and for the tab chosen.
  EXPECT_EQ(calls_.taken(), (std::vector<std::string>{"routine 110"}));
}

}  // namespace
}  // namespace rt::ui::kit_testing
