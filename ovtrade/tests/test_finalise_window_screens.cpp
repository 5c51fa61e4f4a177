// The window in which invoices are finalised and sent, as a person meets it: the number it
// proposes, the output rule (printer, mail, EDI; the payment request only for a mailed euro
// invoice while the service is there), OK's checks keeping the window open with the user's
// values, the bulk window without outputs, and its offscreen screenshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/procedures.h"
#include "ovcodes/tests/screens_support.h"
#include "ovtrade/invoicing/finalise_window.h"
#include "ovtrade/tests/order_form_world.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/report/preview.h"
#include "tests/report_fixture.h"

namespace ovtrade::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;

constexpr std::int32_t edi_klant = 301, mail_klant = 302;

template <class Base>
class InvoiceWindowWorld : public OrderWorld<Base> {
protected:
  using World = OrderWorld<Base>;
  void SetUp() override {
    World::SetUp();
    if (::testing::Test::IsSkipped()) return;
    GLO::BOEKINGSDATUM = rt::today();
    for (const auto& [number, id, mails] : {std::tuple{edi_klant, "Edi-0815", 0}, std::tuple{mail_klant, "", 1}})
      World::insert(Access::RELATIE, [&] {
        REL.NUMMER = number;
        REL.SOORT = "D";
        REL.NAAM = "Klant " + std::to_string(number);
        REL.ID = id;
        REL.EMAIL = "facturen@klant.nl";
        REL.EMAILFACTUUR = static_cast<std::uint8_t>(mails);
        REL.BETAALVERZOEKFACTUUR = 1;
      });
    for (const auto& [number, text] : {std::pair{1, "Factuur standaard"}, std::pair{2, "Factuur met logo"}})
      World::insert(Access::LAYOUT, [&] {
        LAY.NUMMER = number;
        LAY.SOORT = "F";
        LAY.OMSCHRIJVING = text;
      });
    invoice(1, klant, "EUR");
    invoice(2, edi_klant, "EUR");
    invoice(3, mail_klant, "EUR");
    invoice(4, mail_klant, "USD");
    Ovlogic::PUTBASISVAR(1, "LayoutFactuur", "1");
    SMTP::SERVER = "127.0.0.1";
    SMTP::PORT = 2525;
    SMTP::SENDERADDRESS = "verkoop@bedrijf.nl";
  }
  void TearDown() override {
    ovbase::set_procedure_finder(nullptr);
    GLO::TIKKIEACTIEF = 0;
    GLO::BOEKINGSDATUM = 0;
    SMTP::SERVER = "";
    SMTP::PORT = 0;
    SMTP::SENDERADDRESS = "";
    World::TearDown();
  }
  static void invoice(std::int32_t id, std::int32_t customer, const char* currency) {
    World::insert(Access::VERKOOPFACTUUR, [&] {
      VKF.ID = id;
      VKF.RELATIE = customer;
      VKF.VALUTA = currency;
      VKF.REFERENTIE = "Bestelling " + std::to_string(id);
    });
  }
  rt::ui::testing::Run<int> window(std::int32_t id) {
    return this->driver_->start("PresetVerkoopFactuur", [id] {
      PresetVerkoopFactuur(id);
      return 0;
    });
  }
};

using FinaliseWindow = InvoiceWindowWorld<TradeTest>;

// The number as it stands in its right-aligned entry.
std::string shown_number(const Screen& s) {
  std::string v = s.value("?LOC:FACTUUR");
  v.erase(0, v.find_first_not_of(' '));
  return v;
}

// The first invoice of the administration: number 1 (or "EersteFactuur"), the user may raise it
// but not lower it; the customer's output and the rule of each output.
TEST_F(FinaliseWindow, TheOutputRuleFollowsTheCustomerAndTheChoice) {
  Ovlogic::PUTBASISVAR(1, "EersteFactuur", "2026001");
  GLO::TIKKIEACTIEF = 1;
  struct Case {
    std::int32_t invoice;
    bool service;  // the payment service is there
    const char* opens_with;
    bool payment;  // the payment request shows with "Email"
  };
  for (const Case& c : {Case{1, true, "P", true}, Case{2, true, "I", true}, Case{3, false, "M", false},
                        Case{3, true, "M", true}, Case{4, true, "M", false}}) {
    SCOPED_TRACE(c.invoice);
    ovbase::set_procedure_finder([service = c.service](std::string_view name) -> ovbase::NamedProcedure {
      if (name != "TIKKIEBETAALVERZOEK" || !service) return {};
      return [](const std::vector<std::string>&) { return rt::ui::Result::of_text(""); };
    });
    auto run = window(c.invoice);
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Factuur afdrukken en verwerken");
    EXPECT_EQ(shown_number(s), "2026001");
    EXPECT_TRUE(s.enabled("?LOC:FACTUUR"));
    EXPECT_TRUE(s.hidden("?LAATSTEFACTUUR"));
    EXPECT_EQ(s.value("?LAY:Omschrijving"), "1");
    EXPECT_EQ(s.value("?Uitvoer"), c.opens_with);
    const bool edi = std::string(c.opens_with) == "I";
    if (edi) {
      EXPECT_FALSE(s.hidden("?IMAGE:UPLOAD"));
      EXPECT_FALSE(s.enabled("?LOC:PRINTER"));
      EXPECT_TRUE(s.hidden("?LOC:EMAIL"));
    }
    s.choose("?Uitvoer", "Email");
    EXPECT_FALSE(s.hidden("?LOC:EMAIL"));
    EXPECT_FALSE(s.hidden("?GLO:SENDBYOUTLOOK"));
    EXPECT_FALSE(s.enabled("?LOC:PRINTER"));
    EXPECT_TRUE(s.hidden("?BUTTON:PRINTER"));
    EXPECT_FALSE(s.hidden("?IMAGE:EMAIL"));
    EXPECT_EQ(s.hidden("?LOC:BETAALVERZOEK"), !c.payment);
    if (c.payment) {
      EXPECT_EQ(s.value("?LOC:BETAALVERZOEK"), c.invoice == 1 ? "0" : "1") << "the customer's wish";
    }
    s.choose("?Uitvoer", "Printer");
    EXPECT_TRUE(s.hidden("?LOC:EMAIL"));
    EXPECT_EQ(s.value("?LOC:EMAIL"), "");
    EXPECT_TRUE(s.hidden("?LOC:BETAALVERZOEK"));
    EXPECT_EQ(s.value("?LOC:BETAALVERZOEK"), "0");
    EXPECT_TRUE(s.enabled("?LOC:PRINTER"));
    EXPECT_FALSE(s.hidden("?BUTTON:PRINTER"));

    s.type("?LOC:FACTUUR", "2026000");
    Screen lower = this->driver_->wait_for("Fout");
    EXPECT_EQ(lower.message().text, "Het factuurnummer kan niet lager zijn dan 2026001.");
    lower.answer(MessageAnswer::Ok);
    EXPECT_EQ(shown_number(s), "2026001");
    s.press("?Annuleren");
    EXPECT_EQ(run.result(), 0);
  }
}

// OK's checks, each keeping the window open with what was typed: no address for a mail, a date
// before the last invoice's, a date in the future (No stays, Yes goes on to the posting).
TEST_F(FinaliseWindow, OkChecksTheAddressTheDateAndAFutureDateBeforeItPosts) {
  World::insert(Access::VERKOOPFACTUUR, [] {
    VKF.ID = 9;
    VKF.RELATIE = klant;
    VKF.NUMMER = 41;
    VKF.STATUS = 9;
    VKF.DATUM = rt::today() - 5;
  });
  auto run = window(3);
  Screen s = run.screen();
  EXPECT_EQ(shown_number(s), "42");
  EXPECT_FALSE(s.enabled("?LOC:FACTUUR"));
  EXPECT_EQ(s.text("?LAATSTEFACTUUR"), "LaatsteFactuur 41 (" + rt::format_date("@d06-", rt::today() - 5) + ")");
  EXPECT_EQ(s.value("?LOC:EMAIL"), "facturen@klant.nl");

  s.type("?LOC:EMAIL", "");
  s.press("?OK");
  Screen told = this->driver_->wait_for("Fout");
  EXPECT_EQ(told.message().text, "U bent verplicht een e-mailadres op te geven");
  told.answer(MessageAnswer::Ok);
  EXPECT_TRUE(s.open());
  EXPECT_EQ(s.value("?Uitvoer"), "M");
  s.type("?LOC:EMAIL", "boekhouding@klant.nl");

  s.type("?LOC:DATUM", rt::format_date("@d6-", rt::today() - 6));
  Screen wrong = this->driver_->wait_for("Foutieve datum");
  EXPECT_EQ(wrong.message().text, "U heeft een ongeldige datum gekozen, kies opnieuw.");
  wrong.answer(MessageAnswer::Ok);
  EXPECT_EQ(s.value("?LOC:DATUM"), rt::format_date("@d6-", rt::today()));

  s.type("?LOC:DATUM", rt::format_date("@d6-", rt::today() + 1));
  s.press("?OK");
  Screen future = this->driver_->wait_for("Bevestiging");
  EXPECT_EQ(future.message().text, "De opgegeven datum ligt in de toekomst, weet u zeker dat u door wilt gaan?");
  future.answer(MessageAnswer::No);
  EXPECT_TRUE(s.open());
  EXPECT_EQ(s.value("?LOC:EMAIL"), "boekhouding@klant.nl") << "the user's values stay";
  s.press("?OK");
  this->driver_->wait_for("Bevestiging").answer(MessageAnswer::Yes);
  // This world has no sales journal: the posting says so in its one box and the run ends.
  Screen posting = this->driver_->wait_for("Fout tijdens verwerking");
  posting.answer(MessageAnswer::Ok);
  EXPECT_EQ(run.result(), 0);
}

// The bulk window leaves the output to each customer; a run that ends on a failure shows the
// invoices it did not send in the print preview, the failed one among them.
TEST_F(FinaliseWindow, TheBulkWindowLeavesTheOutputToEachCustomerAndEndsWithWhatWasNotSent) {
  auto run = window(0);
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Facturen afdrukken en verwerken (bulk)");
  EXPECT_TRUE(s.hidden("?Uitvoer"));
  EXPECT_TRUE(s.hidden("?LOC:EMAIL"));
  EXPECT_TRUE(s.hidden("?IMAGE:PRINTER"));
  EXPECT_TRUE(s.enabled("?LOC:PRINTER"));
  EXPECT_TRUE(s.hidden("?LOC:BETAALVERZOEK"));
  s.press("?OK");
  // This world has no sales journal: the first posting fails and ends the run.
  Screen posting = this->driver_->wait_for("Fout tijdens verwerking");
  const std::string why = posting.message().text;
  posting.answer(MessageAnswer::Ok);
  Screen preview = this->driver_->wait_for("Afdrukvoorbeeld Niet verzonden facturen");
  const auto pages = rt::report::preview_pages(preview.ref().id());
  ASSERT_TRUE(pages);
  const std::vector<std::string> texts = rt::report::fixture::reading_order(*pages->page(0));
  const auto row = std::find(texts.begin(), texts.end(), "(open)");
  ASSERT_NE(row, texts.end());
  ASSERT_LT(row + 2, texts.end());
  EXPECT_EQ(row[1], std::to_string(klant));
  EXPECT_EQ(row[2], "Niet verwerkt: " + why);
  preview.press("?Sluiten");
  EXPECT_EQ(run.result(), 0);
}

using FinaliseWindowShots = InvoiceWindowWorld<ovcodes::testing::ScreensOn<TradeTest>>;

TEST_F(FinaliseWindowShots, TheSingleAndBulkWindows) {
  for (const auto& [id, file] : {std::pair{3, "ovtrade_factuur_verwerken.png"},
                                 std::pair{0, "ovtrade_facturen_verwerken_bulk.png"}}) {
    auto run = window(id);
    Screen s = run.screen();
    settle();
    EXPECT_TRUE(app_->save_screenshot(s.ref().id(), file));
    s.press("?Annuleren");
    EXPECT_EQ(run.result(), 0);
  }
}

}  // namespace
}  // namespace ovtrade::testing
