// Purchase requests and orders through the headless driver, as a person at the screen: a request
// added on the list's "Prijsaanvragen" tab with a line typed in the line form (the supplier's
// packing corrects a quantity), found in the list; an order to receive marked received as a
// whole, its totals following; a supplier's own list. The Qt front end draws the list, the
// order form and the line form for screenshots kept beside the test program.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovcodes/tests/screens_support.h"
#include "ovbase/procedures.h"
#include "ovtrade/purchasing/direct_invoice.h"
#include "ovtrade/purchasing/purchase_copy.h"
#include "ovtrade/purchasing/purchase_line_form.h"
#include "ovtrade/purchasing/purchase_lines_per_article.h"
#include "ovtrade/purchasing/purchase_list.h"
#include "ovtrade/purchasing/purchase_prints.h"
#include "ovtrade/tests/order_form_world.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"

namespace ovtrade::testing {
namespace {

using rt::ui::testing::Screen;

// Spelled out again in the expected texts: stored() rows end in "|500" and the last test passes
// "500" to the list, so a new number has to be changed there too.
inline constexpr std::int32_t kweker = 500;

// A value without the blanks a number picture puts around it.
std::string bare(const std::string& value) {
  // "  10,00 " gives "10,00". A value of blanks alone finds no first character and gives an empty
  // string; without that branch substr would be called with npos and throw.
  const std::size_t first = value.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : std::string(rt::rtrim(std::string_view(value).substr(first)));
}

// Fixture that seeds one supplier with his price agreement, an article, a warehouse, a purchase
// VAT code and a payment condition; the tests add their own documents. Windows run under driver_,
// and run.screen() hands over the window now in front, so a test fetches it again after each step
// that opens or closes one. run.result() waits for the procedure to end, and only after that are
// stored() and reports_ compared.
class PurchasingScreens : public OrderWorld<ovcodes::testing::ScreensOn<TradeTest>> {
protected:
  void SetUp() override {
    OrderWorld::SetUp();
    // A skip in the base SetUp returns from that function alone. Without this check the seeding
    // below would still run in a world that was not set up.
    if (IsSkipped()) return;
    // The order form finds its line form by name, as the program's registry would give it.
    // The print windows are the program's; their reports stand-ins answering `report_answer_`.
    ovbase::set_procedure_finder([this](std::string_view name) -> ovbase::NamedProcedure {
      // Names are matched exactly and case counts. The line form reports nothing back through its
      // result, so an empty Result is returned after it closes.
      if (name == "UpdateInkoopOrderRegel")
        return [](const std::vector<std::string>&) {
          UpdateInkoopOrderRegel();
          return rt::ui::Result();
        };
      if (name == "PresetInkooporder")
        return [](const std::vector<std::string>&) { return rt::ui::Result::of_byte(PresetInkooporder()); };
      if (name == "PresetAanvraag")
        return [](const std::vector<std::string>&) { return rt::ui::Result::of_byte(PresetAanvraag()); };
      // The name is copied into the closure because the closure is called after the finder has
      // returned, when the string_view may no longer point at anything.
      if (name == "ReportInkooporder" || name == "ReportAanvraag")
        return [this, n = std::string(name)](const std::vector<std::string>& a) {
          // The third argument is the chosen output, "P" for the printer, so a print is noted as
          // "ReportInkooporder P". A shorter argument list leaves the part after the blank empty
          // instead of reading past the end.
          reports_.push_back(n + " " + (a.size() > 2 ? a[2] : std::string()));
          // Read through `this` at the moment of the call, so a test can switch the answer between
          // two prints without setting a new finder.
          return rt::ui::Result::of_byte(report_answer_);
        };
      // An empty procedure says that the name is not known here.
      return {};
    });
    // No mail address and no layouts of his own: the print windows therefore open on the printer
    // with the administration's layout. Payment condition 4 is the record inserted below, and the
    // delivery time of 5 comes back in the line form as "5 dag(en)".
    insert(Access::RELATIE, [] {
      REL.NUMMER = kweker;
      REL.SOORT = "C";
      REL.NAAM = "Zaadhandel Westland B.V.";
      REL.ZOEKNAAM = "ZAADHANDEL";
      REL.VALUTA = "EUR";
      REL.BETALINGSCONDITIE = 4;
      REL.VERZENDWIJZE = 1;
      REL.LEVERTIJD = 5;
    });
    insert(Access::BTWCODE, [] {
      BTW.CODE = 1;
      BTW.OMSCHRIJVING = "Inkoop hoog";
      BTW.SOORT = "I";
      BTW.PERCENTAGE = dec("21");
    });
    insert(Access::MAGAZIJN, [] {
      MAG.NUMMER = 1;
      MAG.NAAM = "Hoofdmagazijn";
    });
    insert(Access::ARTIKEL, [] {
      ART.CODE = "ZAAI-MAIS";
      ART.OMSCHRIJVING = "Zaaimaïs Ronaldinio, zak 50.000 korrels";
      ART.EENHEID = "zak";
      ART.EENHEIDPRIJS = dec("1");
      ART.VOORRAAD = 1;
      ART.MAGAZIJNPRIJS = dec("180");
    });
    // The agreement behind the line form's checks: order code RON-50, an order quantity of 10
    // offered when the article is typed, and a packing of 5 that makes 7 an invalid quantity.
    // Price 200 and discount 10 must not turn up on a request, which is stored at 0.
    insert(Access::PRIJSINKOOP, [] {
      PRI.RELATIE = kweker;
      PRI.ARTIKEL = "ZAAI-MAIS";
      PRI.VALUTA = "EUR";
      PRI.PRIJS = dec("200");
      PRI.KORTING = dec("10");
      PRI.STAFFELS = "G";
      PRI.BESTELCODE = "RON-50";
      PRI.BESTELVERPAKKING = 5;
      PRI.BESTELAANTAL = 10;
    });
    insert(Access::BETALINGSCONDITIE, [] {
      BTC.CODE = 4;
      BTC.OMSCHRIJVING = "30 dagen netto";
      BTC.INKOOP = 1;
    });
    // Globals that the program would have set by login. Warehouse 1 has to be the MAGAZIJN record
    // inserted above.
    GLO::BOEKINGSDATUM = rt::make_date(2026, 3, 10);
    GLO::MAGAZIJN = 1;
  }

  void TearDown() override {
    // The finder holds `this`, and the fixture is destroyed after the test. It is taken away first
    // so that no later lookup can reach a dead object.
    ovbase::set_procedure_finder(nullptr);
    OrderWorld::TearDown();
  }

  // `start` is captured as a bare pointer and read when the procedure runs, so it has to outlive
  // this call; the callers pass string literals. The list has no answer of its own, so the 0 only
  // lets result() wait for its end.
  rt::ui::testing::Run<int> list(const char* start = "") {
    return driver_->start("BrowseInkoopOrder", [start] {
      BrowseInkoopOrder(start);
      return 0;
    });
  }

  // An order to receive with one line of 10 ordered, 4 received, priced 10 a piece.
  static void order_to_receive(std::uint8_t status = 4) {
    // Id 7 ties the line to the order, while number 1234 with sequence 2 is what the windows show
    // as "1234-002". Status 4 puts the order under "Te ontvangen"; a caller passing 2 gets the
    // same order still to be placed.
    insert(Access::INKOOPORDER, [status] {
      IKO.ID = 7;
      IKO.NUMMER = 1234;
      IKO.VOLGNUMMER = 2;
      IKO.RELATIE = kweker;
      IKO.VALUTA = "EUR";
      IKO.STATUS = status;
      IKO.DATUM = rt::make_date(2026, 3, 2);
      IKO.LEVERDATUM = rt::make_date(2026, 3, 16);
      IKO.REFERENTIE = "Voorjaar";
    });
    // The figures agree with each other: 10 ordered less 4 received leaves 6 in back order, and 10
    // at a price of 10 makes 100. The form's totals of 100, 40 and 60 follow from them.
    insert(Access::REGEL, [] {
      REG.INKOOPID = 7;
      REG.INKOOPREGEL = dec("1");
      REG.ARTIKEL = "ZAAI-MAIS";
      REG.OMSCHRIJVING = "Zaaimaïs Ronaldinio";
      REG.MAGAZIJN = 1;
      REG.BESTELD = dec("10");
      REG.GELEVERD = dec("4");
      REG.BACKORDER = dec("6");
      REG.PRIJS = dec("10");
      REG.EENHEIDPRIJS = dec("1");
      REG.BEDRAG = dec("100");
    });
  }

  // The stored documents as "number|status|supplier" and their lines as "article|ordered|received|amount".
  std::vector<std::string> stored() {
    // Reads in a procedure of its own under the driver, where the table buffers can be used, and
    // waits for it. Documents come first in order of id, then the lines of each document in that
    // same order, so front() is the document with the lowest id.
    return driver_
        ->start("Lezen",
                [] {
                  std::vector<std::string> out;
                  const rt::OpenGuard open({*Access::INKOOPORDER, *Access::REGEL});
                  IKO.clear();
                  // Starting from a cleared buffer puts the walk at the low end of the id key, so
                  // it meets the documents from the smallest id upward.
                  Access::INKOOPORDER->set_from(IKO.IDkey);
                  std::vector<std::int64_t> ids;
                  while (Access::INKOOPORDER->try_next() == rt::data::Status::Ok) {
                    ids.push_back(IKO.ID.value());
                    out.push_back(std::to_string(IKO.NUMMER.value()) + "|" + std::to_string(IKO.STATUS.value()) + "|" +
                                  std::to_string(IKO.RELATIE.value()));
                  }
                  // Clearing first leaves the rest of the key empty, so the walk starts at the
                  // document's first line. The key runs on into the next document's lines; the
                  // test on INKOOPID, made after the read, ends the loop there.
                  for (const std::int64_t id : ids) {
                    REG.clear();
                    REG.INKOOPID = id;
                    Access::REGEL->set_from(REG.InkoopKey);
                    while (Access::REGEL->try_next() == rt::data::Status::Ok && REG.INKOOPID.value() == id)
                      out.push_back(std::string(rt::rtrim(REG.ARTIKEL.get_text())) + "|" +
                                    REG.BESTELD.value().normalized().to_string() + "|" +
                                    REG.GELEVERD.value().normalized().to_string() + "|" +
                                    REG.BEDRAG.value().normalized().to_string());
                  }
                  return out;
                })
        .result();
  }

  std::uint8_t report_answer_ = 1;
  std::vector<std::string> reports_;  // written on the window's thread, read after it ended
};

// Follows one request through three windows: list, request form and line form. Each closes back to
// the one before it, and the database is read only after the list has ended.
TEST_F(PurchasingScreens, ARequestIsTypedWithALineAndFoundInTheList) {
  // There are no purchase documents yet, so the first one takes this number. The form shows it as
  // "5000-000", the list with a shorter sequence as "5000-00".
  Ovlogic::PUTBASISVAR(1, "EersteInkooporder", "5000");
  auto run = list();
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Inkooporders");
  // The tab decides what "?Toevoegen" creates: from here the new document is a request, as the
  // form's caption confirms.
  s.choose_tab("?CurrentTab", "Prijsaanvragen");
  s.press("?Toevoegen");
  Screen form = run.screen();
  EXPECT_EQ(form.caption(), "Aanmaken nieuwe aanvraag 5000-000");
  EXPECT_FALSE(form.enabled("?INSERT"));  // no supplier and currency yet
  // Typing the supplier fills in currency, payment condition and address from his record. With
  // supplier and currency both known, the button for a new line is enabled.
  form.type("?IKO:RELATIE", std::to_string(kweker));
  EXPECT_EQ(form.value("?IKO:VALUTA"), "EUR");
  EXPECT_EQ(bare(form.value("?IKO:BETALINGSCONDITIE")), "4");
  EXPECT_NE(form.text("?LOC:ADRES").find("Zaadhandel Westland"), std::string::npos) << form.text("?LOC:ADRES");
  EXPECT_FALSE(form.hidden("?LOC:OMZETTEN"));
  EXPECT_TRUE(form.hidden("?Button:Boeken"));
  EXPECT_TRUE(form.enabled("?INSERT"));
  // The scanner's switch says what it is for until it is first used.
  EXPECT_EQ(form.text("?LOC:BARCODESCANNEN"), "Barcode scannen UIT");
  // Switching on moves the focus to the EAN field, ready for a scan. Switching off does not bring
  // the first text back: from now on the switch reads "Scannen: UIT".
  form.check("?LOC:BARCODESCANNEN", true);
  EXPECT_EQ(form.text("?LOC:BARCODESCANNEN"), "Scannen: AAN");
  EXPECT_EQ(form.focus(), "?LOC:EAN");
  form.check("?LOC:BARCODESCANNEN", false);
  EXPECT_EQ(form.text("?LOC:BARCODESCANNEN"), "Scannen: UIT");
  form.press("?INSERT");

  Screen line = run.screen();
  EXPECT_EQ(line.caption(), "Aanmaken nieuwe aanvraagregel");
  EXPECT_EQ(line.focus(), "?REG:ARTIKEL");
  EXPECT_EQ(bare(line.value("?REG:INKOOPREGEL")), "1");
  line.type("?REG:ARTIKEL", "ZAAI-MAIS");
  EXPECT_EQ(line.value("?REG:OMSCHRIJVING"), "Zaaimaïs Ronaldinio, zak 50.000 korrels");
  EXPECT_EQ(line.text("?LOC:BESTELCODE"), "RON-50");
  EXPECT_EQ(line.text("?LOC:LEVERTIJD"), "5 dag(en)");
  EXPECT_EQ(bare(line.value("?REG:BESTELD")), "10,00");  // the supplier's order quantity
  EXPECT_FALSE(line.enabled("?REG:PRIJS"));                // a request is not priced
  // 7 is not a multiple of the packing of 5, so the form answers with a message. After it the
  // field holds 10, which is both the next multiple and the quantity offered before.
  line.type("?REG:BESTELD", "7");
  Screen refused = run.screen();
  ASSERT_EQ(refused.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(refused.message().text, "Dit artikel wordt ingekocht per 5");
  refused.answer(rt::MessageAnswer::Ok);
  line = run.screen();
  EXPECT_EQ(bare(line.value("?REG:BESTELD")), "10,00");
  settle();
  EXPECT_TRUE(app_->save_screenshot(line.ref().id(), "ovtrade_inkoop_regel.png"));
  line.press("?OK");

  form = run.screen();
  ASSERT_EQ(form.rows("?Regels").size(), 1u);
  settle();
  EXPECT_TRUE(app_->save_screenshot(form.ref().id(), "ovtrade_inkoop_aanvraag.png"));
  form.press("?OK");
  s = run.screen();
  ASSERT_EQ(s.rows("?Browse").size(), 1u);
  const std::vector<std::string> row = s.rows("?Browse")[0];
  // Searched for anywhere in the row, so the check does not depend on the order of the list's
  // columns.
  EXPECT_NE(std::find(row.begin(), row.end(), "5000-00"), row.end());
  EXPECT_NE(std::find(row.begin(), row.end(), "Zaadhandel Westland B.V."), row.end());
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_inkoop_lijst.png"));
  s.close();
  run.result();
  // A request stores no price: the line waits at 0 until it becomes an order.
  EXPECT_EQ(stored(), (std::vector<std::string>{"5000|0|500", "ZAAI-MAIS|10|0|0"}));
}

// The one line gives the totals: 10 ordered at 10 is 100, 4 received is 40, and 60 is still to
// come. Receiving the whole order raises the line to 10 received, so the totals become 100 and 0,
// while the stored status stays 4.
TEST_F(PurchasingScreens, AnOrderToReceiveIsReceivedAsAWholeAndItsTotalsFollow) {
  order_to_receive();
  auto run = list();
  Screen s = run.screen();
  s.choose_tab("?CurrentTab", "Te ontvangen");
  ASSERT_EQ(s.rows("?Browse").size(), 1u);
  s.press("?Wijzigen");
  Screen form = run.screen();
  EXPECT_EQ(form.caption(), "Wijzigen inkooporder 1234-002");
  EXPECT_EQ(bare(form.text("?LOC:TOTAAL")), "100,00");
  EXPECT_EQ(bare(form.text("?LOC:ONTVANGEN")), "40,00");
  EXPECT_EQ(bare(form.text("?LOC:NOGTEONTVANGEN")), "60,00");
  EXPECT_FALSE(form.hidden("?BUTTON:ONTVANGEN"));
  EXPECT_TRUE(form.enabled("?IKO:BEVESTIGING"));
  // Line with a supplier in place: neither supplier nor currency may change.
  EXPECT_FALSE(form.enabled("?IKO:RELATIE"));
  form.press("?BUTTON:ONTVANGEN");
  Screen question = run.screen();
  ASSERT_EQ(question.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(question.message().text, "Weet u zeker dat u de gehele order wilt binnenmelden?");
  question.answer(rt::MessageAnswer::Yes);
  form = run.screen();
  EXPECT_EQ(bare(form.text("?LOC:ONTVANGEN")), "100,00");
  EXPECT_EQ(bare(form.text("?LOC:NOGTEONTVANGEN")), "0,00");
  settle();
  EXPECT_TRUE(app_->save_screenshot(form.ref().id(), "ovtrade_inkoop_order.png"));
  form.press("?OK");
  s = run.screen();
  s.close();
  run.result();
  EXPECT_EQ(stored(), (std::vector<std::string>{"1234|4|500", "ZAAI-MAIS|10|10|100"}));
}

TEST_F(PurchasingScreens, ARequestBecomesAnOrderOnOkAfterYesAndStaysOneAfterNo) {
  insert(Access::INKOOPORDER, [] {
    IKO.ID = 3;
    IKO.NUMMER = 300;
    IKO.RELATIE = kweker;
    IKO.VALUTA = "EUR";
    IKO.STATUS = 0;
  });
  // "No" has to come first. The second round finds the request still under "Prijsaanvragen", which
  // is the check that "No" changed nothing; after "Yes" it is an order and would no longer be on
  // that tab.
  for (const auto answer : {rt::MessageAnswer::No, rt::MessageAnswer::Yes}) {
    auto run = list();
    Screen s = run.screen();
    s.choose_tab("?CurrentTab", "Prijsaanvragen");
    ASSERT_EQ(s.rows("?Browse").size(), 1u);
    s.press("?Wijzigen");
    Screen form = run.screen();
    EXPECT_EQ(form.caption(), "Wijzigen aanvraag 300-000");
    form.check("?LOC:OMZETTEN", true);
    form.press("?OK");
    Screen question = run.screen();
    ASSERT_EQ(question.kind(), rt::ui::WindowKind::Message);
    EXPECT_EQ(question.message().text, "Weet u zeker dat u deze aanvraag wilt omzetten in een inkooporder?");
    question.answer(answer);
    s = run.screen();
    s.close();
    run.result();
  }
  // The same record with its number kept: only the status went from 0 to 2.
  EXPECT_EQ(stored(), (std::vector<std::string>{"300|2|500"}));
}

// An order to place is placed by its print: a print window cancelled, or a report that did not
// go out, leaves it to place with the form open; a print to the preview places it. The request
// prints from its own window.
TEST_F(PurchasingScreens, AnOrderIsPlacedOnlyAfterItsPrintWentOut) {
  // Status 2 puts this order under "Orders". Its id 7 lies below the request's 8, which the check
  // on front() at the end relies on.
  order_to_receive(2);
  insert(Access::INKOOPORDER, [] {
    IKO.ID = 8;
    IKO.NUMMER = 1300;
    IKO.RELATIE = kweker;
    IKO.VALUTA = "EUR";
    IKO.STATUS = 0;
  });
  for (const auto& [number, kind, text] : {std::tuple{20, "I", "Inkooporder"}, std::tuple{30, "A", "Prijsaanvraag"}})
    insert(Access::LAYOUT, [&] {
      LAY.NUMMER = number;
      LAY.SOORT = kind;
      LAY.OMSCHRIJVING = text;
    });
  // The supplier has no layouts of his own, so the print windows fall back on these two numbers,
  // which must exist as LAYOUT records of the matching kind.
  Ovlogic::PUTBASISVAR(1, "LayoutInkooporder", "20");
  Ovlogic::PUTBASISVAR(1, "LayoutAanvraag", "30");
  insert(Access::REGEL, [] {
    REG.INKOOPID = 8;
    REG.INKOOPREGEL = dec("1");
    REG.ARTIKEL = "ZAAI-MAIS";
    REG.MAGAZIJN = 1;
    REG.BESTELD = dec("10");
  });
  auto run = list();
  Screen s = run.screen();
  s.choose_tab("?CurrentTab", "Orders");
  ASSERT_EQ(s.rows("?Browse").size(), 1u);
  s.press("?Wijzigen");
  Screen form = run.screen();
  // Presses the print button, answers the first message with "No" and ends the print window with
  // the given button. `form` is taken by reference, so the caller has to fetch the form again
  // before the next print. An ASSERT that fails in here leaves only the lambda, not the test.
  const auto print = [&](const char* button) {
    form.press("?Button:AfdrukkenOrder");
    Screen date = run.screen();
    ASSERT_EQ(date.kind(), rt::ui::WindowKind::Message);
    date.answer(rt::MessageAnswer::No);
    Screen window = run.screen();
    ASSERT_EQ(window.caption(), "Inkooporder afdrukken");
    if (std::string(button) == "?OK") {
      window.check("?LOC:VOORBEELDOPSCHERM", true);
      settle();
      EXPECT_TRUE(app_->save_screenshot(window.ref().id(), "ovtrade_inkooporder_afdrukken.png"));
    }
    window.press(button);
  };
  // Three tries in a row: cancelled, sent with a report that answers 0, and sent with one that
  // answers 1. After the first two the order form is still in front; after the third it has closed
  // and the list is the next screen.
  print("?Annuleren");
  form = run.screen();
  EXPECT_EQ(form.caption(), "Wijzigen inkooporder 1234-002") << "the form stays open";
  report_answer_ = 0;
  print("?OK");
  form = run.screen();
  EXPECT_EQ(form.caption(), "Wijzigen inkooporder 1234-002");
  report_answer_ = 1;
  print("?OK");
  s = run.screen();
  s.choose_tab("?CurrentTab", "Prijsaanvragen");
  ASSERT_EQ(s.rows("?Browse").size(), 1u);
  s.press("?Wijzigen");
  form = run.screen();
  form.press("?Button:AfdrukkenAanvraag");
  Screen window = run.screen();
  ASSERT_EQ(window.caption(), "Aanvraag afdrukken");
  settle();
  EXPECT_TRUE(app_->save_screenshot(window.ref().id(), "ovtrade_aanvraag_afdrukken.png"));
  // Unlike the order, the request leaves its form open after a print that went out, so the form is
  // closed with its own OK.
  window.press("?OK");
  form = run.screen();
  form.press("?OK");
  s = run.screen();
  s.close();
  run.result();
  // The cancelled window called no report. The two order entries are the try that failed and the
  // one that succeeded.
  EXPECT_EQ(reports_, (std::vector<std::string>{"ReportInkooporder P", "ReportInkooporder P", "ReportAanvraag P"}));
  const std::vector<std::string> documents = stored();
  EXPECT_EQ(documents.front(), "1234|4|500") << "placed by the print that went out";
}

// A line whose article is followed by another (a pallet under the seed) brings the follow-up
// line along where the administration asks for it, and takes it away when it goes.
TEST_F(PurchasingScreens, ALineBringsItsFollowUpLineAndTakesItAlong) {
  // The follow-up line is made only where this setting is on. ZAAI-BIET names PALLET with a
  // quantity of 2, so a line of 1 brings a second line of 2. Neither has a price agreement, and
  // both amounts stay 0.
  Ovlogic::PUTBASISVAR(1, "InkooporderVolgartikel", "1");
  insert(Access::ARTIKEL, [] {
    ART.CODE = "PALLET";
    ART.OMSCHRIJVING = "Europallet";
    ART.VOORRAAD = 1;
  });
  insert(Access::ARTIKEL, [] {
    ART.CODE = "ZAAI-BIET";
    ART.OMSCHRIJVING = "Zaaibiet";
    ART.VOORRAAD = 1;
    ART.VERVOLGARTIKEL = "PALLET";
    ART.VERVOLGAANTAL = 2;
  });
  insert(Access::INKOOPORDER, [] {
    IKO.ID = 3;
    IKO.NUMMER = 300;
    IKO.RELATIE = kweker;
    IKO.VALUTA = "EUR";
    IKO.STATUS = 2;
  });
  auto run = list();
  Screen s = run.screen();
  // No tab is chosen: the list opens on "Orders", where an order with status 2 is shown.
  s.press("?Wijzigen");
  Screen form = run.screen();
  form.press("?INSERT");
  Screen line = run.screen();
  line.type("?REG:ARTIKEL", "ZAAI-BIET");
  line.press("?OK");
  form = run.screen();
  ASSERT_EQ(form.rows("?Regels").size(), 2u);
  form.press("?OK");
  s = run.screen();
  // If a message stands in the way, its text is printed with the failure; otherwise the name of
  // the field with the focus.
  ASSERT_EQ(s.caption(), "Inkooporders") << (s.kind() == rt::ui::WindowKind::Message ? s.message().text : s.focus());
  s.close();
  run.result();
  EXPECT_EQ(stored(), (std::vector<std::string>{"300|2|500", "ZAAI-BIET|1|0|0", "PALLET|2|0|0"}));

  run = list();
  s = run.screen();
  s.press("?Wijzigen");
  form = run.screen();
  // Row 0 is the ZAAI-BIET line. Deleting it has to empty the list, so the pallet line goes along
  // without a delete of its own.
  form.select_row("?Regels", 0);
  form.press("?DELETE");
  Screen sure = run.screen();
  ASSERT_EQ(sure.kind(), rt::ui::WindowKind::Message);
  sure.answer(rt::MessageAnswer::Yes);
  form = run.screen();
  EXPECT_TRUE(form.rows("?Regels").empty());
  form.press("?OK");
  s = run.screen();
  s.close();
  run.result();
  EXPECT_EQ(stored(), (std::vector<std::string>{"300|2|500"}));
}

// Printing an order that went out asks first: "Nee" leaves the form open and prints nothing. A
// processed order's print button stays off until Ctrl+U, then prints at once and saves nothing.
// Ctrl+Shift+D takes the order out of its dossier when the unlink agrees.
TEST_F(PurchasingScreens, PrintingAgainAsksFirstAndAProcessedOrderPrintsAfterCtrlU) {
  ovbase::set_procedure_finder([this](std::string_view name) -> ovbase::NamedProcedure {
    if (name == "PresetInkooporder")
      return [this](const std::vector<std::string>&) {
        reports_.push_back("PresetInkooporder");
        return rt::ui::Result::of_byte(1);
      };
    if (name == "DOSSIERONTKOPPELEN")
      return [this](const std::vector<std::string>& a) {
        reports_.push_back("DOSSIERONTKOPPELEN " + (a.empty() ? std::string() : a[0]));
        // The 0 lets the unlink go ahead; the form then clears the order's dossier number, which
        // is read back below as 0.
        return rt::ui::Result::of_long(0);
      };
    return {};
  });
  order_to_receive();
  // order_to_receive() sets no dossier. The record is fetched before the update so that its other
  // fields keep their values.
  driver_->start("Dossier", [] {
           const rt::OpenGuard open(*Access::INKOOPORDER);
           IKO.clear();
           IKO.ID = 7;
           EXPECT_EQ(Access::INKOOPORDER->try_fetch(IKO.IDkey), rt::data::Status::Ok);
           IKO.PROJECT = 42;
           EXPECT_EQ(Access::INKOOPORDER->try_update(), rt::data::Status::Ok);
           return 0;
         })
      .result();
  auto run = list();
  Screen s = run.screen();
  s.choose_tab("?CurrentTab", "Te ontvangen");
  s.press("?Wijzigen");
  Screen form = run.screen();
  form.press("?Button:AfdrukkenOrder");
  Screen again = run.screen();
  ASSERT_EQ(again.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(again.message().text, "U heeft deze inkooporder al eerder afgedrukt, wilt u deze nogmaals afdrukken?");
  again.answer(rt::MessageAnswer::No);
  form = run.screen();
  EXPECT_EQ(form.caption(), "Wijzigen inkooporder 1234-002") << "the form stays open";
  EXPECT_EQ(form.focus(), "?Regels");
  form.key({rt::ui::letter('D'), static_cast<std::uint8_t>(rt::ui::modifier::Ctrl | rt::ui::modifier::Shift)});
  form = run.screen();
  form.press("?OK");
  s = run.screen();
  s.close();
  run.result();
  // Only the unlink was noted, with the dossier number as its argument. The "Nee" to printing
  // again left no entry.
  EXPECT_EQ(reports_, (std::vector<std::string>{"DOSSIERONTKOPPELEN 42"}));
  // Does more than read: after taking the dossier number it sets the order to status 9. The second
  // half of the test needs that to find it under "Historie", so this call cannot be dropped along
  // with its check.
  const auto project = [this] {
    return driver_
        ->start("Lezen", [] {
          const rt::OpenGuard open(*Access::INKOOPORDER);
          IKO.clear();
          IKO.ID = 7;
          EXPECT_EQ(Access::INKOOPORDER->try_fetch(IKO.IDkey), rt::data::Status::Ok);
          const std::int64_t p = IKO.PROJECT.value();
          IKO.STATUS = 9;
          EXPECT_EQ(Access::INKOOPORDER->try_update(), rt::data::Status::Ok);
          return p;
        })
        .result();
  };
  EXPECT_EQ(project(), 0) << "unlinked from the dossier";

  reports_.clear();
  run = list();
  s = run.screen();
  s.choose_tab("?CurrentTab", "Historie");
  ASSERT_EQ(s.rows("?Browse").size(), 1u);
  s.press("?Raadplegen");
  form = run.screen();
  EXPECT_EQ(form.caption(), "Raadplegen inkooporder 1234-002");
  EXPECT_FALSE(form.enabled("?Button:AfdrukkenOrder"));
  // The button is off for a processed order; the key turns it on in this open form. The question
  // about printing again still comes, and "Yes" prints with the form left open.
  form.key(rt::ui::ctrl(rt::ui::letter('U')));
  form = run.screen();
  ASSERT_TRUE(form.enabled("?Button:AfdrukkenOrder"));
  form.press("?Button:AfdrukkenOrder");
  again = run.screen();
  ASSERT_EQ(again.kind(), rt::ui::WindowKind::Message);
  again.answer(rt::MessageAnswer::Yes);
  form = run.screen();
  EXPECT_EQ(form.caption(), "Raadplegen inkooporder 1234-002") << "printed, the form still open";
  form.press("?OK");
  s = run.screen();
  s.close();
  run.result();
  EXPECT_EQ(reports_, (std::vector<std::string>{"PresetInkooporder"}));
  // Status 9 and 4 received are as they were before the print, so nothing was saved by it.
  EXPECT_EQ(stored(), (std::vector<std::string>{"1234|9|500", "ZAAI-MAIS|10|4|100"}));
}

// The article's lines on documents to place or to receive: "n.t.b." until the order is placed,
// then what is still to come; the line's own delivery date over the order's;
// requests and processed orders left out. "Wijzigen" opens the document for a change; a user
// without right 302 only views it.
TEST_F(PurchasingScreens, TheOpenPurchaseLinesOfAnArticle) {
  insert(Access::ARTIKEL, [] {
    ART.CODE = "KALK";
    ART.OMSCHRIJVING = "Kalkammonsalpeter";
  });
  // One document with one line. A line_date of 0 means that the line has no delivery date of its
  // own, and the list then shows the order's date of 1 April.
  struct Document {
    std::int64_t id;
    std::uint8_t status;
    const char* article;
    const char* ordered;
    const char* received;
    rt::DateNum line_date;
  };
  const rt::DateNum order_date = rt::make_date(2026, 4, 1);
  // Documents 20 (request), 25 (processed) and 26 (other article) must stay out. 21 and 22 show
  // "n.t.b."; 23 shows 10 less 4, so 6, with its own date; 24 has 5 of 5 received and shows a
  // blank quantity.
  for (const Document& d : {Document{20, 0, "ZAAI-MAIS", "10", "0", 0}, Document{21, 2, "ZAAI-MAIS", "10", "0", 0},
                            Document{22, 3, "ZAAI-MAIS", "8", "0", 0},
                            Document{23, 4, "ZAAI-MAIS", "10", "4", rt::make_date(2026, 4, 15)},
                            Document{24, 4, "ZAAI-MAIS", "5", "5", 0}, Document{25, 9, "ZAAI-MAIS", "10", "10", 0},
                            Document{26, 4, "KALK", "3", "0", 0}}) {
    insert(Access::INKOOPORDER, [&] {
      IKO.ID = d.id;
      // The number is ten times the id, so document 23 is recognised in the list as 230.
      IKO.NUMMER = static_cast<std::int32_t>(d.id * 10);
      IKO.RELATIE = kweker;
      IKO.VALUTA = "EUR";
      IKO.STATUS = d.status;
      IKO.DATUM = rt::make_date(2026, 3, 2);
      IKO.LEVERDATUM = order_date;
    });
    insert(Access::REGEL, [&] {
      REG.INKOOPID = d.id;
      REG.INKOOPREGEL = dec("1");
      REG.ARTIKEL = d.article;
      REG.MAGAZIJN = 1;
      REG.BESTELD = dec(d.ordered);
      REG.REEDSGELEVERD = dec(d.received);
      REG.LEVERDATUM = d.line_date;
    });
  }
  const auto list_of = [this] {
    return driver_->start("BrowseInkoopOrderArtikelen", [] {
      GLOBALREQUEST = 0;
      BrowseInkoopOrderArtikelen("ZAAI-MAIS");
      return 0;
    });
  };
  auto run = list_of();
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Inkooporders per artikel");
  std::vector<std::string> rows;
  for (const std::vector<std::string>& r : s.rows("?Browse"))
    rows.push_back(bare(r[0]) + "|" + bare(r[1]) + "|" + r[3]);
  // Makes the comparison independent of the list's own order. In plain character order "6" comes
  // before "n" and "n" before "|", so the row without a quantity ends up last.
  std::sort(rows.begin(), rows.end());
  // A line received in full shows, its nothing still to come blank as every quantity shows 0.
  EXPECT_EQ(rows, (std::vector<std::string>{"6|230|15-04-2026", "n.t.b.|210| 1-04-2026", "n.t.b.|220| 1-04-2026",
                                            "|240| 1-04-2026"}));
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_inkooporders_per_artikel.png"));
  s.select_row("?Browse", 0);
  s.press("?Wijzigen");
  Screen form = run.screen();
  // rfind from position 0 tests only whether the caption starts with this word; which of the
  // documents stands in row 0 does not matter.
  EXPECT_EQ(form.caption().rfind("Wijzigen ", 0), 0u) << form.caption();
  form.press("?Annuleren");
  s = run.screen();
  s.close();
  run.result();

  // The right is taken away between two runs, and the list is started anew so that it opens
  // without it.
  refuse(302);
  run = list_of();
  s = run.screen();
  EXPECT_FALSE(s.enabled("?Wijzigen"));
  s.select_row("?Browse", 0);
  s.press("?Raadplegen");
  form = run.screen();
  EXPECT_EQ(form.caption().rfind("Raadplegen ", 0), 0u) << form.caption();
  form.close();
  run.screen().close();
  run.result();
}

// Both windows are called with the order's id 7, not its number. The copy gets 1235, the number
// after 1234. The invoice window is only looked at and closed: its description is filled in from
// the order, with the sequence as "02" where the order form shows "002".
TEST_F(PurchasingScreens, TheCopyAndTheDirectInvoiceWindows) {
  order_to_receive();
  auto copy = driver_->start("CopyInkoopOrder", [] {
    CopyInkoopOrder(7);
    return 0;
  });
  Screen s = copy.screen();
  EXPECT_EQ(s.caption(), "Kopiëren order 1234");
  EXPECT_EQ(s.text("?LOC:Naam"), "Zaadhandel Westland B.V.");
  EXPECT_FALSE(s.hidden("?LOC:Omkeren"));
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_inkoop_kopie.png"));
  s.press("?OK");
  Screen told = copy.screen();
  ASSERT_EQ(told.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(told.message().text, "De order/aanvraag is gekopieerd naar nummer 1235-00");
  told.answer(rt::MessageAnswer::Ok);
  copy.result();

  auto invoice = driver_->start("DirectBoekenInkoopfactuur", [] {
    GLOBALREQUEST = 1;
    DirectBoekenInkoopfactuur(7, kweker, rt::make_date(2026, 3, 10), "EUR", dec("100"), 7000);
    return 0;
  });
  s = invoice.screen();
  EXPECT_EQ(s.caption(), "Inkoopfactuur direct boeken");
  EXPECT_EQ(s.text("?REL:Naam"), "Zaadhandel Westland B.V.");
  EXPECT_EQ(s.value("?DBJ:Omschrijving"), "Inkooporder 1234-02");
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_inkoop_factuur.png"));
  s.close();
  invoice.result();
}

// With the supplier's number his order shows at once, without choosing a tab. With "100" the list
// opens as if no number was given: "Orders" is empty, and the order of supplier 500 still shows
// under "Te ontvangen", so no filter on 100 was left behind.
TEST_F(PurchasingScreens, ASuppliersNumberShowsHisTabAloneAndADebtorsIsDropped) {
  order_to_receive();
  auto run = list("500");
  Screen s = run.screen();
  EXPECT_EQ(s.text("?LOC:RELATIENAAM"), "Zaadhandel Westland B.V.");
  EXPECT_EQ(s.rows("?Browse").size(), 1u);
  s.close();
  run.result();
  auto debtor = list("100");
  s = debtor.screen();
  // Opened on "Orders": nothing to place yet.
  EXPECT_TRUE(s.rows("?Browse").empty());
  s.choose_tab("?CurrentTab", "Te ontvangen");
  EXPECT_EQ(s.rows("?Browse").size(), 1u);
  s.close();
  debtor.result();
}

}  // namespace
}  // namespace ovtrade::testing
