// The revaluation window through the headless driver: its defaults and choice boxes, the date
// behind Ctrl+Shift+D, a concept that keeps the window open with its message and writes
// nothing, a definitive run that stores the new prices, their history and the entry, a closed
// period that stops "OK", the window opened for one article by a purchase-order form, and the
// window opened on a thread of its own as the goods receipt asks for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/library_life.h"
#include "ovbase/procedures.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovcodes/tests/report_support.h"
#include "ovlogic/settings.h"
#include "ovtrade/stock/revaluation_window.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/date.h"
#include "runtime/report/devices.h"
#include "runtime/report/preview.h"
#include "tests/report_fixture.h"

namespace ovtrade::testing {
namespace revaluation_window_tests {

using ovcodes::testing::raw_insert;
using rt::MessageAnswer;
using rt::data::Status;
using rt::ui::testing::Screen;
using Texts = std::vector<std::string>;

constexpr const char* window_caption = "Nieuwe magazijnprijzen activeren";

class RevaluationWindow : public TradeTest {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    previous_devices_ = rt::report::set_devices(std::make_shared<ovcodes::testing::KeptDevices>());
    GLO::ADMINVALUTA = "EUR";
    today_ = rt::today();
    GLO::BOEKINGSDATUM = today_;
    GLO::BOEKJAAR = static_cast<std::int16_t>(rt::year_of(today_));
    for (const auto& [number, name] : std::vector<std::pair<std::int32_t, const char*>>{
             {3000, "Voorraad"}, {8000, "Prijsverschillen"}, {7100, "Vraagposten"}})
      raw_insert(Access::SCHEMA, [&] {
        SCH.NUMMER = number;
        SCH.NAAM = name;
      });
    raw_insert(Access::DAGBOEK, [] {
      DGB.NUMMER = 90;
      DGB.NAAM = "Memoriaal";
      DGB.SOORT = "M";
    });
    raw_insert(Access::DAGBOEK, [] {
      DGB.NUMMER = 5;
      DGB.NAAM = "Bank";
      DGB.SOORT = "B";
    });
    raw_insert(Access::GROEP, [] {
      GRP.NUMMER = 10;
      GRP.NAAM = "IJzerwaren";
      GRP.SOORT = "A";
      GRP.REKENING = 3000;
    });
    raw_insert(Access::ARTIKEL, [] {
      ART.CODE = "BOUT";
      ART.OMSCHRIJVING = "Bout M8";
      ART.GROEP = 10;
      ART.VOORRAAD = 1;
      ART.MAGAZIJNPRIJS = dec("10.00");
      ART.MUTATIEPRIJS = dec("12.50");
    });
    // Forty bolts in stock, brought in by a mutation line.
    raw_insert(Access::REGEL, [this] {
      REG.ARTIKEL = "BOUT";
      REG.OMSCHRIJVING = "Beginvoorraad";
      REG.GELEVERD = dec("40");
      REG.MAGAZIJN = 1;
      REG.MAGAZIJNDATUM = today_ - 1;
    });
    raw_insert(Access::BASISJAAR, [this] {
      BAJ.NUMMER = GLO::ADMIN.load();
      BAJ.JAAR = static_cast<std::int16_t>(rt::year_of(today_));
    });
    const std::int16_t admin = GLO::ADMIN.load();
    Ovlogic::PUTBASISVAR(admin, "DagboekMemo", "90");
    Ovlogic::PUTBASISVAR(admin, "RekeningPrijsverschillen", "8000");
    Ovlogic::PUTBASISVAR(admin, "RekeningSluit", "7100");
    // Callers by name find the library's windows, as in the program.
    ovbase::set_procedure_finder([](std::string_view name) -> ovbase::NamedProcedure {
      const ovbase::Export* found = ovbase::find_export(Ovtrade::exports(), name);
      if (found == nullptr) return {};
      return [found](const std::vector<std::string>& a) { return (*found)(std::span<const std::string>(a)); };
    });
  }
  void TearDown() override {
    ovbase::set_procedure_finder(nullptr);
    TradeTest::TearDown();
    rt::report::set_devices(previous_devices_);
    GLO::ADMINVALUTA = "";
  }

  auto window(std::string article = "", std::string price = "") {
    return driver_->start("PresetMagazijnprijzen", [article, price] {
      PresetMagazijnprijzen(article, price);
      return 0;
    });
  }

  // The first page's texts of the preview captioned after `title`, which is then closed.
  Texts preview(const std::string& title) {
    Screen p = driver_->wait_for("Afdrukvoorbeeld " + title);
    const auto pages = rt::report::preview_pages(p.ref().id());
    Texts texts;
    if (pages && pages->count() > 0)
      for (const std::string& t : rt::report::fixture::reading_order(*pages->page(0)))
        if (!strip(t).empty()) texts.push_back(strip(t));
    p.press("?Sluiten");
    return texts;
  }
  static bool shows(const Texts& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }

  static std::string prices() {
    ART.clear();
    ART.CODE = "BOUT";
    EXPECT_EQ(Access::ARTIKEL->open(), rt::Severity::Benign);
    EXPECT_EQ(Access::ARTIKEL->try_fetch(ART.CodeKey), Status::Ok);
    std::string out = ART.MAGAZIJNPRIJS.value().to_string() + "/" + ART.MUTATIEPRIJS.value().to_string();
    Access::ARTIKEL->close();
    return out;
  }
  static std::vector<std::string> ledger() {
    std::vector<std::string> out;
    EXPECT_EQ(Access::GROOTBOEKJOURNAAL->open(), rt::Severity::Benign);
    Access::GROOTBOEKJOURNAAL->set(&GBJ.IDkey);
    while (Access::GROOTBOEKJOURNAAL->try_next() == Status::Ok)
      out.push_back(std::to_string(GBJ.REKENING.value()) + ":" + GBJ.BEDRAG.value().to_string());
    Access::GROOTBOEKJOURNAAL->close();
    return out;
  }
  static int history_rows() {
    int n = 0;
    EXPECT_EQ(Access::ARTIKELMUTATIEMAGAZIJNPRIJS->open(), rt::Severity::Benign);
    Access::ARTIKELMUTATIEMAGAZIJNPRIJS->set(&AMM.ArtikelKey);
    while (Access::ARTIKELMUTATIEMAGAZIJNPRIJS->try_next() == Status::Ok) ++n;
    Access::ARTIKELMUTATIEMAGAZIJNPRIJS->close();
    return n;
  }

  rt::DateNum today_ = 0;
  std::shared_ptr<rt::report::Devices> previous_devices_;
};

TEST_F(RevaluationWindow, AConceptKeepsTheWindowOpenThenADefinitiveRunStoresThePricesAndTheEntry) {
  auto run = window();
  Screen s = driver_->wait_for(window_caption);
  // The defaults: a concept, today, the memo journal and the price-difference account.
  EXPECT_EQ(s.value("?LOC:Proef"), "1");
  EXPECT_EQ(strip(s.value("?LOC:Dagboek")), "90");
  EXPECT_EQ(strip(s.text("?DGB:Naam")), "Memoriaal");
  EXPECT_EQ(strip(s.text("?SCH:Naam")), "Prijsverschillen");
  EXPECT_EQ(strip(s.value("?LOC:Omschrijving")), "Mutatie magazijnprijs");
  EXPECT_TRUE(s.hidden("?LOC:OudePrijs"));
  // The date waits for Ctrl+Shift+D, and goes back with it.
  EXPECT_FALSE(s.enabled("?LOC:Datum"));
  const rt::ui::Keystroke date_key{rt::ui::letter('D'),
                                   static_cast<std::uint8_t>(rt::ui::modifier::Ctrl | rt::ui::modifier::Shift)};
  s.key(date_key);
  EXPECT_TRUE(s.enabled("?LOC:Datum"));
  EXPECT_TRUE(s.enabled("?LOC:Datum:Prompt"));
  s.key(date_key);
  EXPECT_FALSE(s.enabled("?LOC:Datum"));

  // The choice boxes: one group or one article, never both.
  const struct {
    const char* box;
    bool on;
    bool group_fields, article_box, article_fields, group_box;
  } boxes[] = {
      {"?LOC:FilterGroep", true, true, false, false, true},
      {"?LOC:FilterGroep", false, false, true, false, true},
      {"?LOC:FilterArtikel", true, false, true, true, false},
      {"?LOC:FilterArtikel", false, false, true, false, true},
  };
  for (const auto& b : boxes) {
    SCOPED_TRACE(std::string(b.box) + (b.on ? " on" : " off"));
    s.check(b.box, b.on);
    EXPECT_EQ(s.enabled("?LOC:Groep"), b.group_fields);
    EXPECT_EQ(s.enabled("?ZoekGroep"), b.group_fields);
    EXPECT_EQ(s.enabled("?LOC:FilterArtikel"), b.article_box);
    EXPECT_EQ(s.enabled("?LOC:Artikel"), b.article_fields);
    EXPECT_EQ(s.enabled("?LOC:FilterGroep"), b.group_box);
  }

  // A concept: its report, its message, the window still open and nothing stored.
  s.press("?OK");
  const Texts trial = preview("Mutatie magazijnprijs (concept)");
  for (const char* text : {"BOUT", "Bout M8", "10,00", "12,50", "100,00", "Totaal", "Rekening", "Debet", "Credit",
                           "003000", "008000", "Prijsverschillen"})  // the accounts in the chart's picture
    EXPECT_TRUE(shows(trial, text)) << text << " in " << ::testing::PrintToString(trial);
  EXPECT_TRUE(std::any_of(trial.begin(), trial.end(),
                          [](const std::string& t) { return t.find("Subtotaal 10 IJzerwaren (3000)") != std::string::npos; }));
  Screen told = run.screen();
  ASSERT_EQ(told.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(told.message().title, "Conceptverslag");
  EXPECT_EQ(told.message().text, "U heeft een concept gegenereerd. De mutaties zijn nog niet verwerkt.");
  told.answer(MessageAnswer::Ok);
  s = driver_->wait_for(window_caption);
  EXPECT_EQ(s.focus(), "?LOC:Proef");
  EXPECT_EQ(prices(), "10.00/12.50");
  EXPECT_TRUE(ledger().empty());

  // Definitive: the report says where it was booked, and the window closes.
  s.check("?LOC:Proef", false);
  s.press("?OK");
  const Texts booked = preview("Mutatie magazijnprijs");
  EXPECT_TRUE(shows(booked, "Geboekt in dagboek 90 boekstuknummer 1"));
  run.result();
  EXPECT_EQ(prices(), "12.50/0.00");
  EXPECT_EQ(history_rows(), 1);
  EXPECT_EQ(ledger(), (std::vector<std::string>{"3000:100.00", "8000:-100.00"}));
}

TEST_F(RevaluationWindow, AClosedPeriodOrAWrongJournalStopsOkAndRunsNothing) {
  BAJ.clear();
  BAJ.NUMMER = GLO::ADMIN.load();
  BAJ.JAAR = static_cast<std::int16_t>(rt::year_of(today_));
  ASSERT_EQ(Access::BASISJAAR->open(), rt::Severity::Benign);
  ASSERT_EQ(Access::BASISJAAR->try_fetch(BAJ.BoekjaarKey), Status::Ok);
  ASSERT_EQ(Access::BASISJAAR->try_delete_record(), Status::Ok);
  Access::BASISJAAR->close();
  raw_insert(Access::BASISJAAR, [this] {
    BAJ.NUMMER = GLO::ADMIN.load();
    BAJ.JAAR = static_cast<std::int16_t>(rt::year_of(today_));
    BAJ.PERIODEGESLOTEN[rt::month_of(today_) + 1] = 1;
  });

  auto run = window();
  Screen s = driver_->wait_for(window_caption);
  s.check("?LOC:Proef", false);
  s.press("?OK");
  Screen told = run.screen();
  ASSERT_EQ(told.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(told.message().text, "De opgegeven datum valt binnen een afgesloten periode.");
  told.answer(MessageAnswer::Ok);
  s = driver_->wait_for(window_caption);
  EXPECT_EQ(s.focus(), "?LOC:Datum");

  // A journal that is not a memo journal is refused and cleared as it is typed.
  s.type("?LOC:Dagboek", "5");
  told = run.screen();
  ASSERT_EQ(told.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(told.message().text, "U bent verplicht een memoriaal dagboek op te geven.");
  told.answer(MessageAnswer::Ok);
  s = driver_->wait_for(window_caption);
  EXPECT_EQ(s.focus(), "?LOC:Dagboek");
  s.press("?Annuleren");
  run.result();
  EXPECT_EQ(prices(), "10.00/12.50");
  EXPECT_TRUE(ledger().empty());
  EXPECT_EQ(history_rows(), 0);
}

TEST_F(RevaluationWindow, APurchaseOrderFormOpensItForItsArticleAtItsNewPrice) {
  auto run = window("BOUT", "15.00");
  Screen s = driver_->wait_for(window_caption);
  EXPECT_EQ(s.value("?LOC:Proef"), "0");
  EXPECT_EQ(strip(s.value("?LOC:Artikel")), "BOUT");
  EXPECT_EQ(strip(s.value("?LOC:Omschrijving")), "Mut.vvp art.code BOUT");
  for (const char* locked : {"?LOC:NulVoorraad", "?LOC:FilterGroep", "?LOC:FilterArtikel", "?LOC:Artikel", "?ZoekArtikel"})
    EXPECT_FALSE(s.enabled(locked)) << locked;
  EXPECT_FALSE(s.hidden("?LOC:OudePrijs"));
  EXPECT_EQ(strip(s.text("?LOC:OudePrijs")), "10,00");
  EXPECT_EQ(strip(s.text("?LOC:NieuwePrijs")), "15,00");
  s.press("?OK");
  const Texts booked = preview("Mutatie magazijnprijs");
  EXPECT_TRUE(shows(booked, "200,00"));
  run.result();
  EXPECT_EQ(prices(), "15.00/0.00");
  EXPECT_EQ(ledger(), (std::vector<std::string>{"3000:200.00", "8000:-200.00"}));
}

// The goods receipt, asked "nu doorvoeren?" and answered Ja, starts the window on a new thread
// by its name; the run there takes the pending price the receipt stored.
TEST_F(RevaluationWindow, TheReceiptsQuestionAnsweredYesOpensTheWindowOnAThreadOfItsOwn) {
  GLO::BOEKINGSDATUM = rt::make_date(rt::year_of(today_) - 1, 1, 15);
  ASSERT_TRUE(ovbase::start_procedure("PresetMagazijnprijzen", {"", ""}));
  // Another month than the booking date's: the warning comes first.
  Screen warned = driver_->wait_for("Waarschuwing");
  EXPECT_EQ(warned.message().text, "De mutatiedatum bevindt zich niet binnen de huidige boekingsperiode.");
  warned.answer(MessageAnswer::Ok);
  Screen s = driver_->wait_for(window_caption);
  EXPECT_EQ(s.value("?LOC:Proef"), "1");
  EXPECT_EQ(strip(s.value("?LOC:Artikel")), "");
  s.check("?LOC:Proef", false);
  s.press("?OK");
  // The run has committed before its report shows.
  (void)preview("Mutatie magazijnprijs");
  EXPECT_EQ(prices(), "12.50/0.00");
  EXPECT_EQ(ledger(), (std::vector<std::string>{"3000:100.00", "8000:-100.00"}));
}


// The real question of a goods receipt: "Magazijnprijs bijwerken" ticked, the receipt stores the
// new pending price and asks; Ja opens the window on a new thread, whose definitive run
// activates that price.
TEST_F(RevaluationWindow, AReceiptWithANewWarehousePriceAnsweredYesOpensTheWindow) {
  raw_insert(Access::RELATIE, [] {
    REL.NUMMER = 500;
    REL.SOORT = "C";
    REL.NAAM = "Leverancier";
  });
  raw_insert(Access::VALUTA, [] {
    VAL.CODE = "EUR";
    VAL.KOERS = dec("1");
  });
  raw_insert(Access::INKOOPORDER, [] {
    IKO.ID = 1;
    IKO.NUMMER = 1234;
    IKO.RELATIE = 500;
    IKO.VALUTA = "EUR";
    IKO.STATUS = 4;  // to receive
  });
  raw_insert(Access::REGEL, [] {
    REG.INKOOPID = 1;
    REG.INKOOPREGEL = dec("1");
    REG.ARTIKEL = "BOUT";
    REG.MAGAZIJN = 1;
    REG.BESTELD = dec("10");
    REG.GELEVERD = dec("10");
    REG.PRIJS = dec("14");
    REG.EENHEIDPRIJS = dec("1");
    REG.BEDRAG = dec("140");
  });
  ART.clear();
  ART.CODE = "BOUT";
  ASSERT_EQ(Access::ARTIKEL->open(), rt::Severity::Benign);
  ASSERT_EQ(Access::ARTIKEL->try_fetch(ART.CodeKey), Status::Ok);
  ART.MUTATIEPRIJS = dec("0");
  ASSERT_EQ(Access::ARTIKEL->try_update(), Status::Ok);
  Access::ARTIKEL->close();

  auto receipt = driver_->start("ProcessInkoopOrder", [] {
    Access::INKOOPORDER->open();
    IKO.clear();
    IKO.ID = 1;
    Access::INKOOPORDER->fetch(IKO.IDkey);
    ovbase::call_procedure("ProcessInkoopOrder", {"0"});
    Access::INKOOPORDER->close();
    return 0;
  });
  Screen r = driver_->wait_for("Binnenboeken order (1234-000)");
  ASSERT_TRUE(r.enabled("?LOC:MUTATIEMAGAZIJNPRIJS"));
  r.check("?LOC:MUTATIEMAGAZIJNPRIJS", true);
  r.press("?OK");
  Screen asked = driver_->wait_for("Magazijnprijs wijzigen");
  EXPECT_EQ(asked.message().text, "Wilt u de wijzigingen van de magazijnprijzen nu doorvoeren?");
  EXPECT_EQ(prices(), "10.00/14.00");
  asked.answer(MessageAnswer::Yes);
  receipt.result();
  Screen s = driver_->wait_for(window_caption);
  EXPECT_EQ(s.value("?LOC:Proef"), "1");
  s.check("?LOC:Proef", false);
  s.press("?OK");
  const Texts booked = preview("Mutatie magazijnprijs");
  EXPECT_TRUE(shows(booked, "200,00"));  // 50 in stock, 4.00 more each
  EXPECT_EQ(prices(), "14.00/0.00");
}

}  // namespace revaluation_window_tests
}  // namespace ovtrade::testing
