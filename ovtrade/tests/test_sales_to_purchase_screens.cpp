// From a sales order to a purchase order through the headless driver, as the order form opens
// the two windows: the single line with its packing question, its direct delivery and the
// purchase order stored with its line; the whole order for the preferred supplier, whose
// language the box names, stored as a price request for a quote. The Qt front end draws both
// windows for screenshots kept beside the test program.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovcodes/tests/screens_support.h"
#include "ovtrade/orders/sales_to_purchase_windows.h"
#include "ovtrade/tests/order_form_world.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"

namespace ovtrade::testing {
namespace {

using rt::ui::testing::Screen;

inline constexpr std::int32_t leverancier = 500;

// A control's value without the blanks a number picture puts around it.
std::string shown(const std::string& value) {
  const std::size_t first = value.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : std::string(rt::rtrim(std::string_view(value).substr(first)));
}

class PurchaseScreens : public OrderWorld<ovcodes::testing::ScreensOn<TradeTest>> {
protected:
  void SetUp() override {
    OrderWorld::SetUp();
    if (IsSkipped()) return;
    insert(Access::RELATIE, [] {
      REL.NUMMER = leverancier;
      REL.SOORT = "C";
      REL.NAAM = "Meststoffen Handel GmbH";
      REL.TAAL = "DE";
      REL.VALUTA = "EUR";
      REL.BETALINGSCONDITIE = 1;
      REL.VERZENDWIJZE = 1;
    });
    insert(Access::AFLEVERADRES, [] {
      AFL.RELATIE = klant;
      AFL.NUMMER = 1;
      AFL.NAAM = "Boer Jansen, schuur";
      AFL.ADRES = "Polderweg";
      AFL.HUISNUMMER = 3;
      AFL.POSTCODE = "8251 PA";
      AFL.PLAATS = "Dronten";
    });
    insert(Access::ARTIKEL, [] {
      ART.CODE = "KAS-27N";
      ART.OMSCHRIJVING = "Kalkammonsalpeter 27% N, big bag";
      ART.EENHEID = "zak";
      ART.VOORRAAD = 1;
      ART.LEVERANCIER = leverancier;
    });
    insert(Access::PRIJSINKOOP, [] {
      PRI.RELATIE = leverancier;
      PRI.ARTIKEL = "KAS-27N";
      PRI.VALUTA = "EUR";
      PRI.PRIJS = dec("240");
      PRI.BESTELVERPAKKING = 6;
    });
    for (const std::uint8_t status : {std::uint8_t{4}, std::uint8_t{0}})
      insert(Access::VERKOOPORDER, [status] {
        VKO.NUMMER = status == 0 ? 2 : 1;
        VKO.RELATIE = klant;
        VKO.AFLEVERADRES = 1;
        VKO.VALUTA = "EUR";
        VKO.BETALINGSCONDITIE = 1;
        VKO.VERZENDWIJZE = 1;
        VKO.STATUS = status;
        VKO.DATUM = rt::make_date(2026, 3, 9);
        VKO.LEVERDATUM = rt::make_date(2026, 3, 12);
        VKO.REFERENTIE = "Bestelling 1184";
      });
    for (const std::int32_t order : {1, 2}) {
      store_line(order, "1", "KAS-27N", "Kalkammonsalpeter 27% N, big bag", "10", "0", "312.50");
      store_line(order, "2", "", "Levering achter de schuur", "0", "0", "0");
    }
    GLO::BOEKINGSDATUM = rt::make_date(2026, 3, 10);
    GLO::MAGAZIJN = 1;
  }

  // The single line's window as the order form's "Inkoop" opens it: the order and line read.
  rt::ui::testing::Run<int> line_window() {
    return driver_->start("UpdateVerkoopOrder", [] {
      const rt::OpenGuard open({Relate::VERKOOPORDER, Relate::REGEL});
      VKO.clear();
      VKO.NUMMER = 1;
      Access::VERKOOPORDER->fetch(VKO.NummerKey);
      REG.clear();
      REG.VERKOOPORDER = 1;
      REG.VERKOOPORDERREGEL = dec("1");
      Access::REGEL->fetch(REG.OrderKey);
      IKO.clear();
      GLOBALREQUEST = 1;
      UpdateVerkoopRegelNaarInkoopOrder(1, dec("1"));
      return static_cast<int>(GLOBALRESPONSE);
    });
  }

  // The whole order's driver as the order form's "Inkooporder" starts it: number and status as texts.
  rt::ui::testing::Run<int> order_window(const char* order, const char* status) {
    return driver_->start("PRESETVERKOOPNAARINKOOPORDER", [order, status] {
      PRESETVERKOOPNAARINKOOPORDER(order, status);
      return 0;
    });
  }

  // Each stored purchase order as "number|status|supplier|customer" and its lines as
  // "description|ordered|amount".
  std::vector<std::string> purchases() {
    return driver_
        ->start("Lezen",
                [] {
                  std::vector<std::string> out;
                  const rt::OpenGuard open({*Access::INKOOPORDER, *Access::REGEL});
                  IKO.clear();
                  Access::INKOOPORDER->set_from(IKO.IDkey);
                  std::vector<std::int64_t> ids;
                  while (Access::INKOOPORDER->try_next() == rt::data::Status::Ok) {
                    ids.push_back(IKO.ID.value());
                    out.push_back(std::to_string(IKO.NUMMER.value()) + "|" + std::to_string(IKO.STATUS.value()) +
                                  "|" + std::to_string(IKO.RELATIE.value()) + "|" + std::to_string(IKO.AFNEMER.value()));
                  }
                  for (const std::int64_t id : ids) {
                    REG.clear();
                    REG.INKOOPID = id;
                    Access::REGEL->set_from(REG.InkoopKey);
                    while (Access::REGEL->try_next() == rt::data::Status::Ok && REG.INKOOPID.value() == id)
                      out.push_back(std::string(rt::rtrim(REG.OMSCHRIJVING.get_text())) + "|" +
                                    REG.BESTELD.value().normalized().to_string() + "|" +
                                    REG.BEDRAG.value().normalized().to_string());
                  }
                  return out;
                })
        .result();
  }

  // Waits out the progress window of the line copy, which works on its timer: the message box
  // that follows it (the form stays idle until the copy has started).
  static Screen after_progress(rt::ui::testing::Run<int>& run) {
    return next_screen(run, [](const Screen& s) { return s.kind() == rt::ui::WindowKind::Message; });
  }
  static Screen next_screen(rt::ui::testing::Run<int>& run, const std::function<bool(const Screen&)>& wanted) {
    Screen s = run.screen();
    for (int waited = 0; !wanted(s) && waited < 500; ++waited) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      s = run.screen();
    }
    return s;
  }
};

TEST_F(PurchaseScreens, ALineIsOrderedInWholePackingsAndDeliveredDirectly) {
  auto run = line_window();
  // 10 sold, packed by 6: the window asks for 12 before it shows.
  Screen question = run.screen();
  ASSERT_EQ(question.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(question.message().text, "Wilt u het bestelaantal wijzigen in 12");
  question.answer(rt::MessageAnswer::Yes);
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Nieuwe inkooporder aanmaken");
  EXPECT_EQ(s.snapshot()->icon, "Icons\\door_in.ico");
  EXPECT_EQ(s.focus(), "?IKO:LEVERDATUM");
  EXPECT_EQ(shown(s.value("?LOC:AANTAL")), "12,00");
  EXPECT_EQ(s.text("?OPMERKING"), "Letop! Dit artikel wordt verkocht per 6 eenheden");
  EXPECT_FALSE(s.hidden("?OPMERKING"));
  EXPECT_TRUE(s.enabled("?IKO:DIRECTELEVERING"));
  EXPECT_TRUE(s.hidden("?ADRESLABEL"));
  s.check("?IKO:DIRECTELEVERING", true);
  EXPECT_FALSE(s.hidden("?ADRESLABEL"));
  EXPECT_NE(s.text("?ADRESLABEL").find("Polderweg 3"), std::string::npos) << s.text("?ADRESLABEL");
  EXPECT_EQ(s.value("?IKO:REFERENTIE"), "Bestelling 1184");
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_inkoop_orderregel.png"));
  s.press("?OK");
  // No placing window here: the purchase order is told made.
  Screen told = run.screen();
  ASSERT_EQ(told.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(told.message().title, "Geslaagd");
  EXPECT_EQ(told.message().text, "De inkooporder is aangemaakt onder nummer 1-00.");
  told.answer(rt::MessageAnswer::Ok);
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(purchases(), (std::vector<std::string>{"1|2|500|100", "Kalkammonsalpeter 27% N, big bag|12|2880"}));
}

TEST_F(PurchaseScreens, AQuoteBecomesAPriceRequestInTheSuppliersLanguage) {
  Ovlogic::PUTBASISVAR(1, "VoorkeurLeverancier", std::to_string(leverancier));
  Ovlogic::PUTBASISVAR(1, "EersteInkooporder", "2000");
  insert(Access::TAALARTIKEL, [] {
    TLA.ARTIKEL = "KAS-27N";
    TLA.TAAL = "DE";
    TLA.OMSCHRIJVING = "Kalkammonsalpeter 27% N, Big Bag (DE)";
  });
  auto run = order_window("2", "0");
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Verkooporder kopiëren naar inkooporder");
  EXPECT_EQ(s.snapshot()->icon, "Icons\\copy.ico");
  EXPECT_EQ(s.value("?LOC:STATUS"), "P");
  EXPECT_FALSE(s.enabled("?LOC:STATUS"));
  EXPECT_EQ(shown(s.value("?IKO:NUMMER")), "2000");
  EXPECT_FALSE(s.hidden("?LOC:AFWIJKENDETAAL"));
  EXPECT_EQ(s.text("?LOC:AFWIJKENDETAAL"), "Taal DE gebruiken");
  s.check("?LOC:AFWIJKENDETAAL", true);
  s.check("?LOC:NULREGELS", true);
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_inkoop_verkooporder.png"));
  s.press("?OK");
  Screen told = after_progress(run);
  ASSERT_EQ(told.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(told.message().text, "De prijsaanvraag is aangemaakt onder nummer 2000-00.");
  told.answer(rt::MessageAnswer::Ok);
  run.result();
  EXPECT_EQ(purchases(), (std::vector<std::string>{"2000|0|500|0", "Kalkammonsalpeter 27% N, Big Bag (DE)|12|0",
                                                   "Levering achter de schuur|0|0"}));
}

// The lines go with the header or not at all: a cancelled progress window, and a supplier of none
// of the articles, store nothing and leave the window open on the user's choices.
TEST_F(PurchaseScreens, ACancelledCopyOrNoLineForTheSupplierStoresNothing) {
  insert(Access::RELATIE, [] {
    REL.NUMMER = 501;
    REL.SOORT = "C";
    REL.NAAM = "Andere leverancier";
  });
  auto run = order_window("1", "4");
  Screen s = run.screen();
  EXPECT_EQ(s.value("?LOC:STATUS"), "I");
  EXPECT_TRUE(s.enabled("?LOC:STATUS"));
  s.type("?IKO:RELATIE", std::to_string(leverancier));
  s.press("?OK");
  Screen progress = next_screen(run, [](const Screen& p) { return p.caption() == "Orderregels aanmaken"; });
  ASSERT_EQ(progress.caption(), "Orderregels aanmaken");
  progress.press("?Progress:Cancel");
  s = run.screen();
  EXPECT_EQ(s.caption(), "Verkooporder kopiëren naar inkooporder");
  EXPECT_EQ(shown(s.value("?IKO:RELATIE")), std::to_string(leverancier));
  EXPECT_TRUE(purchases().empty());

  s.type("?IKO:RELATIE", "501");
  s.press("?OK");
  Screen told = after_progress(run);
  ASSERT_EQ(told.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(told.message().title, "Inkooporder geannuleerd");
  EXPECT_EQ(told.message().text, "Er zijn geen bestelregels voor de geselecteerde leverancier gevonden.");
  told.answer(rt::MessageAnswer::Ok);
  EXPECT_EQ(run.screen().caption(), "Verkooporder kopiëren naar inkooporder");
  cancel(run);
  EXPECT_TRUE(purchases().empty());
}

}  // namespace
}  // namespace ovtrade::testing
