// The sales order form as the order list opens it, through the headless driver: what opening
// refuses, the reservation that lasts as long as the window, a new order stored at once and
// removed again by "Annuleren", the controls the rights and the status decide, the relation's
// defaults taken over, and OK turning a quote into an order.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ovtrade/tests/order_form_world.h"

namespace ovtrade::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;

using OrderFormScreen = OrderWorld<TradeTest>;

TEST_F(OrderFormScreen, AProductionOrderNeedsItsRightAndAFinishedOrderOnlyShows) {
  store_order({.number = 1, .status = 4, .production = 1});
  store_order({.number = 2, .status = 9});
  refuse(256);
  {
    auto run = form(2, 1);
    Screen s = run.screen();
    EXPECT_EQ(s.kind(), rt::ui::WindowKind::Message);
    EXPECT_EQ(s.message().title, "Geen toegang");
    EXPECT_EQ(s.message().text, "U bent niet bevoegd om productieorders te bewerken.");
    s.answer(MessageAnswer::Ok);
    EXPECT_EQ(run.result(), 2);
  }
  auto run = form(2, 2);
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Raadplegen order 2");
  EXPECT_TRUE(s.read_only("?VKO:RELATIE"));
  EXPECT_TRUE(s.hidden("?VKO:BLOKKADE"));
  s.press("?OK");
  EXPECT_EQ(run.result(), 2);
}

TEST_F(OrderFormScreen, TheOrderIsReservedFromBeforeTheWindowUntilAfterIt) {
  store_order({.number = 1, .status = 4});
  auto first = form(2, 1);
  Screen f = first.screen();
  EXPECT_EQ(f.caption(), "Wijzigen order 1");
  auto second = form(2, 1);
  Screen s = second.screen();
  ASSERT_EQ(s.kind(), rt::ui::WindowKind::Message);
  s.answer(MessageAnswer::Ok);
  EXPECT_EQ(second.result(), 2);
  f.press("?Annuleren");
  EXPECT_EQ(first.result(), 2);
  // Released: it opens again.
  auto third = form(2, 1);
  Screen t = third.screen();
  EXPECT_EQ(t.caption(), "Wijzigen order 1");
  t.press("?Annuleren");
  EXPECT_EQ(third.result(), 2);
}

// A new order with its customer primed: stored at once as an order under the floor's number
// with the customer's defaults, and gone again with "Annuleren"; kept with OK.
TEST_F(OrderFormScreen, ANewOrderIsStoredAtOnceAndAnnulerenRemovesIt) {
  Ovlogic::PUTBASISVAR(1, "EersteVerkooporder", "500");
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    auto run = form(1, 0, klant);
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Aanmaken nieuwe order 500");
    EXPECT_EQ(strip(s.value("?VKO:BETALINGSCONDITIE")), "2");
    EXPECT_EQ(strip(s.value("?VKO:VERZENDWIJZE")), "2");
    EXPECT_EQ(strip(s.value("?VKO:VALUTA")), "EUR");
    // The shipping method takes its costs by hand.
    EXPECT_FALSE(s.hidden("?VKO:VERZENDKOSTEN"));
    // Stored as primed, before the customer's defaults are saved.
    EXPECT_EQ(orders(), std::vector<std::string>{"500|4|100|0|0|0"});
    if (keep) s.press("?OK");
    EXPECT_EQ(keep ? run.result() : cancel(run), keep ? 1 : 2);
    EXPECT_EQ(orders(), keep ? std::vector<std::string>{"500|4|100|2|2|3"} : std::vector<std::string>{});
  }
}

TEST_F(OrderFormScreen, RightsAndStatusDecideTheControls) {
  store_order({.number = 1, .status = 4, .blocked = 1});
  store_order({.number = 2, .status = 0});
  store_order({.number = 3, .status = 2});
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused);
    if (refused)
      for (const int right : {217, 218, 253}) refuse(right);
    auto run = form(2, 1);
    Screen s = run.screen();
    EXPECT_EQ(s.enabled("?VKO:BETALINGSCONDITIE"), !refused);
    EXPECT_EQ(s.enabled("?VKO:VERZENDWIJZE"), !refused);
    EXPECT_EQ(s.enabled("?VKO:BLOKKADE"), !refused);  // blocked: cleared only with the right
    EXPECT_TRUE(s.hidden("?LOC:OFFERTENAARORDER"));
    EXPECT_TRUE(s.hidden("?VKO:VERZENDKOSTEN"));
    cancel(run);
  }
  {
    auto run = form(2, 2);
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Wijzigen offerte 2");
    EXPECT_FALSE(s.hidden("?LOC:OFFERTENAARORDER"));
    EXPECT_FALSE(s.hidden("?VKO:SLUITEN"));
    EXPECT_TRUE(s.hidden("?VKO:BLOKKADE"));
    cancel(run);
  }
  {
    // A web order not approved is blocked, and its block cannot be cleared.
    auto run = form(2, 3);
    Screen s = run.screen();
    EXPECT_FALSE(s.hidden("?LOC:WEBORDERFIATTEREN"));
    EXPECT_EQ(s.value("?VKO:BLOKKADE"), "1");
    EXPECT_FALSE(s.enabled("?VKO:BLOKKADE"));
    cancel(run);
  }
}

TEST_F(OrderFormScreen, AQuoteBecomesAnOrderOnOkAndADeliveryDateIsNeverBeforeTheOrderDate) {
  store_order({.number = 2, .status = 0});
  auto run = form(2, 2);
  Screen s = run.screen();
  s.type("?VKO:DATUM", "10-03-26");
  s.type("?VKO:LEVERDATUM", "01-03-26");
  EXPECT_EQ(strip(s.value("?VKO:LEVERDATUM")), "10-03-2026");
  s.check("?LOC:OFFERTENAARORDER", true);
  s.press("?OK");
  Screen q = run.screen();
  ASSERT_EQ(q.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(q.message().text, "Wilt u de offerte-/orderdatum op vandaag zetten?");
  q.answer(MessageAnswer::No);
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(orders(), std::vector<std::string>{"2|4|100|1|1|0"});
}

// Ctrl+Alt+B shows "Order verplaatsen naar backorder"; ticked and confirmed on OK, the order
// is a backorder.
TEST_F(OrderFormScreen, AnOrderMovesToTheBackordersByItsHiddenCheck) {
  store_order({.number = 1, .status = 4});
  auto run = form(2, 1);
  Screen s = run.screen();
  EXPECT_TRUE(s.hidden("?LOC:ORDERNAARBACKORDER"));
  s.key({rt::ui::letter('B'), rt::ui::modifier::Ctrl | rt::ui::modifier::Alt});
  ASSERT_FALSE(s.hidden("?LOC:ORDERNAARBACKORDER"));
  s.check("?LOC:ORDERNAARBACKORDER", true);
  s.press("?OK");
  Screen q = run.screen();
  ASSERT_EQ(q.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(q.message().text, "Weet u zeker dat u deze order wilt verplaatsen naar de backorders?");
  q.answer(MessageAnswer::Yes);
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(orders(), std::vector<std::string>{"1|5|100|1|1|0"});
}

// A backorder whose lines are all on a packing slip shows none, and OK offers to close it.
TEST_F(OrderFormScreen, ABackorderWithEveryLineDeliveredGoesToTheHistory) {
  store_order({.number = 3, .status = 5, .blocked = 1});
  store_line(3, "1", "KAS-27N", "Kalk", "12", "0", "10");
  driver_->start("Pakbon", [] {
    Relate::REGEL->open();
    REG.VERKOOPORDER = 3;
    REG.VERKOOPORDERREGEL = dec("1");
    Access::REGEL->fetch(REG.OrderKey);
    REG.VERKOOPPAKBON = 70;
    Access::REGEL->update();
    Relate::REGEL->close();
  }).result();
  auto run = form(2, 3);
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Wijzigen backorder 3");
  s.press("?OK");
  Screen q = run.screen();
  ASSERT_EQ(q.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(q.message().title, "Backorder afsluiten");
  q.answer(MessageAnswer::Yes);
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(orders(), std::vector<std::string>{"3|9|100|1|1|0"});
}

// The one-time debtor has no delivery address or contact person of its own; a customer with a
// delivery stop says so when the form opens, and the form stays usable.
TEST_F(OrderFormScreen, TheOneTimeDebtorAndADeliveryStop) {
  store_order({.number = 1, .status = 4});
  Ovlogic::PUTBASISVAR(1, "EenmaligeDebiteur", std::to_string(klant));
  {
    // Without its customer's address it asks for one at once; none chosen, the form stays.
    auto run = form(2, 1);
    Screen list = run.screen();
    ASSERT_EQ(list.caption(), "Selecteer een eenmalige debiteur");
    list.close();
    Screen s = run.screen();
    EXPECT_TRUE(s.hidden("?VKO:AFLEVERADRES"));
    EXPECT_TRUE(s.hidden("?LOC:CONTACTPERSOON"));
    cancel(run);
  }
  Ovlogic::PUTBASISVAR(1, "EenmaligeDebiteur", "");
  insert(Access::RELATIE, [] {
    REL.NUMMER = klant + 1;
    REL.SOORT = "D";
    REL.LEVERINGSSTOP = 1;
  });
  store_order({.number = 2, .status = 4});
  driver_->start("Klant", [] {
    Relate::VERKOOPORDER->open();
    VKO.NUMMER = 2;
    Access::VERKOOPORDER->fetch(VKO.NummerKey);
    VKO.RELATIE = klant + 1;
    Access::VERKOOPORDER->update();
    Relate::VERKOOPORDER->close();
  }).result();
  auto run = form(2, 2);
  Screen m = run.screen();
  ASSERT_EQ(m.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(m.message().title, "Leveringsstop");
  EXPECT_EQ(m.message().text, "Er geldt een (tijdelijke) leveringsstop voor deze klant.");
  m.answer(MessageAnswer::Ok);
  Screen s = run.screen();
  EXPECT_FALSE(s.hidden("?VKO:AFLEVERADRES"));
  EXPECT_EQ(cancel(run), 2);
}

// A new order typed from scratch: the production order takes its customer and remark, a payment
// condition for purchases is refused, costs typed by hand go with a method that has none, and a
// surcharge says so.
TEST_F(OrderFormScreen, TheHeaderRulesAsTheUserMeetsThem) {
  Ovlogic::PUTBASISVAR(1, "ProductieDebiteur", std::to_string(klant));
  GLO::ORDERTOESLAGTOESTAAN = 1;
  auto run = form(1, 0, 0, 4);
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Aanmaken nieuwe order 1");
  EXPECT_EQ(s.focus(), "?VKO:RELATIE");
  ASSERT_FALSE(s.hidden("?VKO:PRODUCTIEORDER"));
  s.type("?VKO:OPMERKING", "");
  s.check("?VKO:PRODUCTIEORDER", true);
  EXPECT_EQ(strip(s.value("?VKO:RELATIE")), "100");
  EXPECT_EQ(strip(s.value("?VKO:OPMERKING")), "** Productieorder **");
  // Nothing produced and nothing used: debit and credit balance.
  EXPECT_EQ(s.control("?LOC:VERSCHILBEELD").icon, "Icons\\tick.ico");
  EXPECT_EQ(strip(s.value("?VKO:BETALINGSCONDITIE")), "2");

  s.type("?VKO:BETALINGSCONDITIE", "3");
  Screen m = run.screen();
  ASSERT_EQ(m.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(m.message().text, "U heeft een ongeldige betalingsconditie opgegeven.");
  m.answer(MessageAnswer::Ok);
  s = run.screen();
  EXPECT_EQ(strip(s.value("?VKO:BETALINGSCONDITIE")), "0");
  s.type("?VKO:BETALINGSCONDITIE", "1");

  s.type("?VKO:VERZENDKOSTEN", "12,50");
  s.type("?VKO:VERZENDWIJZE", "1");
  EXPECT_TRUE(s.hidden("?VKO:VERZENDKOSTEN"));
  s.type("?VKO:VERZENDWIJZE", "2");
  EXPECT_EQ(strip(s.value("?VKO:VERZENDKOSTEN")), "");

  s.type("?VKO:KORTING", "-5");
  EXPECT_EQ(s.text("?VKO:KORTINGTekst"), "= toeslag !");
  s.press("?OK");
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(orders(), std::vector<std::string>{"1|4|100|1|2|-5"});
  GLO::ORDERTOESLAGTOESTAAN = 0;
}

// A relation number shows as the number it is, without points between its thousands; the
// production order's box reads as it should.
TEST_F(OrderFormScreen, TheRelationNumberShowsWithoutThousandsPoints) {
  insert(Access::RELATIE, [] {
    REL.NUMMER = 100000;
    REL.SOORT = "D";
    REL.NAAM = "Groothandel Honderdduizend";
    REL.VALUTA = "EUR";
  });
  auto run = form(1, 0, 0, 4);
  Screen s = run.screen();
  EXPECT_EQ(s.text("?VKO:PRODUCTIEORDER"), "Interne productieorder");
  s.type("?VKO:RELATIE", "100000");
  s = run.screen();
  EXPECT_EQ(strip(s.value("?VKO:RELATIE")), "100000");
  EXPECT_EQ(cancel(run), 2);
}

// A quote for a prospect: its relation lookup lists prospects, not customers.
TEST_F(OrderFormScreen, AProspectQuotesRelationLookupListsProspects) {
  insert(Access::RELATIE, [] {
    REL.NUMMER = 300;
    REL.SOORT = "P";
    REL.NAAM = "Prospect Pieters";
    REL.VALUTA = "EUR";
  });
  auto run = form(1, 0, 0, 0);
  Screen s = run.screen();
  s.check("?LOC:PROSPECT", true);
  s.type("?VKO:RELATIE", "999");
  Screen list = run.screen();
  ASSERT_EQ(list.caption(), "Selecteer een prospect");
  std::vector<std::string> names;
  for (const auto& row : list.rows("?Browse"))
    for (const std::string& cell : row)
      if (cell.find("Pieters") != std::string::npos || cell.find("Jansen") != std::string::npos) names.push_back(strip(cell));
  EXPECT_EQ(names, std::vector<std::string>{"Prospect Pieters"});
  list.open_row("?Browse", 0);
  s = run.screen();
  EXPECT_EQ(strip(s.value("?VKO:RELATIE")), "300");
  EXPECT_FALSE(s.enabled("?LOC:OFFERTENAARORDER"));
  EXPECT_EQ(cancel(run), 2);
}

// The contact combo lists the persons of the relation the order has now; a person of the
// relation it had is cleared.
TEST_F(OrderFormScreen, TheContactPersonsFollowTheRelation) {
  insert(Access::RELATIE, [] {
    REL.NUMMER = klant + 1;
    REL.SOORT = "D";
    REL.NAAM = "Boer Pietersen";
    REL.VALUTA = "EUR";
    REL.BETALINGSCONDITIE = 1;
  });
  for (const auto& [nummer, relatie, naam] : {std::tuple{1, klant, "Jansen"}, std::tuple{2, klant, "Jansen jr"},
                                              std::tuple{3, klant + 1, "Pietersen"}})
    insert(Access::PERSOON, [&] {
      PER.NUMMER = nummer;
      PER.RELATIE = relatie;
      PER.NAAM = naam;
    });
  store_order({.number = 1, .status = 4});
  auto run = form(2, 1);
  Screen s = run.screen();
  const auto choices = [&s] {
    std::vector<std::string> out;
    for (const rt::ui::Choice& c : s.control("?LOC:CONTACTPERSOON").choices) out.push_back(strip(c.text));
    return out;
  };
  EXPECT_EQ(choices(), (std::vector<std::string>{"Jansen", "Jansen jr"}));
  s.choose("?LOC:CONTACTPERSOON", "Jansen jr");
  s.type("?VKO:RELATIE", std::to_string(klant + 1));
  EXPECT_EQ(choices(), std::vector<std::string>{"Pietersen"});
  s.press("?OK");
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(stored_contact(1), 0);
}

// The one-time debtor's document without an address opens the choice of its customers at once;
// another relation's delivery address typed that it does not have opens its addresses.
TEST_F(OrderFormScreen, TheOneTimeDebtorsCustomerAndADeliveryAddressLookup) {
  Ovlogic::PUTBASISVAR(1, "EenmaligeDebiteur", std::to_string(klant));
  for (const auto& [nummer, naam] : {std::pair{1, "Passant Piet"}, std::pair{2, "Passant Klaas"}})
    insert(Access::AFLEVERADRES, [&] {
      AFL.RELATIE = klant;
      AFL.NUMMER = nummer;
      AFL.NAAM = naam;
    });
  store_order({.number = 1, .status = 4});
  {
    auto run = form(2, 1);
    Screen list = run.screen();
    ASSERT_EQ(list.caption(), "Selecteer een eenmalige debiteur");
    list.open_row("?Browse", 1);
    Screen s = run.screen();
    EXPECT_TRUE(s.hidden("?VKO:AFLEVERADRES"));
    EXPECT_FALSE(s.hidden("?CALLLOOKUP:EENMALIGEDEBITEUR"));
    s.press("?OK");
    EXPECT_EQ(run.result(), 1);
    EXPECT_EQ(stored_address(1), 2);
  }
  Ovlogic::PUTBASISVAR(1, "EenmaligeDebiteur", "");
  auto run = form(2, 1);
  Screen s = run.screen();
  EXPECT_TRUE(s.hidden("?CALLLOOKUP:EENMALIGEDEBITEUR"));
  s.type("?VKO:AFLEVERADRES", "7");
  Screen list = run.screen();
  ASSERT_EQ(list.caption(), "Selecteer een afleveradres");
  EXPECT_EQ(list.rows("?Browse").size(), 2u);
  list.open_row("?Browse", 0);
  s = run.screen();
  EXPECT_EQ(strip(s.value("?VKO:AFLEVERADRES")), "1");
  s.press("?OK");
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(stored_address(1), 1);
}

// "AutoVerzendkosten" 1: an empty shipping method opens its list, and OK does not store it empty.
TEST_F(OrderFormScreen, AutoVerzendkostenMakesTheShippingMethodRequired) {
  Ovlogic::PUTBASISVAR(1, "AutoVerzendkosten", "1");
  store_order({.number = 1, .status = 4});
  auto run = form(2, 1);
  Screen s = run.screen();
  s.type("?VKO:VERZENDWIJZE", "");
  ASSERT_EQ(run.screen().caption(), "Selecteer een verzendwijze");
  run.screen().close();
  s = run.screen();
  EXPECT_EQ(s.focus(), "?VKO:VERZENDWIJZE");
  s.press("?OK");
  ASSERT_EQ(run.screen().caption(), "Selecteer een verzendwijze");
  run.screen().close();
  s = run.screen();
  EXPECT_EQ(s.caption(), "Wijzigen order 1");
  EXPECT_EQ(orders(), std::vector<std::string>{"1|4|100|1|1|0"});
  EXPECT_EQ(cancel(run), 2);
  Ovlogic::PUTBASISVAR(1, "AutoVerzendkosten", "");
}

// Under 'B' the notice of a line put in backorder comes once OK has stored it: after the date
// question, with the order an order already.
TEST_F(OrderFormScreen, TheBackorderNoticeComesAfterTheWrite) {
  GLO::VOORRAADCONTROLE = "B";
  store_order({.number = 2, .status = 0});
  store_line(2, "1", "KAS-27N", "Kalk", "10", "0", "10");
  auto run = form(2, 2);
  Screen s = run.screen();
  s.check("?LOC:OFFERTENAARORDER", true);
  s.press("?OK");
  Screen q = run.screen();
  ASSERT_EQ(q.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(q.message().text, "Wilt u de offerte-/orderdatum op vandaag zetten?");
  q.answer(MessageAnswer::No);
  Screen n = run.screen();
  ASSERT_EQ(n.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(n.message().text, "Orderregel 1 is in backorder gezet");
  EXPECT_EQ(orders(), std::vector<std::string>{"2|4|100|1|1|0"});
  n.answer(MessageAnswer::Ok);
  EXPECT_EQ(run.result(), 1);
  GLO::VOORRAADCONTROLE = "";
}

}  // namespace
}  // namespace ovtrade::testing
