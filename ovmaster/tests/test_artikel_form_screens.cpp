// The article form as the Qt front end draws it, offscreen: each of its tabs for a stock
// article that is on the web shop, on a 1024 by 768 screen, where it must fit the frame's
// width, and on a large one. The pictures are kept beside the test program.
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <string>

#include "ovcodes/tests/screens_support.h"
#include "ovmaster/tests/artikel_form_fixture.h"
#include "runtime/qt/desktop.h"

namespace ovmaster::testing {
namespace {

using rt::ui::Request;
using rt::ui::testing::Screen;

class ArtikelFormScreens : public ovcodes::testing::ScreensOn<ArtikelFormTest> {
protected:
  void shot(const Screen& s, const std::string& name) {
    ASSERT_TRUE(app_->settle());
    EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovmaster_artikel_form_" + name + ".png")) << name;
  }
  QMdiSubWindow* view() {
    for (QMdiSubWindow* w : app_->desktop().area()->subWindowList())
      if (w->windowTitle() == "Artikel wijzigen" && w->isVisible()) return w;
    return nullptr;
  }

  void seed_article() {
    seed_codes();
    add_article("KM-27-50", [] {
      ART.OMSCHRIJVING = "Kalkammonsalpeter 27% N, zak 50 kg";
      ART.ZOEKCODE = "KAS27";
      ART.EAN.set_real(8712345678906.0);
      ART.MERK = 5;
      ART.EENHEID = "zak";
      ART.EENHEIDVERPAKKING = 40;
      ART.EENHEIDVERPAKKINGBULK = 1000;
      ART.EENHEIDBULK = "plt";
      ART.LEVERANCIER = 700;
      ART.LAND = "NL";
      ART.VOORRAAD = 1;
      ART.PRIJSLIJST = 1;
      ART.WEB = 1;
      ART.MINIMUMVOORRAAD = 20;
      ART.MAXIMUMVOORRAAD = 200;
      ART.MAGAZIJNPRIJS = *rt::Decimal::parse("14.35");
      ART.GEWICHT = 50;
      ART.VOLUME = *rt::Decimal::parse("0.0450");
      ART.STIKSTOF = 270;
      ART.FOSFAAT = *rt::Decimal::parse("0.5");
      ART.DROGESTOF = 98;
      ART.PRODUCTVORM = 4;
      ART.DIERVOEDERSOORT = 8;
      ART.OMSCHRIJVINGUITGEBREID = "Korrelmeststof met snelwerkende en langzaam werkende stikstof.";
      ART.PRODUCTINFORMATIE = "Geschikt voor grasland en akkerbouw.";
      ART.MEMO = "Alleen op pallet leveren.";
    });
  }

  // Every tab at the main window's size `width` by `height`; `fits`: no tab may need a
  // horizontal scroll bar in the frame's area.
  void every_tab(int width, int height, const std::string& suffix, bool fits) {
    app_->desktop().main_window()->resize(width, height);
    settle();
    auto run = form(Request::Change, "KM-27-50");
    Screen s = run.screen();
    settle();
    QMdiSubWindow* w = view();
    ASSERT_NE(w, nullptr);
    auto* scroll = w->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    const auto check = [&](const std::string& name) {
      shot(s, name + suffix);
      EXPECT_TRUE(app_->desktop().area()->viewport()->rect().contains(w->geometry())) << name;
      if (fits) {
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << name;
      }
    };
    check("algemeen");
    for (const auto& [tab, name] :
         {std::pair{"Memo", "memo"}, std::pair{"Prijzen", "prijzen"}, std::pair{"&Voorraad", "voorraad"},
          std::pair{"Talen", "talen"}, std::pair{"Af&beeldingen", "afbeeldingen"},
          std::pair{"Web / Kwarnotel", "web"}, std::pair{"M&ineralen / voer", "mineralen"}}) {
      s.choose_tab("?CurrentTab", tab);
      check(name);
    }
    cancel(run);
  }
};

TEST_F(ArtikelFormScreens, EveryTabFitsA1024PixelScreen) {
  seed_article();
  every_tab(1024, 768, "", true);
}

TEST_F(ArtikelFormScreens, EveryTabOnALargeScreen) {
  seed_article();
  every_tab(1600, 1000, "_groot", true);
}

}  // namespace
}  // namespace ovmaster::testing
