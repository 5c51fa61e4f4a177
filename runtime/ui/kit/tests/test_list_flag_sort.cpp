// A column sorted by a flag against the direction clicked: the first click lists the flagged
// rows first, each part in code order; the second the others first, in descending code order.
// And the header sort a list opens with where none is kept, and the one a tab takes when chosen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/settings_store.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/tests/kit_fixture.h"

namespace rt::ui::kit_testing {
namespace {

using fixture::CodeTableTest;
using testing::Screen;
using Codes = std::vector<std::string>;

class KitListFlagSortTest : public CodeTableTest {};

TEST_F(KitListFlagSortTest, TheFlaggedRowsComeFirstOnTheFirstClick) {
  seed({{"A", "Mango", 0, 0}, {"B", "Appel", 0, 1}, {"C", "Peer", 0, 0}, {"D", "Kiwi", 0, 1}});
  auto run = driver_->start("BrowseCode", [this] {
    Tables t;
    ListDecl d = code_list(t);
    d.columns.push_back({.header = "Vervallen", .field = &t.TST.VERVALLEN, .width = 20,
                         .sort_by = {&t.TST.VERVALLEN, &t.TST.CODE}, .sort_reversed = {&t.TST.VERVALLEN}});
    Calls calls;
    return run_list(d, recording_call(Request::None, settings_.get(), calls));
  });
  Screen s = run.screen();
  s.check("?ToonVervallen", true);
  auto codes = [&s] {
    Codes out;
    for (const auto& row : s.rows("?Browse")) out.push_back(row.at(1));
    return out;
  };
  EXPECT_EQ(codes(), (Codes{"A", "B", "C", "D"}));
  s.header_click("?Browse", 3);
  EXPECT_EQ(codes(), (Codes{"B", "D", "A", "C"}));
  s.header_click("?Browse", 3);
  EXPECT_EQ(codes(), (Codes{"C", "A", "D", "B"}));
  s.close();
  run.result();
}

// A list may open sorted by a column's header where the user kept no sort of his own; the one he
// chooses is kept and wins from then on.
TEST_F(KitListFlagSortTest, AFirstHeaderSortGivesWayToTheKeptOne) {
  seed({{"A", "Mango", 0, 0}, {"B", "Appel", 0, 0}, {"C", "Peer", 0, 0}, {"D", "Kiwi", 0, 0}});
  const auto open = [this] {
    return driver_->start("BrowseCode", [this] {
      Tables t;
      ListDecl d = code_list(t);
      d.first_header_sort = {-2};  // Naam, descending
      Calls calls;
      return run_list(d, recording_call(Request::None, settings_.get(), calls));
    });
  };
  const auto codes = [](const Screen& s) {
    Codes out;
    for (const auto& row : s.rows("?Browse")) out.push_back(row.at(1));
    return out;
  };
  {
    auto run = open();
    Screen s = run.screen();
    EXPECT_EQ(codes(s), (Codes{"C", "A", "D", "B"}));
    s.header_click("?Browse", 2);
    EXPECT_EQ(codes(s), (Codes{"B", "D", "A", "C"}));
    s.close();
    run.result();
  }
  auto run = open();
  Screen s = run.screen();
  EXPECT_EQ(codes(s), (Codes{"B", "D", "A", "C"}));
  s.close();
  run.result();
}

// A tab may come in a header sort of its own each time it is chosen; the other tab keeps its
// key's order, and a click on a header still sorts as the user asks.
TEST_F(KitListFlagSortTest, ATabTakesItsOwnHeaderSortWhenChosen) {
  seed({{"A", "Mango", 0, 0}, {"B", "Appel", 0, 0}, {"C", "Peer", 0, 0}, {"D", "Kiwi", 0, 0}});
  auto run = driver_->start("BrowseCode", [this] {
    Tables t;
    ListDecl d = code_list(t);
    d.orders[1].header_sort = {-2};  // Naam, descending
    Calls calls;
    return run_list(d, recording_call(Request::None, settings_.get(), calls));
  });
  Screen s = run.screen();
  const auto codes = [&s] {
    Codes out;
    for (const auto& row : s.rows("?Browse")) out.push_back(row.at(1));
    return out;
  };
  const struct {
    const char* tab;
    Codes codes;
  } steps[] = {{"Naam", {"C", "A", "D", "B"}}, {"Algemeen", {"A", "B", "C", "D"}}, {"Naam", {"C", "A", "D", "B"}}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.tab);
    s.choose_tab("?CurrentTab", step.tab);
    EXPECT_EQ(codes(), step.codes);
  }
  s.header_click("?Browse", 2);
  EXPECT_EQ(codes(), (Codes{"B", "D", "A", "C"}));
  s.close();
  run.result();
}

}  // namespace
}  // namespace rt::ui::kit_testing
