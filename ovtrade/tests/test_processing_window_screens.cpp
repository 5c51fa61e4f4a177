// "Order verwerken" as a person meets it, through the headless driver: the first packing slip
// proposed with its number open to change, OK processing the order into the history and the
// documents following on their printers, "Annuleren" processing nothing, and the three print
// boxes kept for the user however the window closed. Its screenshot on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/procedures.h"
#include "ovcodes/tests/screens_support.h"
#include "ovlogic/app_settings.h"
#include "ovtrade/orders/processing_window.h"
#include "ovtrade/tests/order_form_world.h"
#include "runtime/core/ini.h"
#include "runtime/report/print_job.h"

namespace ovtrade::testing {
namespace {

using rt::ui::testing::Screen;

template <class Base>
class ProcessingScreens : public OrderWorld<Base> {
protected:
  void SetUp() override {
    OrderWorld<Base>::SetUp();
    GLO::BOEKINGSDATUM = rt::today();
    CON::VOORKEUREN = (this->folder_ / "appset.ini").string();
    // The documents' reports and the address windows as stand-ins that note what they made.
    ovbase::set_procedure_finder([this](std::string_view name) -> ovbase::NamedProcedure {
      const std::string n(name);
      if (n != "ReportPakbon" && n != "ReportPakbonEtiket" && n != "ReportVerkoopFactuur" &&
          n != "UpdateRelatieAdres" && n != "UpdateAfleveradres")
        return {};
      return [this, n](const std::vector<std::string>& a) {
        std::string line = n;
        for (const std::string& s : a) line += " " + s;
        const std::scoped_lock lock(mutex_);
        made_.push_back(line + " @" + rt::report::current_printer());
        return rt::ui::Result();
      };
    });
    this->insert(Access::ARTIKEL, [] {
      ART.CODE = "UREN";
      ART.OMSCHRIJVING = "Arbeid";
    });
    this->store_order({.number = 1, .status = 4, .reference = "Bestelling 1184"});
    this->store_line(1, "1", "UREN", "Arbeid", "3", "0", "45.00");
  }
  void TearDown() override {
    ovbase::set_procedure_finder(nullptr);
    CON::VOORKEUREN = std::string();
    OrderWorld<Base>::TearDown();
  }

  rt::ui::testing::Run<int> window(std::int32_t number) {
    return this->driver_->start("PresetVerkoopOrder", [number] {
      Relate::VERKOOPORDER->open();
      VKO.clear();
      VKO.NUMMER = number;
      Access::VERKOOPORDER->fetch(VKO.NummerKey);
      PresetVerkoopOrder(number);
      Relate::VERKOOPORDER->close();
      return 0;
    });
  }

  static std::string preset(std::string_view key) {
    return rt::IniFile(std::filesystem::path(CON::VOORKEUREN.get())).get(ovlogic::user_section(GLO::USER.get()), key);
  }

  // Order `number` of `relation` with shipping method `post`, as the list leaves it.
  void order_of(std::int32_t number, std::int32_t relation, std::uint8_t post = 1) {
    this->insert(Access::VERKOOPORDER, [&] {
      VKO.NUMMER = number;
      VKO.RELATIE = relation;
      VKO.VALUTA = "EUR";
      VKO.BETALINGSCONDITIE = 1;
      VKO.VERZENDWIJZE = post;
      VKO.STATUS = 4;
    });
  }

  std::vector<std::string> made() {
    const std::scoped_lock lock(mutex_);
    return made_;
  }

  std::mutex mutex_;
  std::vector<std::string> made_;
};

using ProcessingWindowScreens = ProcessingScreens<TradeTest>;

TEST_F(ProcessingWindowScreens, OkProcessesTheOrderIntoTheHistoryAndTheDocumentsFollowOnTheirPrinters) {
  auto run = window(1);
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Order verwerken");
  // The administration's first packing slip: number 1, open to another choice.
  EXPECT_EQ(strip(s.value("?LOC:PAKBON")), "1");
  EXPECT_TRUE(s.enabled("?LOC:PAKBON"));
  EXPECT_TRUE(s.hidden("?LAATSTEPAKBON"));
  EXPECT_EQ(s.tooltip("?OK"), "Accepteer bewerking");
  EXPECT_EQ(s.tooltip("?LOC:COLLI"), "Geef hier het aantal colli op waaruit de zending bestaat");
  // The label printer through the printer dialog, the slip's typed.
  s.press("?BUTTON:VERZENDPRINTER");
  Screen dialog = run.screen();
  EXPECT_EQ(dialog.caption(), "Selecteer een printer");
  dialog.answer(rt::ui::DialogAnswer{.chosen = true, .printer = "Zebra"});
  s = run.screen();
  EXPECT_EQ(s.value("?LOC:VERZENDPRINTER"), "Zebra");
  s.type("?LOC:PAKBONPRINTER", "Magazijn");
  s.type("?LOC:COLLI", "2");
  s.press("?OK");
  // The invoice is posted as the invoice window posts it; this world has no sales journal, so
  // the posting says so in its one box and no invoice goes out.
  Screen posting = this->driver_->wait_for("Fout tijdens verwerking");
  posting.answer(rt::MessageAnswer::Ok);
  run.result();
  EXPECT_EQ(this->orders(), std::vector<std::string>{"1|9|100|1|1|0"});
  EXPECT_EQ(made(), (std::vector<std::string>{"ReportPakbon 0 0 1  @Magazijn", "ReportPakbonEtiket 0 1 2 @Zebra"}));
  EXPECT_EQ(preset("PresetAfdrukPakbon"), "1");
}

TEST_F(ProcessingWindowScreens, CancelProcessesNothingAndKeepsThePrintBoxesForTheUser) {
  auto run = window(1);
  Screen s = run.screen();
  s.check("?LOC:PAKBONAFDRUKKEN", false);
  s.check("?LOC:FACTUURAFDRUKKEN", false);
  s.press("?Annuleren");
  run.result();
  EXPECT_EQ(this->orders(), std::vector<std::string>{"1|4|100|1|1|0"});
  EXPECT_TRUE(made().empty());
  EXPECT_EQ(preset("PresetAfdrukPakbon"), "0");
  EXPECT_EQ(preset("PresetAfdrukFactuur"), "0");
  EXPECT_EQ(preset("PresetAfdrukVerzendEtiket"), "1");
  // The order is free again: the window opens on it once more.
  auto again = window(1);
  EXPECT_EQ(again.screen().caption(), "Order verwerken");
  EXPECT_EQ(again.screen().value("?LOC:PAKBONAFDRUKKEN"), "0");
  again.screen().press("?Annuleren");
  again.result();
}

// A customer who takes his packing slips by mail: the box ticked from the customer, the address
// his, the slip mailed to it after the commit.
TEST_F(ProcessingWindowScreens, APackingSlipMailedToTheCustomersAddress) {
  this->insert(Access::RELATIE, [] {
    REL.NUMMER = 101;
    REL.SOORT = "D";
    REL.NAAM = "Loonbedrijf Smit";
    REL.VALUTA = "EUR";
    REL.EMAIL = "inkoop@smit.nl";
    REL.EMAILPAKBON = 1;
  });
  order_of(2, 101, 1);
  this->store_line(2, "1", "UREN", "Arbeid", "2", "0", "45.00");
  auto run = window(2);
  Screen s = run.screen();
  EXPECT_EQ(s.value("?LOC:PAKBONEMAIL"), "1");
  EXPECT_TRUE(s.enabled("?LOC:EMAILPAKBON"));
  EXPECT_EQ(strip(s.value("?LOC:EMAILPAKBON")), "inkoop@smit.nl");
  s.check("?LOC:PAKBONAFDRUKKEN", false);
  s.check("?LOC:VERZENDAFDRUKKEN", false);
  s.check("?LOC:FACTUURAFDRUKKEN", false);
  s.press("?OK");
  if (!run.ended()) {
    Screen m = run.screen();
    ADD_FAILURE() << m.caption() << ": " << m.message().text;
  }
  run.result();
  EXPECT_EQ(this->orders(), (std::vector<std::string>{"2|9|101|1|1|0", "1|4|100|1|1|0"}));
  EXPECT_EQ(made(), std::vector<std::string>{"ReportPakbon 0 0 1 inkoop@smit.nl @"});
}

// OK's checks: a date outside the processing dates is refused at once and the nearer bound
// taken; a date in the future is asked about, "Nee" keeps the window open; a carrier's customer
// without a house number is asked to complete his address before the order is processed.
TEST_F(ProcessingWindowScreens, OkChecksTheDateAndACarriersAddressBeforeProcessing) {
  this->insert(Access::VERZENDWIJZE, [] {
    VZW.NUMMER = 3;
    VZW.OMSCHRIJVING = "Pakketdienst";
    VZW.VERVOERDER = 1;
  });
  order_of(3, klant, 3);
  this->store_line(3, "1", "UREN", "Arbeid", "1", "0", "45.00");
  auto run = window(3);
  Screen s = run.screen();
  const rt::DateNum today = rt::today();
  // Before the first of this year: the first day of the year.
  s.type("?LOC:DATUM", rt::format_date("@d06-", rt::make_date(rt::year_of(today) - 1, 6, 1)));
  Screen told = run.screen();
  EXPECT_EQ(told.caption(), "Foutieve datum");
  EXPECT_EQ(told.message().text, "U heeft een ongeldige datum gekozen, kies opnieuw.");
  told.answer(rt::MessageAnswer::Ok);
  s = run.screen();
  EXPECT_EQ(strip(s.value("?LOC:DATUM")), strip(rt::format_date("@d6-", rt::make_date(rt::year_of(today), 1, 1))));
  s.type("?LOC:DATUM", rt::format_date("@d06-", today + 1));
  s.press("?OK");
  Screen asked = run.screen();
  EXPECT_EQ(asked.message().text, "De opgegeven datum ligt in de toekomst, weet u zeker dat u door wilt gaan?");
  asked.answer(rt::MessageAnswer::No);
  s = run.screen();
  EXPECT_EQ(s.caption(), "Order verwerken");
  s.type("?LOC:DATUM", rt::format_date("@d06-", today));
  s.check("?LOC:FACTUURAFDRUKKEN", false);
  s.press("?OK");
  run.result();
  // The customer has no house number: his address form came first, then the processing.
  EXPECT_EQ(made().front().substr(0, 18), "UpdateRelatieAdres");
  EXPECT_EQ(this->orders(), (std::vector<std::string>{"3|9|100|1|3|0", "1|4|100|1|1|0"}));
}

// What the window opens with follows the customer and the administration: an EDI customer's
// invoice goes out as EDI; the one-time debtor gets no collective invoice; "RekeningSluitMateriaal"
// 1 takes the parcel number away.
TEST_F(ProcessingWindowScreens, TheCustomerAndTheSettingsDecideWhatTheWindowOffers) {
  this->insert(Access::RELATIE, [] {
    REL.NUMMER = 102;
    REL.SOORT = "D";
    REL.NAAM = "Coop Noord";
    REL.VALUTA = "EUR";
    REL.ID = "edi-8714";
  });
  order_of(4, 102, 1);
  Ovlogic::PUTBASISVAR(1, "EenmaligeDebiteur", std::to_string(klant));
  Ovlogic::PUTBASISVAR(1, "RekeningSluitMateriaal", "1");
  // Each layout list offers its own kind, of every administration or of this one.
  for (const auto& [number, kind, text, admin] :
       {std::tuple{1, "P", "Pakbon", 0}, std::tuple{2, "P", "Pakbon filiaal", 2}, std::tuple{3, "V", "Etiket", 0},
        std::tuple{4, "F", "Factuur", 1}, std::tuple{5, "O", "Offerte", 0}})
    this->insert(Access::LAYOUT, [&] {
      LAY.NUMMER = number;
      LAY.SOORT = kind;
      LAY.OMSCHRIJVING = text;
      LAY.ADMINISTRATIE = admin;
    });
  const auto offered = [](const Screen& s, const char* list) {
    std::vector<std::string> out;
    for (const rt::ui::Choice& c : s.control(list).choices) out.push_back(c.text + " #" + c.value);
    return out;
  };
  for (const std::int32_t order : {4, 1}) {
    SCOPED_TRACE(order);
    auto run = window(order);
    Screen s = run.screen();
    EXPECT_EQ(offered(s, "?LOC:PAKBONSTRING"), std::vector<std::string>{"Pakbon #1"});
    EXPECT_EQ(offered(s, "?LOC:VERZENDSTRING"), std::vector<std::string>{"Etiket #3"});
    EXPECT_EQ(offered(s, "?LOC:FACTUURSTRING"), std::vector<std::string>{"Factuur #4"});
    EXPECT_FALSE(s.enabled("?LOC:PAKKETNUMMER"));
    EXPECT_EQ(s.value("?LOC:UITVOER"), order == 4 ? "I" : "P");
    // Without direct invoicing the collective choice is open, but not for the one-time debtor.
    s.check("?LOC:FACTUURAFDRUKKEN", false);
    EXPECT_EQ(s.enabled("?LOC:VERZAMELFACTUUR"), order == 4);
    EXPECT_EQ(s.value("?LOC:VERZAMELFACTUUR"), "0");
    s.press("?Annuleren");
    run.result();
  }
}

using ProcessingWindowShots = ProcessingScreens<ovcodes::testing::ScreensOn<TradeTest>>;

TEST_F(ProcessingWindowShots, TheWindowWithItsThreeDocuments) {
  auto run = window(1);
  Screen s = run.screen();
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_order_verwerken.png"));
  s.press("?Annuleren");
  run.result();
}

}  // namespace
}  // namespace ovtrade::testing
