// Call-off contracts through the headless driver, on the embedded store and on the PostgreSQL
// test server: a contract typed with a line and found in the list under its status, the
// customer's defaults and the lock after the first line, a new contract given up leaving no
// row, and the line amounts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovtrade/calloff/call_off_deliveries.h"
#include "ovtrade/calloff/contract_form.h"
#include "ovtrade/calloff/contract_line_form.h"
#include "ovtrade/calloff/contract_list.h"
#include "ovtrade/calloff/shopping_cart.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/sync_producers.h"
#include "ovtrade/tests/order_form_world.h"

namespace ovtrade::testing {
namespace calloff_screens {

using rt::MessageAnswer;
using rt::ui::testing::Screen;

constexpr std::int32_t leverancier = 200;

class CallOffStore : public TradeTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    if (GetParam()) (void)use_data_server();
  }
};

class CallOffScreen : public OrderWorld<CallOffStore> {
protected:
  void SetUp() override {
    OrderWorld<CallOffStore>::SetUp();
    if (IsSkipped()) return;
    insert(Access::ARTIKEL, [] {
      ART.CODE = "KAS-27N";
      ART.OMSCHRIJVING = "Kalkammonsalpeter";
      ART.EENHEID = "zak";
      ART.EENHEIDPRIJS = dec("1");
    });
    insert(Access::RELATIE, [] {
      REL.NUMMER = leverancier;
      REL.SOORT = "C";
      REL.NAAM = "Kunstmest BV";
    });
  }

  // The contract form as the list opens it: contract `number` read (0: a new one).
  rt::ui::testing::Run<int> contract_form(int request, std::int32_t number) {
    return driver_->start("UpdateVerkoopAfroepContract", [request, number] {
      Relate::VERKOOPAFROEPCONTRACT->open();
      VAC.clear();
      if (number != 0) {
        VAC.NUMMER = number;
        Access::VERKOOPAFROEPCONTRACT->fetch(VAC.NummerKey);
      }
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      UpdateVerkoopAfroepContract();
      Relate::VERKOOPAFROEPCONTRACT->close();
      return static_cast<int>(GLOBALRESPONSE);
    });
  }

  // The contracts stored, as "number|customer|status|lines|total".
  std::vector<std::string> contracts() {
    return driver_
        ->start("Lezen",
                [] {
                  std::vector<std::string> out;
                  rt::FileManager& file = *Access::VERKOOPAFROEPCONTRACT;
                  if (file.open() != rt::Severity::Benign ||
                      Access::VERKOOPAFROEPREGEL->open() != rt::Severity::Benign)
                    return out;
                  file.set(&VAC.NummerKey);
                  while (file.try_next() == rt::data::Status::Ok) {
                    const std::int32_t n = VAC.NUMMER.value();
                    out.push_back(std::to_string(n) + "|" + std::to_string(VAC.RELATIE.value()) + "|" +
                                  std::to_string(VAC.STATUS.value()) + "|" +
                                  std::to_string(calloff::contract_line_count(n)) + "|" +
                                  calloff::contract_total(n).to_string());
                  }
                  Access::VERKOOPAFROEPREGEL->close();
                  file.close();
                  return out;
                })
        .result();
  }

  // Answers the warnings the line form tells while it takes an article over.
  static void answer_messages(const rt::ui::testing::Run<int>& run, Screen& s) {
    while (!run.ended() && s.kind() == rt::ui::WindowKind::Message) s.answer(MessageAnswer::Ok);
  }
};

TEST_P(CallOffScreen, AContractTypedWithALineIsListedUnderItsStatus) {
  if (IsSkipped()) return;
  auto run = contract_form(1, 0);
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Toevoegen afroepcontract 1");
  EXPECT_EQ(s.focus(), "?VAC:RELATIE");
  EXPECT_FALSE(s.enabled("?INSERT"));
  s.type("?VAC:RELATIE", "100");
  // The customer's defaults.
  EXPECT_EQ(strip(s.value("?VAC:BETALINGSCONDITIE")), "2");
  EXPECT_EQ(strip(s.value("?VAC:VERZENDWIJZE")), "2");
  EXPECT_EQ(strip(s.value("?VAC:VALUTA")), "EUR");
  ASSERT_TRUE(s.enabled("?INSERT"));
  EXPECT_FALSE(s.enabled("?BUTTON:AFDRUKKEN"));
  s.press("?INSERT");
  Screen line = run.screen();
  EXPECT_EQ(line.caption(), "Toevoegen regel afroepcontract");
  line.type("?VAR:ARTIKEL", "KAS-27N");
  answer_messages(run, line);
  line = run.screen();
  EXPECT_EQ(line.value("?VAR:OMSCHRIJVING"), "Kalkammonsalpeter");
  EXPECT_EQ(line.value("?VAR:EENHEID"), "zak");
  line.type("?VAR:AANTAL", "250");
  line.type("?VAR:EENHEIDPRIJS", "100");
  line.type("?VAR:PRIJS", "12,00");
  line.type("?VAR:KORTING", "10");
  EXPECT_EQ(strip(line.text("?VAR:BEDRAG")), "27,00");
  line.press("?OK");
  s = run.screen();
  ASSERT_EQ(s.caption(), "Toevoegen afroepcontract 1");
  EXPECT_EQ(s.rows("?Regels").size(), 1u);
  EXPECT_EQ(strip(s.text("?LOC:TOTAAL")), "27,00");
  // Customer and currency are fixed once a line exists.
  EXPECT_FALSE(s.enabled("?VAC:RELATIE"));
  EXPECT_FALSE(s.enabled("?VAC:VALUTA"));
  s.choose("?VAC:STATUS", "Actief");
  s.press("?OK");
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(contracts(), std::vector<std::string>{"1|100|2|1|27.00"});

  // The list opens on "Actueel", where the contract now stands.
  auto list = driver_->start("BrowseVerkoopAfroepContract", [] { BrowseVerkoopAfroepContract(); });
  Screen l = list.screen();
  EXPECT_EQ(l.caption(), "Afroepcontracten");
  ASSERT_EQ(l.rows("?Browse").size(), 1u);
  EXPECT_EQ(strip(l.rows("?Browse")[0][3]), "Boer Jansen");
  l.choose_tab("?CurrentTab", "Opstellen");
  l = list.screen();
  EXPECT_TRUE(l.rows("?Browse").empty());
  l.choose_tab("?CurrentTab", "Klant");
  l = list.screen();
  EXPECT_TRUE(l.rows("?Browse").empty());
  l.close();
  (void)list.result();
}

TEST_P(CallOffScreen, ACreditorIsNoCustomerAndAGivenUpContractLeavesNothing) {
  if (IsSkipped()) return;
  auto run = contract_form(1, 0);
  Screen s = run.screen();
  s.type("?VAC:RELATIE", std::to_string(leverancier));
  s = run.screen();
  EXPECT_EQ(strip(s.value("?VAC:RELATIE")), "");
  s.type("?VAC:RELATIE", "100");
  s.press("?INSERT");
  Screen line = run.screen();
  line.type("?VAR:ARTIKEL", "KAS-27N");
  answer_messages(run, line);
  run.screen().type("?VAR:PRIJS", "5,00");
  run.screen().press("?OK");
  // The line is written at once under the primed number; the header only on OK.
  EXPECT_EQ(contracts(), std::vector<std::string>{"1|0|0|1|5.00"});
  s = run.screen();
  s.press("?Annuleren");
  while (!run.ended() && run.screen().kind() == rt::ui::WindowKind::Message) run.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(run.result(), 2);
  EXPECT_TRUE(contracts().empty());
}

// A line of 100: a delivery of 30 on a packing slip, an open order line of 50 of which 20 go out
// now, a packing-slip line with nothing delivered (neither listed nor counted) and an open line
// ordered 40, 10 delivered before and 35 now (35 on order, the larger of 30 and 35).
TEST_P(CallOffScreen, TheBalanceOfALineCountsDeliveredAndOnOrder) {
  if (IsSkipped()) return;
  insert(Access::VERKOOPAFROEPCONTRACT, [] {
    VAC.NUMMER = 7;
    VAC.RELATIE = klant;
    VAC.VALUTA = "EUR";
    VAC.STATUS = 2;
  });
  for (const std::uint16_t id : {1, 2})
    insert(Access::VERKOOPAFROEPREGEL, [id] {
      VAR.ID = id;
      VAR.CONTACT = 7;
      VAR.POSITIE = static_cast<std::int16_t>(id);
      VAR.ARTIKEL = "KAS-27N";
      VAR.OMSCHRIJVING = "Kalkammonsalpeter";
      VAR.AANTAL = 100;
    });
  struct Row {
    std::uint16_t line;
    std::int32_t order, slip;
    const char *ordered, *before, *now;
  };
  const Row rows[] = {{1, 11, 5, "30", "0", "30"}, {1, 12, 0, "50", "0", "20"}, {1, 13, 6, "25", "0", "0"},
                      {2, 14, 0, "40", "10", "35"}};
  for (const Row& r : rows)
    insert(Access::REGEL, [&r] {
      REG.VERKOOPORDER = r.order;
      REG.VERKOOPORDERREGEL = dec("1");
      REG.VERKOOPPAKBON = r.slip;
      REG.VERKOOPPAKBONREGEL = r.slip != 0 ? dec("1") : dec("0");
      REG.ARTIKEL = "KAS-27N";
      REG.AFROEPCONTRACT = r.line;
      REG.BESTELD = dec(r.ordered);
      REG.REEDSGELEVERD = dec(r.before);
      REG.GELEVERD = dec(r.now);
    });
  struct Case {
    const char* line;
    const char* caption;
    std::vector<std::string> figures;  // contracted, delivered, to deliver, on order, to order (0 blank)
    std::size_t rows;
  };
  const Case cases[] = {
      {"1", "Afroepcontract 7", {"100", "30", "70", "50", "20"}, 2},
      {"2", "Afroepcontract 7", {"100", "", "100", "35", "65"}, 1},
      {"9", "Afroepcontract 0", {"", "", "", "", ""}, 0},
  };
  for (const Case& c : cases) {
    auto run = driver_->start("BrowseAfroepContractRegel", [line = std::string(c.line)] { BrowseAfroepContractRegel(line); });
    Screen w = run.screen();
    EXPECT_EQ(w.caption(), c.caption);
    std::vector<std::string> figures;
    for (const char* name : {"?LOC:Contract", "?LOC:Geleverd", "?LOC:NogTeLeveren", "?LOC:Besteld", "?LOC:NogTeBestellen"})
      figures.push_back(strip(w.text(name)));
    EXPECT_EQ(figures, c.figures) << c.line;
    EXPECT_EQ(w.rows("?Browse").size(), c.rows) << c.line;
    w.close();
    (void)run.result();
  }
  // The contract form lists the same deliveries of the selected line once asked to.
  auto form = contract_form(2, 7);
  Screen f = form.screen();
  EXPECT_FALSE(f.hidden("?LOC:Leveringen"));
  EXPECT_TRUE(f.hidden("?Leveringen"));
  f.check("?LOC:Leveringen", true);
  f.select_row("?Regels", 0);
  f = form.screen();
  EXPECT_FALSE(f.hidden("?Leveringen"));
  const auto listed = f.rows("?Leveringen");
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(strip(listed[0][0]), "30");
  EXPECT_EQ(strip(listed[0][2]), "5");
  f.select_row("?Regels", 1);
  EXPECT_EQ(form.screen().rows("?Leveringen").size(), 1u);
  form.screen().press("?Annuleren");
  while (!form.ended() && form.screen().kind() == rt::ui::WindowKind::Message) form.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(form.result(), 2);
}

INSTANTIATE_TEST_SUITE_P(Stores, CallOffScreen, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "postgres" : "sqlite"; });

// The amount of a line: price per price unit (or times it), less the discount, to the cent.
TEST(CallOffLineAmount, PricePerUnitLessDiscount) {
  struct Case {
    std::int32_t quantity;
    const char* price;
    const char* unit;
    std::uint8_t multiply;
    const char* discount;
    const char* amount;
    const char* unit_after;
  };
  const Case cases[] = {
      {250, "12.00", "100", 0, "10", "27.00", "100.00"},
      {250, "12.00", "0", 0, "0", "3000.00", "1.00"},  // a price unit of 0 is stored as 1
      {3, "1.50", "2", 1, "0", "9.00", "2.00"},
      {1, "0.05", "1", 0, "50", "0.03", "1.00"},  // halves away from zero
  };
  for (const Case& c : cases) {
    VAR.clear();
    VAR.AANTAL = c.quantity;
    VAR.PRIJS = dec(c.price);
    VAR.EENHEIDPRIJS = dec(c.unit);
    VAR.EENHEIDPRIJSVERMENIGVULDIGING = c.multiply;
    VAR.KORTING = dec(c.discount);
    EXPECT_EQ(calloff::contract_line_amount(), dec(c.amount)) << c.quantity << " at " << c.price;
    EXPECT_EQ(VAR.EENHEIDPRIJS.value(), dec(c.unit_after));
  }
}

// The portal's order list: sent through the producer only while direct sync is on, the new
// description then in the document's reference; an empty one keeps the window.
class CartRecorder : public ovbase::SyncProducers {
public:
  std::vector<std::string> calls;
  void B2BUPDATETABEL(std::string_view table, std::uint8_t action, std::string_view, std::string_view,
                      std::uint8_t) override {
    calls.push_back(std::string(table) + "|" + std::to_string(action) + "|" + std::string(rt::rtrim(VKO.REFERENTIE.str())));
  }
};

using CallOffPortal = TradeTest;

TEST_F(CallOffPortal, TheOrderListGoesOutOnlyWithDirectSync) {
  auto recorder = std::make_shared<CartRecorder>();
  const std::shared_ptr<ovbase::SyncProducers> before = ovbase::set_sync_producers(recorder);
  struct Case {
    std::uint8_t sync;
    std::vector<std::string> calls;
    const char* reference;
  };
  const Case cases[] = {{1, {"PRE_SHOP_CART|1|Voorjaar 2027"}, "Voorjaar 2027"}, {0, {}, "Voorjaar"}};
  for (const Case& c : cases) {
    recorder->calls.clear();
    B2B::DIRECTSYNC = c.sync;
    auto run = driver_->start("PresetUploadShoppingCart", [] {
      VKO.clear();
      VKO.REFERENTIE = "Voorjaar";
      PresetUploadShoppingCart();
      return std::string(rt::rtrim(VKO.REFERENTIE.str()));
    });
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Bestellijst uploaden naar Onlinebestelsysteem");
    s.type("?LOC:Omschrijving", "");
    s.press("?OK");
    s = run.screen();
    EXPECT_EQ(s.focus(), "?LOC:Omschrijving");  // no message, the window stays
    s.type("?LOC:Omschrijving", "Voorjaar 2027");
    s.press("?OK");
    if (c.sync == 0) {
      Screen m = run.screen();
      ASSERT_EQ(m.kind(), rt::ui::WindowKind::Message);
      EXPECT_EQ(m.message().text, calloff::cart_not_sent);
      m.answer(MessageAnswer::Ok);
    }
    EXPECT_EQ(run.result(), c.reference);
    EXPECT_EQ(recorder->calls, c.calls);
  }
  B2B::DIRECTSYNC = 0;
  ovbase::set_sync_producers(before);
}

}  // namespace calloff_screens
}  // namespace ovtrade::testing
