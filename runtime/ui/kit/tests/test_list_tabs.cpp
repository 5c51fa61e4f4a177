// A declared list whose tabs show rows of their own (the same table seen from two sides): each
// tab's range, the form its buttons call with a new row started in that range, and its column
// widths; and a further button that a double click on a row presses.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/core/settings_store.h"
#include "runtime/ui/form_manager.h"
#include "runtime/ui/kit/tests/kit_fixture.h"

namespace rt::ui::kit_testing {
namespace {

using fixture::CodeTableTest;
using testing::Screen;
using Rows = std::vector<std::vector<std::string>>;

void OtherForm() {}

std::vector<int> widths(const Screen& s) {
  std::vector<int> out;
  for (const ListColumn& c : s.control("?Browse").list.columns) out.push_back(c.width);
  return out;
}

class KitListTabsTest : public CodeTableTest {
protected:
  // Tab "Algemeen": the rows named Mango; tab "Naam": the row of code B, through OtherForm.
  // A form records its request and the new row's values as the list starts it.
  testing::Run<Response> list() {
    return driver_->start("BrowseCode", [this] {
      Tables t;
      std::unique_ptr<Record> kept = t.TST.clone();
      auto& parent = static_cast<fixture::CODETABEL&>(*kept);
      parent.NAAM = "Mango";
      parent.CODE = "B";
      ListDecl d = code_list(t);
      d.expired = nullptr;
      d.orders[0].range = {{&t.TST.NAAM, &parent.NAAM}};
      d.orders[1].range = {{&t.TST.CODE, &parent.CODE}};
      d.orders[1].form = OtherForm;
      d.orders[1].widths = {0, 120};
      Call call{.request = Request::None,
                .settings = settings_.get(),
                .call = [this, &t](Procedure p, Request r) {
                  t.TST.clear();
                  PrimeScope::apply(t.access);
                  calls_.add(std::string(p == &OtherForm ? "other " : "form ") + std::to_string(static_cast<int>(r)) +
                             " " + t.TST.CODE.str() + "|" + t.TST.NAAM.str());
                  return Response::Cancelled;
                }};
      return run_list(d, call);
    });
  }

  Calls calls_;
};

TEST_F(KitListTabsTest, EachTabShowsItsOwnRowsAndWidthsAndStartsANewRowInItsRangeThroughItsForm) {
  seed({{"A", "Mango", 0, 0}, {"B", "Appel", 0, 0}, {"C", "Mango", 0, 0}});
  auto run = list();
  Screen s = run.screen();
  EXPECT_EQ(s.rows("?Browse"), (Rows{{"A", "Mango"}, {"C", "Mango"}}));
  EXPECT_EQ(widths(s), (std::vector<int>{28, 100}));
  s.press("?Toevoegen");
  EXPECT_EQ(calls_.taken(), std::vector<std::string>{"form 1 |Mango"});

  s.choose_tab("?CurrentTab", "Naam");
  EXPECT_EQ(s.rows("?Browse"), (Rows{{"B", "Appel"}}));
  EXPECT_EQ(widths(s), (std::vector<int>{0, 120}));
  s.press("?Toevoegen");
  s.select_row("?Browse", 0);
  s.press("?Wijzigen");
  EXPECT_EQ(calls_.taken(), (std::vector<std::string>{"other 1 B|", "other 2 B|"}));

  // Back on the first tab: its rows, and the widths the columns were declared with.
  s.choose_tab("?CurrentTab", "Algemeen");
  EXPECT_EQ(s.rows("?Browse"), (Rows{{"A", "Mango"}, {"C", "Mango"}}));
  EXPECT_EQ(widths(s), (std::vector<int>{28, 100}));
  s.close();
  run.result();
}

TEST_F(KitListTabsTest, ADoubleClickPressesTheRowsOwnButtonOfAListWithoutForm) {
  seed({{"A", "Mango", 0, 0}, {"B", "Appel", 0, 0}});
  auto run = driver_->start("BrowseCode", [this] {
    Tables t;
    ListDecl d = code_list(t);
    d.expired = nullptr;
    d.form = nullptr;
    d.actions = {{.name = "?Open", .text = "Wijzigen", .action = [this, &t] { calls_.add("open " + t.TST.CODE.str()); },
                  .needs_rows = true, .loads_row = true, .on_row_open = true}};
    return run_list(d, recording_call(Request::None, settings_.get(), calls_));
  });
  Screen s = run.screen();
  EXPECT_TRUE(s.hidden("?Wijzigen"));
  s.open_row("?Browse", 1);
  s.select_row("?Browse", 0);
  s.press("?Open");
  EXPECT_EQ(calls_.taken(), (std::vector<std::string>{"open B", "open A"}));
  s.close();
  run.result();
}

}  // namespace
}  // namespace rt::ui::kit_testing
