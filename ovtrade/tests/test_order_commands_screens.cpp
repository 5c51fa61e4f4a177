// The command buttons of the sales order form as a person meets them, through the headless
// driver: "Pakbon && Factuur" handing the order over with its weight, the request taken back by
// a later change, right 252; a quote turned into an order and opened again; a button that saves
// first keeps the form open on the order as it was; the price refresh for another customer; the
// printed bits; the side windows; the window keys and right 310; a portal order's new address.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/procedures.h"
#include "runtime/data/open_guard.h"
#include "ovtrade/tests/order_form_world.h"

namespace ovtrade::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;

class OrderCommands : public OrderWorld<TradeTest> {
protected:
  void SetUp() override {
    OrderWorld::SetUp();
    // Stand-ins for the windows the buttons call by name.
    ovbase::set_procedure_finder([this](std::string_view name) -> ovbase::NamedProcedure {
      const std::string n(name);
      if (n == "PresetBevestiging")
        return [this](const std::vector<std::string>&) { return rt::ui::Result::of_byte(printed_); };
      if (n == "UpdateVerkoopOrderRegelPrijzen" && reprice_)
        return [this](const std::vector<std::string>&) {
          reprice_();
          return rt::ui::Result();
        };
      if (n != "PresetVerkoopOrder" && n != "PRESETVERKOOPNAARINKOOPORDER" && n != "BrowseVoorraadInfo" &&
          n != "BrowseOpenposten" && n != "PresetArtikelEtiket")
        return {};
      return [this, n](const std::vector<std::string>& a) {
        std::string line = n;
        for (const std::string& s : a) line += " " + s;
        const std::scoped_lock lock(mutex_);
        calls_.push_back(line);
        return rt::ui::Result();
      };
    });
    // 1.26 kg a piece.
    insert(Access::ARTIKEL, [] {
      ART.CODE = "ZAK";
      ART.OMSCHRIJVING = "Zak voer";
      ART.GEWICHT = dec("1.26");
    });
  }
  void TearDown() override {
    ovbase::set_procedure_finder(nullptr);
    OrderWorld::TearDown();
  }

  // The form on order `number`, with GLO:STARTPROCESS already set when `asked` (as "Pakbon &&
  // Factuur" leaves it just before OK): "response|STARTPROCESS|GEWICHT|STARTCHANGE" when it closes.
  rt::ui::testing::Run<std::string> hand_over_form(std::int32_t number, bool asked = false) {
    return driver_->start("UpdateVerkoopOrder", [number, asked] {
      Relate::VERKOOPORDER->open();
      VKO.clear();
      VKO.NUMMER = number;
      Access::VERKOOPORDER->fetch(VKO.NummerKey);
      GLO::STARTPROCESS = asked ? 1 : 0;
      GLO::STARTCHANGE = 0;
      GLO::GEWICHT = rt::Decimal(0);
      GLOBALREQUEST = 2;
      UpdateVerkoopOrder(0);
      Relate::VERKOOPORDER->close();
      return std::to_string(GLOBALRESPONSE) + "|" + std::to_string(GLO::STARTPROCESS) + "|" +
             GLO::GEWICHT.normalized().to_string() + "|" + std::to_string(GLO::STARTCHANGE);
    });
  }

  std::vector<std::string> calls(std::size_t at_least = 0) {
    for (int i = 0; i < 200; ++i) {
      {
        const std::scoped_lock lock(mutex_);
        if (calls_.size() >= at_least) return calls_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::scoped_lock lock(mutex_);
    return calls_;
  }

  // The stored order as "status|reference|delivery address|printed|flag".
  std::string stored(std::int32_t number) {
    return driver_
        ->start("Lezen",
                [number] {
                  const rt::OpenGuard open(*Access::VERKOOPORDER);
                  VKO.clear();
                  VKO.NUMMER = number;
                  if (Access::VERKOOPORDER->try_fetch(VKO.NummerKey) != rt::data::Status::Ok) return std::string("?");
                  return std::to_string(VKO.STATUS.value()) + "|" + strip(std::string(VKO.REFERENTIE.get_text())) +
                         "|" + std::to_string(VKO.AFLEVERADRES.value()) + "|" + std::to_string(VKO.AFGEDRUKT.value()) +
                         "|" + std::to_string(VKO.MARKER.value());
                })
        .result();
  }

  std::mutex mutex_;
  std::vector<std::string> calls_;
  std::uint8_t printed_ = 1;              // the confirmation window's answer
  std::function<void()> reprice_;         // what the price refresh does to the buffers
};

// Ten bags of 1.26 kg: 12.6 kg hands over 13. The order closes saved with the request to process
// it; without right 252 the button is off.
TEST_F(OrderCommands, PakbonEnFactuurHandsTheOrderOverWithItsWeightInWholeKilograms) {
  store_order({.number = 1, .status = 4});
  store_line(1, "1", "ZAK", "Zak voer", "10", "0", "12");
  {
    auto run = hand_over_form(1);
    Screen s = run.screen();
    EXPECT_EQ(s.text("?BUTTON:PAKBON"), "Pakbon && Factuur");
    EXPECT_EQ(s.tooltip("?BUTTON:PAKBON"), "Pakbon afdrukken en order verwerken");
    ASSERT_TRUE(s.enabled("?BUTTON:PAKBON"));
    s.press("?BUTTON:PAKBON");
    EXPECT_EQ(run.result(), "1|1|13|0");
  }
  refuse(252);
  auto run = form(2, 1);
  Screen s = run.screen();
  EXPECT_FALSE(s.enabled("?BUTTON:PAKBON"));
  cancel(run);
}

// The request survives an uninterrupted OK only; a value accepted after it, or "Annuleren",
// takes it back.
TEST_F(OrderCommands, TheRequestToProcessIsTakenBackByAnyLaterChange) {
  store_order({.number = 1, .status = 4});
  store_line(1, "1", "ZAK", "Zak voer", "10", "0", "12");
  for (const int way : {0, 1, 2}) {
    SCOPED_TRACE(way);
    auto run = hand_over_form(1, true);
    Screen s = run.screen();
    if (way == 1) s.type("?VKO:REFERENTIE", "later");
    if (way == 2) {
      s.press("?Annuleren");
      if (!run.ended() && run.screen().kind() == rt::ui::WindowKind::Message) run.screen().answer(MessageAnswer::Yes);
    } else {
      s.press("?OK");
    }
    EXPECT_EQ(run.result(), way == 0 ? "1|1|0|0" : way == 1 ? "1|0|0|0" : "2|0|0|0");
  }
}

// "Offerte omzetten naar order en bewerken", enabled once "Offerte omzetten in order" is ticked:
// the quote is confirmed as an order and left to be opened again for a change.
TEST_F(OrderCommands, AQuoteTurnedIntoAnOrderIsLeftToBeOpenedAgain) {
  store_order({.number = 2, .status = 0});
  store_line(2, "1", "ZAK", "Zak voer", "10", "0", "12");
  auto run = hand_over_form(2);
  Screen s = run.screen();
  EXPECT_FALSE(s.enabled("?BUTTON:NAARORDER"));
  s.check("?LOC:OFFERTENAARORDER", true);
  ASSERT_TRUE(s.enabled("?BUTTON:NAARORDER"));
  s.press("?BUTTON:NAARORDER");
  // No stock for the bag: the line is not put in backorder; the date stays.
  for (const char* question : {"Wilt u orderregel 1 in backorder zetten?", "Wilt u de offerte-/orderdatum op vandaag zetten?"}) {
    Screen q = run.screen();
    ASSERT_EQ(q.kind(), rt::ui::WindowKind::Message);
    EXPECT_EQ(q.message().text, question);
    q.answer(MessageAnswer::No);
  }
  EXPECT_EQ(run.result(), "1|0|0|2");
  EXPECT_EQ(stored(2), "4||0|0|0");
}

// "Inkooporder" writes the header before the sales-to-purchase window starts on its thread: the
// order keeps its status, the typed reference is stored, and the form stays open on it.
TEST_F(OrderCommands, InkooporderSavesTheHeaderAsItStandsAndStaysOpen) {
  store_order({.number = 1, .status = 4});
  store_line(1, "1", "ZAK", "Zak voer", "10", "0", "12");
  auto run = form(2, 1);
  Screen s = run.screen();
  s.type("?VKO:REFERENTIE", "inkoop");
  ASSERT_TRUE(s.enabled("?BUTTON:INKOOPORDER"));
  s.press("?BUTTON:INKOOPORDER");
  EXPECT_EQ(calls(1), std::vector<std::string>{"PRESETVERKOOPNAARINKOOPORDER 1 4"});
  EXPECT_EQ(stored(1), "4|inkoop|0|0|0");
  Screen after = run.screen();
  EXPECT_EQ(after.caption(), "Wijzigen order 1");
  after.press("?OK");
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(stored(1), "4|inkoop|0|0|0");
}

// The side windows start on threads of their own with the customer or the selected line's
// article; the form goes on.
TEST_F(OrderCommands, SideWindowsStartWithTheCustomerOrTheSelectedArticle) {
  store_order({.number = 1, .status = 4});
  store_line(1, "1", "KAS", "Kalk", "1", "0", "12");
  store_line(1, "2", "ZAK", "Zak voer", "10", "0", "12");
  GLO::BOEKINGSDATUM = rt::make_date(2026, 3, 9);
  auto run = form(2, 1);
  Screen s = run.screen();
  EXPECT_FALSE(s.enabled("?BUTTON:GRAFIEK"));  // its window is not there
  s.select_row("?Regels", 1);
  s.press("?BUTTON:VOORRAAD");
  s.press("?BUTTON:OPENPOSTEN");
  std::vector<std::string> started = calls(2);
  std::sort(started.begin(), started.end());
  EXPECT_EQ(started, (std::vector<std::string>{"BrowseOpenposten 100 " + std::to_string(rt::make_date(2026, 3, 9)) + " ",
                                               "BrowseVoorraadInfo ZAK"}));
  EXPECT_EQ(s.caption(), "Wijzigen order 1");
  cancel(run);
  GLO::BOEKINGSDATUM = 0;
}

// "Voorraad" asks for a line from a warehouse, "Etiket" for a line of an article: each follows
// the line selected, and a text line has neither.
TEST_F(OrderCommands, StockAndLabelFollowTheSelectedLine) {
  store_order({.number = 1, .status = 4});
  store_line(1, "1", "ZAK", "Zak voer", "10", "0", "12");
  for (const auto& [number, article] : {std::pair{"2", "ZAK"}, std::pair{"3", ""}})
    insert(Access::REGEL, [&] {
      REG.VERKOOPORDER = 1;
      REG.VERKOOPORDERREGEL = dec(number);
      REG.ARTIKEL = article;
      REG.OMSCHRIJVING = "Zonder magazijn";
      REG.BESTELD = dec("1");
      REG.GELEVERD = dec("1");
    });
  auto run = form(2, 1);
  Screen s = run.screen();
  const struct {
    int row;
    bool stock, label;
  } cases[] = {{0, true, true}, {1, false, true}, {2, false, false}, {0, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    s.select_row("?Regels", c.row);
    EXPECT_EQ(s.enabled("?BUTTON:VOORRAAD"), c.stock);
    EXPECT_EQ(s.enabled("?BUTTON:VERZENDETIKET"), c.label);
  }
  s.press("?BUTTON:VERZENDETIKET");
  EXPECT_EQ(calls(1), std::vector<std::string>{"PresetArtikelEtiket "});
  cancel(run);
}

// The confirmation's answer goes into bit 2 of the printed documents, and its button shows it;
// printed again, the bit stays; a cancelled print changes nothing.
TEST_F(OrderCommands, APrintedConfirmationSetsItsBitOnce) {
  store_order({.number = 1, .status = 4});
  store_line(1, "1", "ZAK", "Zak voer", "10", "0", "12");
  const struct {
    std::uint8_t answer;
    int stored;
  } prints[] = {{0, 0}, {1, 2}, {1, 2}};
  for (const auto& p : prints) {
    printed_ = p.answer;
    auto run = form(2, 1);
    Screen s = run.screen();
    s.press("?BUTTON:BEVESTIGING");
    EXPECT_EQ(s.control("?BUTTON:BEVESTIGING").icon, p.stored != 0 ? "~Icons\\print_check.ico" : "Icons\\printer.ico");
    s.press("?OK");
    EXPECT_EQ(run.result(), 1);
    EXPECT_EQ(stored(1), "4||0|" + std::to_string(p.stored) + "|0");
  }
}

// The flag: a colour picked is shown on the button and saved with the order; "Geen" shows the
// grey flag again.
TEST_F(OrderCommands, TheFlagIsPickedShownAndSaved) {
  store_order({.number = 1, .status = 4});
  for (const int colour : {3, 0}) {
    SCOPED_TRACE(colour);
    auto run = form(2, 1);
    Screen s = run.screen();
    s.press("?BUTTON:MARKER");
    Screen pick = run.screen();
    ASSERT_EQ(pick.caption(), "Kies een kleur");
    pick.select_row("?Kleuren", colour);
    pick.press("?Kiezen");
    Screen after = run.screen();
    EXPECT_EQ(after.control("?BUTTON:MARKER").icon == "~Icons\\flag_grey.ico", colour == 0);
    after.press("?OK");
    EXPECT_EQ(run.result(), 1);
    EXPECT_EQ(stored(1), "4||0|0|" + std::to_string(colour));
  }
}

// The price refresh moved the order to another customer: the header takes over his terms and is
// saved without closing the form, and the button is off again until Ctrl+P.
TEST_F(OrderCommands, APriceRefreshForAnotherCustomerTakesOverHisTermsAndSaves) {
  insert(Access::RELATIE, [] {
    REL.NUMMER = 101;
    REL.SOORT = "D";
    REL.NAAM = "Boer Pietersen";
    REL.VALUTA = "EUR";
    REL.BETALINGSCONDITIE = 2;
    REL.VERZENDWIJZE = 2;
    REL.KORTINGORDERFACTUUR = 5;
  });
  store_order({.number = 1, .status = 4});
  store_line(1, "1", "ZAK", "Zak voer", "10", "0", "12");
  reprice_ = [] { VKO.RELATIE = 101; };
  auto run = form(2, 1);
  Screen s = run.screen();
  EXPECT_FALSE(s.enabled("?BUTTON:PRIJZENACTUALISEREN"));
  s.key(rt::ui::ctrl(rt::ui::letter('P')));
  ASSERT_TRUE(s.enabled("?BUTTON:PRIJZENACTUALISEREN"));
  s.press("?BUTTON:PRIJZENACTUALISEREN");
  EXPECT_EQ(orders(), std::vector<std::string>{"1|4|101|2|2|5"});
  Screen after = run.screen();
  EXPECT_EQ(after.caption(), "Wijzigen order 1");
  EXPECT_FALSE(after.enabled("?BUTTON:PRIJZENACTUALISEREN"));
  cancel(run);
  EXPECT_EQ(orders(), std::vector<std::string>{"1|4|101|2|2|5"});
}

// The lines the refresh priced again show their new amounts at once, and their total.
TEST_F(OrderCommands, TheGridShowsTheLinesThePriceRefreshWrote) {
  store_order({.number = 1, .status = 4});
  store_line(1, "1", "ZAK", "Zak voer", "10", "0", "12");
  reprice_ = [] {
    REG.clear();
    REG.VERKOOPORDER = 1;
    REG.VERKOOPORDERREGEL = dec("1");
    ASSERT_EQ(Access::REGEL->try_fetch(REG.OrderKey), rt::data::Status::Ok);
    REG.PRIJS = dec("13.50");
    REG.BEDRAG = dec("135");
    ASSERT_EQ(Access::REGEL->try_update(), rt::data::Status::Ok);
  };
  auto run = form(2, 1);
  Screen s = run.screen();
  EXPECT_EQ(strip(s.text("?LOC:SUBTOTAAL")), "120,00");
  s.key(rt::ui::ctrl(rt::ui::letter('P')));
  s.press("?BUTTON:PRIJZENACTUALISEREN");
  Screen after = run.screen();
  const rt::ui::ListData grid = after.list("?Regels");
  ASSERT_EQ(grid.rows.size(), 1u);
  bool shown = false;
  for (const rt::ui::ListCell& c : grid.rows[0].cells) shown = shown || strip(c.text) == "135,00";
  EXPECT_TRUE(shown) << "the grid still shows the old amount";
  EXPECT_EQ(strip(after.text("?LOC:SUBTOTAAL")), "135,00");
  cancel(run);
}

TEST_F(OrderCommands, TheWindowKeysAndRight310) {
  store_order({.number = 1, .status = 4});
  store_order({.number = 2, .status = 0});
  store_line(1, "1", "ZAK", "Zak voer", "10", "0", "12");
  store_line(2, "1", "ZAK", "Zak voer", "10", "0", "12");
  using rt::ui::ctrl;
  using rt::ui::letter;
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused);
    if (refused) refuse(310);
    auto run = form(2, 1);
    Screen s = run.screen();
    EXPECT_FALSE(s.hidden("?BUTTON:HISTORIE"));
    EXPECT_TRUE(s.hidden("?BUTTON:HISTORIE:INKOOP"));
    s.key(ctrl(letter('I')));
    EXPECT_EQ(s.hidden("?BUTTON:HISTORIE"), !refused);
    EXPECT_EQ(s.hidden("?BUTTON:HISTORIE:INKOOP"), refused);
    // Ctrl+P unlocks the price refresh only while its window is there; Ctrl+O is for quotes.
    EXPECT_FALSE(s.enabled("?BUTTON:PRIJZENACTUALISEREN"));
    s.key(ctrl(letter('O')));
    EXPECT_TRUE(s.hidden("?BUTTON:SHOPPINGCART"));
    EXPECT_TRUE(s.hidden("?BUTTON:OFFERTE"));
    EXPECT_EQ(s.text("?BUTTON:INKOOPORDER"), "Inkooporder");
    cancel(run);
  }
  auto run = form(2, 2);
  Screen s = run.screen();
  EXPECT_FALSE(s.hidden("?BUTTON:OFFERTE"));
  EXPECT_TRUE(s.hidden("?BUTTON:PAKBON"));
  EXPECT_TRUE(s.hidden("?BUTTON:PAKLIJST"));
  EXPECT_TRUE(s.hidden("?BUTTON:BEVESTIGING"));
  EXPECT_EQ(s.text("?BUTTON:INKOOPORDER"), "Prijsaanvraag");
  EXPECT_EQ(s.tooltip("?BUTTON:INKOOPORDER"), "De artikelen van deze order op een prijsaanvraag plaatsen");
  s.key(ctrl(letter('O')));
  EXPECT_FALSE(s.hidden("?BUTTON:SHOPPINGCART"));
  EXPECT_FALSE(s.enabled("?BUTTON:SHOPPINGCART"));
  cancel(run);
}

// A portal order whose message brings a new Dutch address: accepted, the address is stored with
// its postcode as "1234 ab" and linked to the order, and "Annuleren" can no longer undo it.
TEST_F(OrderCommands, APortalOrdersNewAddressIsStoredAndLinkedAndAnnulerenIsOff) {
  store_order({.number = 1, .status = 3, .online = 1});
  insert(Access::VERKOOPORDEREXTENSIE, [] {
    VKE.VERKOOPORDER = 1;
    VKE.BERICHTINDICATOR[1] = 1;
    VKE.BERICHT = "<Order><NewAddress><NAME>Boer Jansen</NAME><STREET>Dorpsstraat</STREET><NUMBER>12</NUMBER>"
                  "<SUFFIX>a</SUFFIX><POSTALCODE>1234ab</POSTALCODE><CITY>Ede</CITY><COUNTRY>NL</COUNTRY>"
                  "</NewAddress></Order>";
  });
  auto run = form(2, 1);
  Screen s = run.screen();
  ASSERT_TRUE(s.enabled("?LOC:ONLINE:AFLEVERADRES"));
  EXPECT_TRUE(s.enabled("?Annuleren"));
  s.check("?LOC:ONLINE:AFLEVERADRES", true);
  EXPECT_FALSE(s.enabled("?Annuleren"));
  EXPECT_FALSE(s.enabled("?LOC:ONLINE:AFLEVERADRES"));
  s.press("?OK");
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(stored(1), "3||1|0|0");
  const std::string address = driver_
                                  ->start("Lezen",
                                          [] {
                                            const rt::OpenGuard open(*Access::AFLEVERADRES);
                                            AFL.clear();
                                            AFL.RELATIE = klant;
                                            AFL.NUMMER = 1;
                                            if (Access::AFLEVERADRES->try_fetch(AFL.RelatieKey) != rt::data::Status::Ok)
                                              return std::string("?");
                                            return std::string(AFL.ADRES.get_text()) + " " +
                                                   std::to_string(AFL.HUISNUMMER.value()) +
                                                   std::string(AFL.TOEVOEGING.get_text()) + ", " +
                                                   std::string(AFL.POSTCODE.get_text()) + " " +
                                                   std::string(AFL.PLAATS.get_text());
                                          })
                                  .result();
  EXPECT_EQ(address, "Dorpsstraat 12a, 1234 ab Ede");
}

}  // namespace
}  // namespace ovtrade::testing
