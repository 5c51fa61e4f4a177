// The sales invoice form as the invoice list opens it, through the headless driver: a numbered
// invoice only shown under its own caption, a periodic one, the reservation that refuses a
// second window, a new invoice removed again with its lines by "Annuleren", the delete rule of
// packing-slip lines, and the line form's rights and packing-slip locks.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovtrade/tests/invoice_form_world.h"

namespace ovtrade::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;

class InvoiceFormScreen : public InvoiceWorld<TradeTest> {
protected:
  // Invoice 1 with a line of an article priced in breaks (line 1) and a free line (line 2).
  void store_article_and_free_line() {
  insert(Access::ARTIKEL, [] {
    ART.CODE = "BRK";
    ART.OMSCHRIJVING = "Met staffels";
    ART.EENHEIDPRIJS = dec("1");
  });
  insert(Access::PRIJSVERKOOP, [] {
    PRV.ARTIKEL = "BRK";
    PRV.VALUTA = "EUR";
    PRV.STAFFELS = "P";
    PRV.PRIJS = dec("20.00");
    PRV.STAFFEL2 = 10;
    PRV.PRIJS2 = dec("18.00");
  });
  store_invoice({.id = 1});
  store_invoice_line(1, 0, "1", "BRK", "Met staffels", "1", "20.00");
  store_invoice_line(1, 0, "2", "", "Vrije tekst", "1", "5.00");
  }
};

TEST_F(InvoiceFormScreen, ANumberedInvoiceOnlyShowsAndAPeriodicOneSaysSo) {
  store_invoice({.id = 1, .number = 2026001});
  store_invoice_line(1, 0, "1", "", "Advies", "1", "100.00");
  store_invoice({.id = 2, .status = 5});
  {
    auto run = invoice_form(2, 1);
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Factuur 2026001 van 10-03-2026 raadplegen");
    EXPECT_TRUE(s.read_only("?VKF:RELATIE"));
    EXPECT_TRUE(s.hidden("?BUTTON:FACTUREREN"));
    EXPECT_TRUE(s.hidden("?BUTTON:PROFORMA"));
    EXPECT_FALSE(s.hidden("?BUTTON:AFDRUKKEN"));
    EXPECT_FALSE(s.hidden("?BUTTON:OVMINERAL"));
    s.press("?OK");
    EXPECT_EQ(run.result(), 2);
  }
  auto run = invoice_form(2, 2);
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Periodieke factuur wijzigen");
  EXPECT_FALSE(s.hidden("?VKF:STATUS"));
  EXPECT_TRUE(s.hidden("?VKF:BLOKKADE"));
  EXPECT_TRUE(s.hidden("?BUTTON:FACTUREREN"));
  s.press("?Annuleren");
  EXPECT_EQ(run.result(), 2);
}

TEST_F(InvoiceFormScreen, TheInvoiceIsReservedWhileTheWindowIsOpen) {
  store_invoice({.id = 1});
  auto first = invoice_form(2, 1);
  Screen f = first.screen();
  EXPECT_EQ(f.caption(), "Factuur wijzigen");
  auto second = invoice_form(2, 1);
  Screen s = second.screen();
  ASSERT_EQ(s.kind(), rt::ui::WindowKind::Message);
  s.answer(MessageAnswer::Ok);
  EXPECT_EQ(second.result(), 2);
  f.press("?Annuleren");
  EXPECT_EQ(first.result(), 2);
  auto third = invoice_form(2, 1);
  EXPECT_EQ(third.screen().caption(), "Factuur wijzigen");
  third.screen().press("?Annuleren");
  EXPECT_EQ(third.result(), 2);
}

TEST_F(InvoiceFormScreen, ANewInvoiceGivenUpLeavesNoRow) {
  store_invoice({.id = 1});
  auto run = invoice_form(1, 0);
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Nieuwe factuur aanmaken");
  EXPECT_EQ(invoices(), (std::vector<std::string>{"1|0|0", "2|0|0"}));
  s.press("?Annuleren");
  if (!run.ended() && run.screen().kind() == rt::ui::WindowKind::Message) run.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(run.result(), 2);
  EXPECT_EQ(invoices(), std::vector<std::string>{"1|0|0"});
}

TEST_F(InvoiceFormScreen, APackingSlipLineIsRefusedOrDetachedByRightAndSetting) {
  struct Case {
    bool right_refused;
    std::uint8_t setting;
    MessageAnswer answer;  // to the question, when asked
    const char* message;
    int lines_after;
  };
  const Case cases[] = {
      {true, 1, MessageAnswer::Ok, invoicing::slip_line_refusal, 2},
      {false, 0, MessageAnswer::Ok, invoicing::slip_line_refusal, 2},
      {false, 1, MessageAnswer::No, invoicing::slip_line_question, 2},
      {false, 1, MessageAnswer::Yes, invoicing::slip_line_question, 1},
  };
  std::int32_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(id);
    store_invoice({.id = id});
    store_invoice_line(id, 70 + id, "1", "", "Van de pakbon", "2", "10.00");
    store_invoice_line(id, 0, "1", "", "Eigen regel", "1", "5.00");
    GLO::USERBEVOEGDHEID[219] = c.right_refused ? 1 : 0;
    GLO::PAKBONREGELSVERVALLEN = c.setting;
    auto run = invoice_form(2, id);
    Screen s = run.screen();
    s.select_row("?Regels", 0);
    s.press("?DELETE");
    Screen m = run.screen();
    ASSERT_EQ(m.kind(), rt::ui::WindowKind::Message);
    EXPECT_EQ(m.message().text, c.message);
    m.answer(c.answer);
    Screen after = run.screen();
    after.press("?Annuleren");
    EXPECT_EQ(run.result(), 2);
    const std::vector<std::string> stored = invoices();
    EXPECT_EQ(stored.back(), std::to_string(id) + "|0|" + std::to_string(c.lines_after));
    ++id;
  }
  GLO::USERBEVOEGDHEID[219] = 0;
  GLO::PAKBONREGELSVERVALLEN = 0;
}

// The buttons that go by the selected line follow the lines as they are read again (a line
// added, opened by Enter, detached), not only a new selection.
TEST_F(InvoiceFormScreen, TheLineButtonsFollowTheLinesAsTheyAreReadAgain) {
  store_invoice({.id = 1});
  GLO::PAKBONREGELSVERVALLEN = 1;
  auto run = invoice_form(2, 1);
  Screen s = run.screen();
  EXPECT_FALSE(s.enabled("?CHANGE"));
  EXPECT_FALSE(s.enabled("?BUTTON:FACTUREREN"));
  s.press("?INSERT");
  Screen line = run.screen();
  ASSERT_EQ(line.caption(), "Nieuwe factuurregel aanmaken");
  line.type("?REG:OMSCHRIJVING", "Vrije tekst");
  line.press("?OK");
  s = run.screen();
  ASSERT_EQ(s.list("?Regels").rows.size(), 1u);
  EXPECT_TRUE(s.enabled("?CHANGE"));
  EXPECT_TRUE(s.enabled("?BUTTON:FACTUREREN"));
  EXPECT_FALSE(s.enabled("?BUTTON:PAKBONINFO"));
  s.press("?Annuleren");
  if (!run.ended() && run.screen().kind() == rt::ui::WindowKind::Message) run.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(run.result(), 2);

  // A packing-slip line above an own one: Enter on it and back keeps its button; detached, the
  // own line under the selection takes it away.
  store_invoice({.id = 2});
  store_invoice_line(2, 70, "1", "", "Van de pakbon", "2", "10.00");
  store_invoice_line(2, 0, "1", "", "Eigen regel", "1", "5.00");
  auto again = invoice_form(2, 2);
  s = again.screen();
  s.select_row("?Regels", 0);
  EXPECT_TRUE(s.enabled("?BUTTON:PAKBONINFO"));
  s.open_row("?Regels", 0);
  again.screen().press("?Annuleren");
  s = again.screen();
  EXPECT_TRUE(s.enabled("?BUTTON:PAKBONINFO"));
  s.press("?DELETE");
  again.screen().answer(MessageAnswer::Yes);
  s = again.screen();
  ASSERT_EQ(s.list("?Regels").rows.size(), 1u);
  EXPECT_FALSE(s.enabled("?BUTTON:PAKBONINFO"));
  s.press("?Annuleren");
  EXPECT_EQ(again.result(), 2);
  GLO::PAKBONREGELSVERVALLEN = 0;
}

TEST_F(InvoiceFormScreen, FacturerenSavesClosesAndLeavesTheHandOverFlagAndAnEditTakesItBack) {
  store_invoice({.id = 1, .reference = "Oud"});
  store_invoice_line(1, 0, "1", "", "Advies", "1", "100.00");
  const auto start = [this] {
    return driver_->start("UpdateVerkoopFactuur", [] {
      Relate::VERKOOPFACTUUR->open();
      VKF.clear();
      VKF.ID = 1;
      Access::VERKOOPFACTUUR->fetch(VKF.IDkey);
      GLOBALREQUEST = 2;
      GLO::STARTPROCESS = 0;
      UpdateVerkoopFactuur(0);
      Relate::VERKOOPFACTUUR->close();
      return static_cast<int>(GLOBALRESPONSE) * 10 + static_cast<int>(GLO::STARTPROCESS);
    });
  };
  {
    auto run = start();
    Screen s = run.screen();
    s.type("?VKF:REFERENTIE", "Nieuw");
    s.press("?BUTTON:FACTUREREN");
    EXPECT_EQ(run.result(), 11);
  }
  // Blocked: no hand-over.
  auto run = start();
  Screen s = run.screen();
  s.check("?VKF:BLOKKADE", true);
  EXPECT_FALSE(s.enabled("?BUTTON:FACTUREREN"));
  s.press("?OK");
  EXPECT_EQ(run.result(), 10);
}

TEST_F(InvoiceFormScreen, TheLineFormLocksAPackingSlipLineButLeavesItsPrice) {
  store_invoice({.id = 1});
  store_invoice_line(1, 70, "1", "", "Van de pakbon", "2", "10.00");
  store_invoice_line(1, 0, "1", "", "Eigen regel", "1", "5.00");
  {
    auto run = line_form(2, 1, 70, "1");
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Factuurregel wijzigen");
    for (const char* locked : {"?REG:ARTIKEL", "?REG:OMSCHRIJVING", "?REG:EENHEID", "?REG:GELEVERD", "?REG:VERKOOPPAKBONREGEL"})
      EXPECT_FALSE(s.enabled(locked)) << locked;
    EXPECT_TRUE(s.enabled("?REG:PRIJS"));
    EXPECT_TRUE(s.enabled("?REG:KORTING"));
    s.press("?Annuleren");
    if (!run.ended() && run.screen().kind() == rt::ui::WindowKind::Message) run.screen().answer(MessageAnswer::Yes);
    EXPECT_EQ(run.result(), 2);
  }
  {
    auto run = line_form(6, 1, 0, "1");
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Factuurregel raadplegen");
    s.press("?OK");
    EXPECT_EQ(run.result(), 2);
  }
}

// On a line of an article each right refuses what it guards, and nothing else: 64 the price
// agreement, 154 the VAT code and the revenue account, 208 the break, 209 the price, 210 the
// discount, 211 the description and the extended one. The nutrient group ("Ovmineral") is for a
// line of an article: a free line has it off, rights or not.
TEST_F(InvoiceFormScreen, EachRightOfTheLineFormRefusesWhatItGuards) {
  store_article_and_free_line();
  const std::vector<std::pair<int, std::vector<std::string>>> guards = {
      {64, {"?BUTTON:PRIJSAFSPRAAK"}},
      {154, {"?REG:BTWCODE", "?REG:REKENING"}},
      {208, {"?REG:STAFFEL"}},
      {209, {"?REG:PRIJS"}},
      {210, {"?REG:KORTING"}},
      {211, {"?REG:OMSCHRIJVING", "?REG:OMSCHRIJVINGUITGEBREID"}},
  };
  const std::vector<std::string> nutrients = {"?REG:LEVERDATUM", "?REG:AANTALKG", "?REG:STIKSTOF", "?REG:VEM",
                                              "?REG:STALDIER"};
  const auto open_line = [this](const char* number) {
    auto run = line_form(2, 1, 0, number);
    Screen s = run.screen();
    s.key({rt::ui::letter('P'), rt::ui::modifier::Ctrl});  // the price agreement's button shown
    s.check("?REG:OMSCHRIJVINGUITGEBREIDFACTUUR", true);
    return run;
  };
  const auto close = [](rt::ui::testing::Run<int>& run) {
    run.screen().press("?Annuleren");
    if (!run.ended() && run.screen().kind() == rt::ui::WindowKind::Message) run.screen().answer(MessageAnswer::Yes);
    run.result();
  };
  // 0: nothing refused.
  for (int refused : {0, 64, 154, 208, 209, 210, 211}) {
    SCOPED_TRACE(refused);
    for (const int right : {64, 154, 208, 209, 210, 211}) GLO::USERBEVOEGDHEID[right] = 0;
    if (refused != 0) refuse(refused);
    auto run = open_line("1");
    Screen s = run.screen();
    for (const auto& [right, controls] : guards)
      for (const std::string& c : controls) EXPECT_EQ(s.enabled(c), right != refused) << c;
    for (const std::string& c : nutrients) EXPECT_TRUE(s.enabled(c)) << c;
    close(run);
  }
  for (const int right : {64, 154, 208, 209, 210, 211}) refuse(right);
  auto run = open_line("2");
  Screen s = run.screen();
  for (const std::string& c : nutrients) EXPECT_FALSE(s.enabled(c)) << c;
  // A free line's price, VAT code and description are no article's: the rights leave them.
  for (const char* c : {"?REG:OMSCHRIJVING", "?REG:PRIJS", "?REG:BTWCODE"}) EXPECT_TRUE(s.enabled(c)) << c;
  close(run);
}

// The break spin box runs over the breaks of the line's article (none: 0 to 0; a line priced
// outside them keeps its 0 in reach), and the article lookup is the sales price list.
TEST_F(InvoiceFormScreen, TheLineFormsBreaksAreTheArticlesAndItsLookupIsThePriceList) {
  store_article_and_free_line();
  const auto range = [](const Screen& s) {
    const rt::ui::Control box = s.control("?REG:STAFFEL");
    return std::pair{box.low, box.high};
  };
  for (const char* number : {"1", "2"}) {
    SCOPED_TRACE(number);
    const bool breaks = std::string(number) == "1";
    auto run = line_form(2, 1, 0, number);
    Screen s = run.screen();
    EXPECT_EQ(range(s), (breaks ? std::pair{0, 2} : std::pair{0, 0}));
    EXPECT_EQ(s.enabled("?REG:STAFFEL"), breaks);
    if (breaks) {
      // Ten cross into the second break: the line takes its price, and 0 is no break any more.
      s.type("?REG:GELEVERD", "10");
      EXPECT_EQ(s.value("?REG:STAFFEL"), "2");
      EXPECT_EQ(range(s), (std::pair{1, 2}));
    }
    s.press("?REG:ARTIKELZoek");
    Screen list = run.screen();
    EXPECT_EQ(list.procedure(), "BrowsePrijslijst");
    list.close();
    s = run.screen();
    EXPECT_EQ(s.procedure(), "UpdateVerkoopFactuurRegel");
    s.press("?Annuleren");
    if (!run.ended() && run.screen().kind() == rt::ui::WindowKind::Message) run.screen().answer(MessageAnswer::Yes);
    EXPECT_EQ(run.result(), 2);
  }
}

TEST_F(InvoiceFormScreen, TheNutrientFormRefusesNewAndDeleteAndQueuesAMessageForACustomerInTheScheme) {
  store_invoice({.id = 1, .number = 2026001});
  store_invoice_line(1, 0, "1", "", "Rundveebrok", "1", "10.00");
  for (const auto& [request, text] : {std::pair{1, "Met dit formulier kunt u geen item toevoegen"},
                                      std::pair{3, "Met dit formulier kunt u geen item verwijderen"}}) {
    auto run = nutrient_form(request, 1, "1", true);
    Screen m = run.screen();
    ASSERT_EQ(m.kind(), rt::ui::WindowKind::Message);
    EXPECT_EQ(m.message().text, text);
    m.answer(MessageAnswer::Ok);
    EXPECT_EQ(run.result(), 2);
  }
  struct Case {
    bool scheme;
    const char* kilograms;  // typed, or nothing changed
    std::vector<int> messages;
  };
  for (const Case& c : {Case{true, nullptr, {}}, Case{false, "25", {}}, Case{true, "30", {0}}, Case{true, "35", {0}}}) {
    auto run = nutrient_form(2, 1, "1", c.scheme);
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Wijzigen ovmineral gegevens");
    if (c.kilograms != nullptr) s.type("?REG:AANTALKG", c.kilograms);
    s.press("?OK");
    EXPECT_EQ(run.result(), 1);
    EXPECT_EQ(delivery_messages(), c.messages);
  }
}

}  // namespace
}  // namespace ovtrade::testing
