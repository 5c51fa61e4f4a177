// The article form as the Qt front end draws it, offscreen: each of its tabs for a stock
// article that is on the web shop. The pictures are kept beside the test program.
#include <gtest/gtest.h>

#include <string>

#include "ovcodes/tests/screens_support.h"
#include "ovmaster/tests/artikel_form_fixture.h"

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
};

TEST_F(ArtikelFormScreens, EveryTab) {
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
  auto run = form(Request::Change, "KM-27-50");
  Screen s = run.screen();
  shot(s, "algemeen");
  for (const auto& [tab, name] :
       {std::pair{"Memo", "memo"}, std::pair{"Prijzen", "prijzen"}, std::pair{"&Voorraad", "voorraad"},
        std::pair{"Talen", "talen"}, std::pair{"Af&beeldingen", "afbeeldingen"},
        std::pair{"Web / Kwarnotel", "web"}, std::pair{"M&ineralen / voer", "mineralen"}}) {
    s.choose_tab("?CurrentTab", tab);
    shot(s, name);
  }
  cancel(run);
}

}  // namespace
}  // namespace ovmaster::testing
