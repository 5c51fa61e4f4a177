// The shipping-method and warehouse forms as the Qt front end draws them, on Qt's offscreen
// platform; the screenshots are kept beside the test program, for a person to look at.
#include <gtest/gtest.h>

#include <memory>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovcodes/tests/trade_stock_fixture.h"
#include "ovcodes/tests/screens_support.h"
#include "ovcodes/trade/magazijn.h"
#include "ovcodes/trade/verzendwijze.h"
#include "runtime/data/relation_manager.h"

namespace ovcodes::testing {
namespace {

using rt::ui::testing::Screen;

// Draws three windows one after another: the change form of a shipping method, the change form of
// a warehouse and the warehouse list. The records are stored before any window starts, so that
// both forms have a row to fetch. Each window is reached through screen(), pictured with shot and
// dismissed before result() is called, so one run has ended before the next begins. Besides the
// pictures, the captions of the two forms are checked.
class TradeStockScreens : public ScreensOn<CodeTableTest> {};

TEST_F(TradeStockScreens, TheShippingMethodAndTheWarehouseForms) {
  // VAT code 1 and account 8300 are stored first because the shipping method below refers to them
  // by these numbers.
  store_vat(1, "V", "BTW hoog 21%");
  store_account(8300, "W", "Doorberekende verzendkosten");
  insert(Access::VERZENDWIJZE, [] {
    VZW.NUMMER = 2;
    VZW.OMSCHRIJVING = "Pakketdienst";
    // The second argument counts the decimals: 1250 with 2 is 12.50, and 25000 with 2 is 250.00.
    VZW.VERZENDKOSTEN = rt::Decimal::from_scaled(1250, 2);
    VZW.VERZENDKOSTENVERVALLEN = rt::Decimal::from_scaled(25000, 2);
    VZW.BTWCODE = 1;
    VZW.REKENING = 8300;
    VZW.WEB = 1;
    VZW.VERVOERDER = 3;
  });
  store_warehouse(1, "Hoofdmagazijn", 1);

  auto method = driver_->start("UpdateVerzendwijze", [] {
    Relate::VERZENDWIJZE->open();
    VZW.NUMMER = 2;
    Access::VERZENDWIJZE->fetch(VZW.NummerKey);
    // Request 2 opens the form on the record just fetched, to change it, hence "wijzigen" in the
    // caption.
    GLOBALREQUEST = 2;
    UpdateVerzendwijze();
    Relate::VERZENDWIJZE->close();
    return 0;
  });
  Screen f = method.screen();
  EXPECT_EQ(f.caption(), "Verzendwijze wijzigen");
  settle();
  shot(f, "verzendwijze_form");
  f.press("?Annuleren");
  method.result();

  auto warehouse = driver_->start("UpdateMagazijn", [] {
    Relate::MAGAZIJN->open();
    MAG.NUMMER = 1;
    Access::MAGAZIJN->fetch(MAG.NummerKey);
    GLOBALREQUEST = 2;
    UpdateMagazijn();
    Relate::MAGAZIJN->close();
    return 0;
  });
  Screen m = warehouse.screen();
  EXPECT_EQ(m.caption(), "Magazijn wijzigen");
  settle();
  shot(m, "magazijn_form");
  m.press("?Annuleren");
  warehouse.result();

  auto list = start("BrowseMagazijn", BrowseMagazijn, 0);
  Screen l = list.screen();
  settle();
  shot(l, "magazijn_browse");
  l.close();
  list.result();
}

}  // namespace
}  // namespace ovcodes::testing
