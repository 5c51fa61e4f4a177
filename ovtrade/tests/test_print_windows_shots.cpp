// The order form's four print windows as the Qt front end draws them, on Qt's offscreen
// platform: the quote and the confirmation to a printer and by mail, the pick list and the
// article label. The screenshots are kept beside the test program.
#include <gtest/gtest.h>

#include <functional>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovcodes/tests/screens_support.h"
#include "ovtrade/orders/print_windows.h"
#include "ovtrade/tests/order_form_world.h"

namespace ovtrade::testing {
namespace {

using PrintWindowShots = OrderWorld<ovcodes::testing::ScreensOn<TradeTest>>;

// Each row of the table is one run: the order and its customer are fetched, the window opens, is
// optionally switched to mail, photographed and cancelled. A new window needs a row here and a
// file name of its own, or its picture replaces another's.
TEST_F(PrintWindowShots, TheQuoteConfirmationPickListAndLabelWindows) {
  for (const auto& [number, kind, text] : {std::tuple{3, "O", "Offerte standaard"}, std::tuple{4, "B", "Bevestiging"},
                                           std::tuple{10, "E", "Etiket 89 x 36 mm"}})
    insert(Access::LAYOUT, [&] {
      LAY.NUMMER = number;
      LAY.SOORT = kind;
      LAY.OMSCHRIJVING = text;
    });
  // The two settings hold layout numbers as text and point at the "O" and "B" layouts inserted
  // above, so 3 and 4 have to change in both places together.
  Ovlogic::PUTBASISVAR(1, "LayoutOfferte", "3");
  Ovlogic::PUTBASISVAR(1, "LayoutBevestiging", "4");
  store_order({.number = 1, .status = 4, .reference = "Bestelling 1184"});
  const struct {
    const char* procedure;
    std::function<int()> run;
    const char* output;  // empty: as it opens
    const char* file;
  } windows[] = {
      {"PresetOfferte", [] { return static_cast<int>(PresetOfferte()); }, "", "ovtrade_offerte_afdrukken.png"},
      {"PresetOfferte", [] { return static_cast<int>(PresetOfferte()); }, "E-mail", "ovtrade_offerte_email.png"},
      {"PresetBevestiging", [] { return static_cast<int>(PresetBevestiging(dec("412.80"))); }, "",
       "ovtrade_bevestiging_afdrukken.png"},
      {"PresetBevestiging", [] { return static_cast<int>(PresetBevestiging(dec("412.80"))); }, "E-mail",
       "ovtrade_bevestiging_email.png"},
      {"PresetPaklijst", [] { return static_cast<int>(PresetPaklijst()); }, "", "ovtrade_paklijst_afdrukken.png"},
      {"PresetArtikelEtiket", [] {
         // This lambda answers a fixed 0, so for the label window the result check at the end
         // shows only that the run finished.
         PresetArtikelEtiket("KAS-27N");
         return 0;
       }, "", "ovtrade_artikeletiket_afdrukken.png"},
  };
  for (const auto& w : windows) {
    SCOPED_TRACE(w.file);
    auto run = driver_->start(w.procedure, [&w] {
      // The quote, confirmation and pick list procedures are given no order number, so order 1 and
      // its customer are put in the VKO and REL buffers first, within the same run.
      Relate::VERKOOPORDER->open();
      Relate::RELATIE->open();
      VKO.clear();
      VKO.NUMMER = 1;
      Access::VERKOOPORDER->fetch(VKO.NummerKey);
      REL.clear();
      REL.NUMMER = klant;
      Access::RELATIE->fetch(REL.NummerKey);
      const int answer = w.run();
      Relate::RELATIE->close();
      Relate::VERKOOPORDER->close();
      return answer;
    });
    rt::ui::testing::Screen s = run.screen();
    if (*w.output != '\0') {
      s.choose("?Uitvoer", w.output);
      s.type("?LOC:EMAIL", "inkoop@boerjansen.nl");
    }
    settle();
    EXPECT_TRUE(app_->save_screenshot(s.ref().id(), w.file));
    s.press("?Annuleren");
    // Cancelling has to come back as 0 from the procedures whose answer is passed on.
    EXPECT_EQ(run.result(), 0);
  }
}

}  // namespace
}  // namespace ovtrade::testing
