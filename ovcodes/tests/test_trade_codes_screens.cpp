// The region form on its targets tab, the target form and the payment condition form as the Qt
// front end draws them, on Qt's offscreen platform. The screenshots are kept beside the test
// program, for a person to look at.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/trade_codes_fixture.h"
#include "ovcodes/tests/screens_support.h"
#include "ovcodes/trade/betalingsconditie.h"
#include "ovcodes/trade/rayon.h"

namespace ovcodes::testing {
namespace {

using rt::ui::testing::Screen;

class TradeCodesScreens : public ScreensOn<TradeCodesTest> {
protected:
  void SetUp() override {
    ScreensOn::SetUp();
    GLO::ADMINMUNT = "€";
    GLO::BOEKJAAR = 2025;  // the fiscal years the target's year may take: 2025 and the next
  }
};

TEST_F(TradeCodesScreens, TheRegionWithItsTargetsTheTargetAndAPaymentCondition) {
  insert(Access::RAYON, [] {
    RAY.CODE = "N1";
    RAY.NAAM = "Noord - Jan de Vries";
    RAY.PROVISIE = *rt::Decimal::parse("2.5");
  });
  for (int year : {2023, 2024, 2025})
    insert(Access::VERKOOPDOEL, [year] {
      VKD.RAYON = "N1";
      VKD.BOEKJAAR = year;
      for (int m = 1; m <= 12; ++m) {
        VKD.OMZET[m] = 10000 + 500 * (year - 2023) + 250 * m;
        VKD.MARGE[m] = VKD.OMZET[m] / 5;
      }
    });
  auto region = run("UpdateRayon", UpdateRayon, 2, [] {
    Relate::RAYON->open();
    RAY.CODE = "N1";
    Access::RAYON->fetch(RAY.CodeKey);
  });
  Screen f = region.screen();
  f.choose_tab("?CurrentTab", "Verkoopdoelen");
  f.select_row("?Verkoopdoelen", 0);
  shot(f, "rayon_form_targets");

  f.press("?VerkoopdoelenWijzigen");
  Screen t = region.screen();
  t.check("?VKD:MARGEAUTOCALC", true);
  t.type("?VKD:MARGEPROCENT", "22,5");
  t.focus("?LOC:OMZETPRESET");
  shot(t, "verkoopdoel_form");
  t.press("?Annuleren");
  if (Screen ask = region.screen(); ask.kind() == rt::ui::WindowKind::Message) ask.answer(rt::MessageAnswer::Yes);
  f.press("?Annuleren");
  region.result();

  auto condition = run("UpdateBetalingsConditie", UpdateBetalingsConditie, 1);
  Screen c = condition.screen();
  c.type("?BTC:OMSCHRIJVING", "30 dagen, 2% bij betaling binnen 8 dagen");
  c.type("?BTC:TERMIJN", "30");
  c.choose("?BTC:BETAALWIJZE", "Rekening");
  c.type("?BTC:KORTING", "2");
  c.type("?BTC:KORTINGTERMIJN", "8");
  shot(c, "betalingsconditie_form");
  c.press("?Annuleren");
  if (Screen ask = condition.screen(); ask.kind() == rt::ui::WindowKind::Message) ask.answer(rt::MessageAnswer::Yes);
  condition.result();
}

}  // namespace
}  // namespace ovcodes::testing
