// The countries' windows as the Qt front end draws them, on Qt's offscreen platform: the list
// sorted by a header and striped, and the form that changes a country. The screenshots are
// kept beside the test program, for a person to look at.
#include <gtest/gtest.h>

#include <memory>

#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovcodes/tests/screens_support.h"
#include "ovcodes/trade/land.h"

namespace ovcodes::testing {
namespace {

using rt::ui::testing::Screen;
using Rows = std::vector<std::vector<std::string>>;

class LandScreens : public ScreensOn<CodeTableTest> {};

TEST_F(LandScreens, TheSortedListAndTheChangeForm) {
  seed({{"NL", "Nederland", 1, 6},
        {"BE", "Belgie", 1, 17},
        {"DE", "Duitsland", 1, 43},
        {"CH", "Zwitserland", 0, 39},
        {"GB", "Verenigd Koninkrijk", 0, 6},
        {"FR", "Frankrijk", 1, 1}});
  auto run = start("BrowseLand", BrowseLand, 0);
  Screen list = run.screen();
  list.header_click("?Browse", 1);  // by name
  list.select_row("?Browse", 2);
  EXPECT_EQ(list.rows("?Browse")[2], (std::vector<std::string>{"FR", "Frankrijk"}));
  EXPECT_NE(list.list("?Browse").columns[1].sort, 0);
  settle();
  shot(list, "land_browse");

  list.press("?Wijzigen");
  Screen form = run.screen();
  EXPECT_EQ(form.caption(), "Land wijzigen");
  EXPECT_EQ(form.value("?LND:CODE"), "FR");
  settle();
  shot(form, "land_form");
  form.press("?Annuleren");
  settle();

  list.close();
  run.result();
  EXPECT_EQ(stored().size(), 6u);
}

}  // namespace
}  // namespace ovcodes::testing
