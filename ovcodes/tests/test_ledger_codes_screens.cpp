// The chart of accounts' list and form and a heading's links window as the Qt front end draws
// them, on Qt's offscreen platform. The screenshots are kept beside the test program, for a
// person to look at.
#include <gtest/gtest.h>

#include <memory>

#include "ovcodes/finance/rubriek.h"
#include "ovcodes/finance/schema.h"
#include "ovcodes/tests/ledger_codes_fixture.h"
#include "ovcodes/tests/screens_support.h"
#include "ovlogic/settings.h"

namespace ovcodes::testing {
namespace {

using rt::ui::testing::Screen;

class LedgerCodesScreens : public ScreensOn<LedgerYearTest> {};

TEST_F(LedgerCodesScreens, TheChartOfAccountsItsFormAndAHeadingsLinks) {
  currency("EUR");
  currency("USD");
  heading(10, "Liquide middelen");
  heading(80, "Netto-omzet");
  heading(40, "Bedrijfskosten");
  accounts({{1000, "Kas", "B", 10},
            {1100, "Bank", "B", 10},
            {1110, "Bank USD", "B", 10, 0, "USD"},
            {1200, "Spaarrekening", "B", 10, 1},
            {4000, "Huur bedrijfspand", "V", 40},
            {4100, "Energie", "V", 40},
            {8000, "Omzet hoog tarief", "W", 80},
            {8100, "Omzet laag tarief", "W", 80},
            {8200, "Omzet export", "W", 80}});
  line(1000, "1250.00", 0);
  line(1100, "18730.45");
  line(1110, "-2400.00");
  line(1200, "500.00");

  auto run = driver_->start("BrowseSchema", [] {
    GLOBALREQUEST = 0;
    BrowseSchema();
    return 0;
  });
  Screen list = run.screen();
  list.check("?ToonVervallen", true);
  list.select_row("?Browse", 2);
  shot(list, "schema_browse");
  list.press("?Wijzigen");
  Screen form = run.screen();
  EXPECT_EQ(form.caption(), "Grootboekrekening wijzigen");
  shot(form, "schema_form");
  form.press("?Annuleren");
  list.close();
  run.result();

  auto links = driver_->start("BrowseRubriekSchema", [] {
    RUB.NUMMER = 10;
    RUB.NAAM = "Liquide middelen";
    BrowseRubriekSchema(10);
    return 0;
  });
  Screen l = links.screen();
  l.check("?ToonVervallen", true);
  shot(l, "rubriek_koppelingen");
  l.close();
  links.result();
}

}  // namespace
}  // namespace ovcodes::testing
