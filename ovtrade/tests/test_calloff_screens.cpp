// Call-off contracts through the headless driver, on the embedded store and on the PostgreSQL
// test server: a contract typed with a line and found in the list under its status, the
// customer's defaults and the lock after the first line, a new contract given up leaving no
// row, and the line amounts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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
#include "runtime/data/stores.h"
#include "runtime/data/tests/failing_store.h"
#include "runtime/office/desktop_open.h"
#include "tests/recording_opener.h"
#include "tests/temp_folder.h"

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

  // Contract 7 of customer 100 in `status` with two lines (IDs 1 and 2) of 100 and `second`
  // at 1,00.
  void contract_of_two_lines(std::uint8_t status = 0, std::int32_t second = 200) {
    insert(Access::VERKOOPAFROEPCONTRACT, [status] {
      VAC.NUMMER = 7;
      VAC.RELATIE = klant;
      VAC.VALUTA = "EUR";
      VAC.BETALINGSCONDITIE = 2;
      VAC.REFERENTIE = "Voorjaar";
      VAC.STATUS = status;
    });
    for (const std::uint16_t id : {1, 2})
      insert(Access::VERKOOPAFROEPREGEL, [id, second] {
        VAR.ID = id;
        VAR.CONTACT = 7;
        VAR.POSITIE = static_cast<std::int16_t>(id);
        VAR.ARTIKEL = "KAS-27N";
        VAR.OMSCHRIJVING = "Kalkammonsalpeter";
        VAR.AANTAL = id == 1 ? 100 : second;
        VAR.EENHEIDPRIJS = dec("1");
        VAR.PRIJS = dec("1");
        VAR.BEDRAG = rt::Decimal(VAR.AANTAL.value());
      });
  }

  // Every contract line as "id|contract|position|quantity|amount".
  std::vector<std::string> contract_lines() {
    return driver_
        ->start("Lezen",
                [] {
                  std::vector<std::string> out;
                  rt::FileManager& file = *Access::VERKOOPAFROEPREGEL;
                  if (file.open() != rt::Severity::Benign) return out;
                  file.set(&VAR.IdKey);
                  while (file.try_next() == rt::data::Status::Ok)
                    out.push_back(std::to_string(VAR.ID.value()) + "|" + std::to_string(VAR.CONTACT.value()) + "|" +
                                  std::to_string(VAR.POSITIE.value()) + "|" + std::to_string(VAR.AANTAL.value()) +
                                  "|" + VAR.BEDRAG.value().to_string());
                  file.close();
                  return out;
                })
        .result();
  }

  // Contract 7 changed by keyboard: another reference, the first line's quantity 150, the
  // second line removed and a new line added; `before_ok` runs, then OK. A save the store
  // refuses is told, and the form is then given up. The form's answer.
  int change_contract_of_two_lines(const std::function<void()>& before_ok) {
    auto run = contract_form(2, 7);
    Screen s = run.screen();
    s.type("?VAC:REFERENTIE", "Najaar");
    s.select_row("?Regels", 0);
    s.press("?CHANGE");
    Screen line = run.screen();
    line.type("?VAR:AANTAL", "150");
    line.press("?OK");
    s = run.screen();
    s.select_row("?Regels", 1);
    s.press("?DELETE");
    run.screen().answer(MessageAnswer::Yes);
    run.screen().press("?INSERT");
    line = run.screen();
    line.type("?VAR:ARTIKEL", "KAS-27N");
    answer_messages(run, line);
    run.screen().type("?VAR:AANTAL", "40");
    run.screen().press("?OK");
    s = run.screen();
    if (s.rows("?Regels").size() != 2u) ADD_FAILURE() << "lines in the form: " << s.rows("?Regels").size();
    before_ok();
    s.press("?OK");
    bool given_up = false;
    while (!run.ended()) {
      Screen now = run.screen();
      if (now.kind() == rt::ui::WindowKind::Message) {
        // Not tried again: what a failure leaves is what is checked.
        const rt::Message m = now.message();
        const bool retry = m.title == "Item niet gewijzigd" || m.title == "Item niet verwijderd";
        now.answer(!rt::offers(m.buttons, MessageAnswer::Yes) ? MessageAnswer::Ok
                   : retry                                   ? MessageAnswer::No
                                                             : MessageAnswer::Yes);
      } else if (!given_up) {
        given_up = true;
        now.press("?Annuleren");
      } else {
        ADD_FAILURE() << "the form stays open: " << now.caption();
        now.close();
      }
    }
    return run.result();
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
  // The line waits in the form: the contract and its lines are stored together on OK.
  EXPECT_TRUE(contracts().empty());
  s = run.screen();
  EXPECT_EQ(s.rows("?Regels").size(), 1u);
  s.press("?Annuleren");
  while (!run.ended() && run.screen().kind() == rt::ui::WindowKind::Message) run.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(run.result(), 2);
  EXPECT_TRUE(contracts().empty());
}

// The contract and its lines are written in one transaction when the form is saved: whichever
// write fails, every row stays as it was and the form says so (a write after the save, such as
// the window's place, leaves the saved contract as saved).
TEST_P(CallOffScreen, AContractIsSavedWithItsLinesOrNotAtAll) {
  if (IsSkipped()) return;
  const std::vector<std::string> before_lines = {"1|7|1|100|100.00", "2|7|2|200|200.00"},
                                 after_lines = {"1|7|1|150|150.00", "2|7|2|40|0.00"};
  int refused = 0;
  for (int at = 1;; ++at) {
    SCOPED_TRACE(at);
    if (at > 1) {
      TearDown();
      SetUp();
      if (IsSkipped()) return;
    }
    contract_of_two_lines();
    ASSERT_EQ(contract_lines(), before_lines);
    auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
    rt::data::set_store(rt::Storage::Server, failing);
    const int answer = change_contract_of_two_lines([&failing, at] { failing->fail_at(at); });
    const bool hit = failing->failed();
    rt::data::set_store(rt::Storage::Server, store_);
    if (answer == 1) {
      // The header, one line changed, one removed and one added (under the ID and position
      // now free, its article without a price).
      EXPECT_EQ(contract_lines(), after_lines);
      EXPECT_EQ(contracts(), std::vector<std::string>{"7|100|0|2|150.00"});
    } else {
      EXPECT_EQ(answer, 2);
      EXPECT_TRUE(hit);
      EXPECT_EQ(contract_lines(), before_lines);
      EXPECT_EQ(contracts(), std::vector<std::string>{"7|100|0|2|300.00"});
      ++refused;
    }
    if (!hit) break;
    ASSERT_LT(at, 40);
  }
  // Header, update, delete, insert and commit each failed once.
  EXPECT_GE(refused, 5);
}

// "Bewaar doc" keeps a chosen file in the contract, saved with it; shown later (view mode, where
// nothing else can change), "Document" opens a copy of what the contract keeps, and the copy is
// gone once the form closes.
TEST_P(CallOffScreen, AKeptDocumentOpensAsACopyAndAViewChangesNothing) {
  if (IsSkipped()) return;
  contract_of_two_lines();
  const ovtest::TempFolder folder("ovrim-calloff-doc");
  GLO::USERMAP = (folder / "jan").string();
  const std::filesystem::path chosen = folder / "Getekend contract.pdf";
  { std::ofstream(chosen, std::ios::binary) << "%PDF-1.4 getekend"; }
  auto opener = std::make_shared<ovtest::RecordingOpener>();
  const auto previous = rt::office::set_document_opener(opener);

  auto run = contract_form(2, 7);
  Screen s = run.screen();
  EXPECT_FALSE(s.enabled("?BUTTON:DOCUMENT"));
  s.press("?BUTTON:BEWAARDOC");
  Screen dialog = run.screen();
  ASSERT_EQ(dialog.kind(), rt::ui::WindowKind::Dialog);
  EXPECT_EQ(dialog.dialog().title, "Selecteer een bestand");
  dialog.answer(rt::ui::DialogAnswer{.chosen = true, .file = chosen.string()});
  s = run.screen();
  EXPECT_TRUE(s.enabled("?BUTTON:DOCUMENT"));
  s.press("?OK");
  EXPECT_EQ(run.result(), 1);

  auto view = contract_form(6, 7);
  s = view.screen();
  EXPECT_EQ(s.caption(), "Raadplegen afroepcontract 7");
  for (const char* field : {"?VAC:RELATIE", "?VAC:VALUTA", "?VAC:REFERENTIE", "?VAC:DATUMSTART", "?VAC:STATUS"})
    EXPECT_TRUE(s.read_only(field) || !s.enabled(field)) << field;
  for (const char* button : {"?BUTTON:BEWAARDOC", "?INSERT", "?CHANGE", "?DELETE"})
    EXPECT_FALSE(s.enabled(button)) << button;
  EXPECT_TRUE(s.enabled("?VIEW"));
  ASSERT_TRUE(s.enabled("?BUTTON:DOCUMENT"));
  s.press("?BUTTON:DOCUMENT");
  (void)view.screen();
  const auto opened = opener->opened();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].filename(), "Getekend contract.pdf");
  EXPECT_NE(opened[0].parent_path(), chosen.parent_path());
  {
    std::ifstream in(opened[0], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "%PDF-1.4 getekend");
  }
  view.screen().press("?OK");
  EXPECT_EQ(view.result(), 2);
  EXPECT_FALSE(std::filesystem::exists(opened[0]));
  EXPECT_TRUE(std::filesystem::exists(chosen));
  EXPECT_EQ(contracts(), std::vector<std::string>{"7|100|0|2|300.00"});
  rt::office::set_document_opener(previous);
  GLO::USERMAP = "";
}

// A line of 100: a delivery of 30 on a packing slip, an open order line of 50 of which 20 go out
// now, a packing-slip line with nothing delivered (neither listed nor counted) and an open line
// ordered 40, 10 delivered before and 35 now (35 on order, the larger of 30 and 35).
TEST_P(CallOffScreen, TheBalanceOfALineCountsDeliveredAndOnOrder) {
  if (IsSkipped()) return;
  contract_of_two_lines(2, 100);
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
