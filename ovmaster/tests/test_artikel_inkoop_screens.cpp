// The purchase price form and the duplication window as the Qt front end draws them, on Qt's
// offscreen platform. The screenshots are kept beside the test program.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/screens_support.h"
#include "ovlogic/windows.h"
#include "ovmaster/articles/artikel_dupliceren.h"
#include "ovmaster/articles/artikel_prijsinkoop.h"
#include "ovmaster/tests/ovmaster_fixture.h"
#include "runtime/qt/desktop.h"

namespace ovmaster::testing {
namespace {

// Each test fills a small database, runs one form procedure through the driver, types into the
// screen it gets back, saves a picture and cancels. seed() must come first, as the procedures
// fetch the article that it stores. The callback given to start() opens the tables, sets the
// request, calls the form and closes the tables once the form returns; the test meanwhile works on
// the Screen taken from the run. The first test also compares the window's height before and after
// the break rows appear.
class ArtikelInkoopScreens : public ovcodes::testing::ScreensOn<RelationTest> {
protected:
  void seed() {
    GLO::ADMINVALUTA = "EUR";
    insert(Access::VALUTA, [] {
      VAL.CODE = "EUR";
      VAL.NAAM = "Euro";
      VAL.KOERS = rt::Decimal(1);
    });
    insert(Access::LAND, [] {
      LND.CODE = "NL";
      LND.NAAM = "Nederland";
    });
    // Groups and country go in before the rows that name them: relation 20045 belongs to group 2
    // and country NL, the article to group 7 and supplier 20045.
    for (auto [nummer, soort, naam] : {std::tuple{2, "C", "Crediteuren"}, std::tuple{7, "A", "Kunstmest"}})
      insert(Access::GROEP, [&] {
        GRP.NUMMER = nummer;
        GRP.SOORT = soort;
        GRP.NAAM = naam;
      });
    insert(Access::RELATIE, [] {
      REL.NUMMER = 20045;
      REL.SOORT = "C";
      REL.NAAM = "Agrarische Groothandel Zuidwest";
      REL.KORTING = rt::Decimal(5);
      REL.LEVERTIJD = 3;
      REL.GROEP = 2;
      REL.LAND = "NL";
    });
    insert(Access::ARTIKEL, [] {
      ART.CODE = "KAS27-25";
      ART.ZOEKCODE = "KAS";
      ART.OMSCHRIJVING = "Kalkammonsalpeter 27% zak 25 kg";
      ART.GROEP = 7;
      ART.LEVERANCIER = 20045;
      ART.VOORRAAD = 1;
      ART.MAGAZIJNPRIJS = *rt::Decimal::parse("11.40");
      ART.WEB = 1;
      ART.SAMENGESTELDPRODUCT = 1;
    });
  }

  // Opens ARTIKEL and leaves it open with the record in the ART buffer, so the caller has to close
  // it. The code is set first because the fetch looks the record up by it.
  static void fetch_article() {
    Relate::ARTIKEL->open();
    ART.CODE = "KAS27-25";
    Access::ARTIKEL->fetch(ART.CodeKey);
  }
};

TEST_F(ArtikelInkoopScreens, ThePurchasePriceFormWithDiscountBreaks) {
  seed();
  auto run = driver_->start("UpdateArtikelPrijsInkoop", [] {
    fetch_article();
    Relate::PRIJSINKOOP->open();
    // The buffer may still hold an earlier row, so it is emptied before the article code is filled
    // in. Code and request both have to be set before the procedure is called.
    PRI.clear();
    PRI.ARTIKEL = "KAS27-25";
    ovlogic::set_request(rt::ui::Request::Insert);
    UpdateArtikelPrijsInkoop();
    Relate::PRIJSINKOOP->close();
    Relate::ARTIKEL->close();
  });
  rt::ui::testing::Screen w = run.screen();
  w.type("?PRI:PRIJS", "12,60");
  w.type("?PRI:BESTELCODE", "ZW-KAS25");
  w.type("?PRI:BESTELOMSCHRIJVING", "KAS 27% 25 kg");
  w.type("?PRI:BESTELEENHEID", "zak");
  w.type("?PRI:BESTELAANTAL", "40");
  settle();
  EXPECT_TRUE(app_->save_screenshot(w.ref().id(), "ovmaster_artikel_prijsinkoop.png"));
  QMdiSubWindow* view = nullptr;
  for (QMdiSubWindow* v : app_->desktop().area()->subWindowList())
    if (v->windowTitle() == "Inkoopprijs toevoegen") view = v;
  ASSERT_NE(view, nullptr);
  // Taken while no breaks are chosen, as the measure for the growth checked below.
  const int without = view->height();
  w.choose("?PRI:STAFFELS", "Kortingen");
  w.type("?PRI:STAFFEL2", "50");
  w.type("?PRI:KORTING2", "3");
  w.type("?PRI:STAFFEL3", "200");
  w.type("?PRI:KORTING3", "6");
  settle();
  // The break rows make the window grow; nothing scrolls.
  EXPECT_GT(view->height(), without);
  const auto scrolls = view->findChildren<QScrollArea*>();
  ASSERT_FALSE(scrolls.isEmpty());
  for (QScrollArea* scroll : scrolls) {
    // A maximum of 0 means the contents fit the area; the scroll range rises above 0 as soon as
    // they are larger.
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << scroll->objectName().toStdString();
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << scroll->objectName().toStdString();
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << view->height() << " " << scroll->height() << " " << scroll->widget()->height();
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
  }
  EXPECT_TRUE(app_->save_screenshot(w.ref().id(), "ovmaster_artikel_prijsinkoop_staffels.png"));
  w.press("?Annuleren");
  // Cancelling may bring up a question first. The run is asked for a screen again only if it has
  // not ended, and a message is answered so that the procedure can finish.
  if (!run.ended() && run.screen().kind() == rt::ui::WindowKind::Message) run.screen().answer(rt::MessageAnswer::Yes);
  run.result();
}

TEST_F(ArtikelInkoopScreens, TheDuplicationWindow) {
  seed();
  auto run = driver_->start("UpdateArtikelDupliceren", [] {
    // KAS27-25 has to be in the buffer when the window opens, as the article to copy; the code
    // typed below is that of the copy.
    fetch_article();
    ovlogic::set_request(rt::ui::Request::Insert);
    UpdateArtikelDupliceren();
    Relate::ARTIKEL->close();
  });
  rt::ui::testing::Screen w = run.screen();
  w.type("?ART:CODE", "KAS27-40");
  w.type("?ART:OMSCHRIJVING", "Kalkammonsalpeter 27% zak 40 kg");
  w.check("?LOC:VERKOOPPRIJZEN", true);
  w.type("?LOC:INKOOPPRIJS", "19,80");
  settle();
  EXPECT_TRUE(app_->save_screenshot(w.ref().id(), "ovmaster_artikel_dupliceren.png"));
  w.press("?Annuleren");
  if (!run.ended() && run.screen().kind() == rt::ui::WindowKind::Message) run.screen().answer(rt::MessageAnswer::Yes);
  run.result();
}

}  // namespace
}  // namespace ovmaster::testing
