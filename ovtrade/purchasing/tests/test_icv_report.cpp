// The EU listings: which journal documents the acquisitions and the supplies list (ledger line
// 0, the period's ends included, the own country and other kinds and countries left out), the
// sheet with its subtotal and country rows, the printed listing with its grand total; the
// export per article with its rounded weights and subtotals, amounts at the document's or the
// currency's rate and the message of a currency without one; and the options window.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovcodes/tests/report_support.h"
#include "ovcodes/tests/screens_support.h"
#include "ovlogic/tests/trade_world.h"
#include "ovtrade/purchasing/icv_report.h"
#include "ovtrade/purchasing/tests/purchase_report_test.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/office/desktop_open.h"
#include "runtime/report/devices.h"
#include "runtime/report/preview.h"
#include "tests/report_fixture.h"
#include "tests/xlsx_reader.h"

namespace ovtrade::purchasing::testing {
namespace {

using ovcodes::testing::raw_insert;
using ovlogic::testing::dec;
using ovtrade::testing::strip;
using rt::office::testing::XlsxSheet;
using rt::ui::testing::Screen;
using Texts = std::vector<std::string>;

// The period nearly every test here asks for; fixture rows are dated on both of these days to show
// that the ends count.
const rt::DateNum march1 = rt::make_date(2026, 3, 1), march31 = rt::make_date(2026, 3, 31);

TEST(IcvRules, ThePeriodIsThePreviousMonthAndAWeightIsRoundedPerRow) {
  // The day in the month plays no part: 15 April gives the whole of March, and 1 January goes back
  // into December of the year before.
  const Period p = previous_month(rt::make_date(2026, 4, 15));
  EXPECT_EQ(p.from, march1);
  EXPECT_EQ(p.to, march31);
  EXPECT_EQ(previous_month(rt::make_date(2026, 1, 1)).from, rt::make_date(2025, 12, 1));
  // 2.5 × 0.3 = 0.75 becomes 1 and 5 × 0.3 = 1.5 becomes 2, so a half goes up. An article without
  // a weight stays at 0.
  EXPECT_EQ(row_weight(dec("2.5"), dec("0.3")), dec("1"));
  EXPECT_EQ(row_weight(dec("5"), dec("0.3")), dec("2"));
  EXPECT_EQ(row_weight(dec("5"), dec("0")), dec("0"));
}

// Adds the relations and journal documents of the listings to the shared report world. The tests
// choose which of them to insert, as the export per article needs the relations but not the
// journal.
class IcvTest : public PurchaseReportTest {
protected:
  void SetUp() override {
    PurchaseReportTest::SetUp();
    // With a booking date in April the options window proposes March 2026, the month that the rows
    // below are dated in.
    GLO::BOEKINGSDATUM = rt::make_date(2026, 4, 15);
  }

  // Countries NL (own), DE and BE in the EU, US outside; creditors in DE (two), BE, NL and
  // the US, a debtor in DE.
  static void relations() {
    struct Country {
      const char *code, *name;
      int eu, cbs;
    };
    // NL is marked as an EU country too, so its creditor can only drop out of the listing because
    // NL is the administration's own country. The number 4 of DE comes back as "004" in print.
    for (const Country& c : {Country{"NL", "Nederland", 1, 1}, Country{"DE", "Duitsland", 1, 4},
                             Country{"BE", "België", 1, 17}, Country{"US", "Verenigde Staten", 0, 400}})
      raw_insert(Access::LAND, [&] {
        LND.CODE = c.code;
        LND.NAAM = c.name;
        LND.EU = c.eu;
        LND.CBS = c.cbs;
      });
    struct Relation {
      std::int32_t number;
      const char *kind, *name, *country, *vat;
    };
    // The rows are deliberately out of order: 710 goes in before 700, and 705 last. The listing's
    // order by country and relation therefore cannot come from the order of insertion.
    for (const Relation& r : {Relation{710, "C", "Müller GmbH", "DE", "DE123"}, Relation{700, "C", "Janssens", "BE", "BE9"},
                              Relation{720, "C", "De Vries", "NL", "NL1"}, Relation{730, "C", "Smith Inc", "US", ""},
                              Relation{740, "D", "Schmidt", "DE", "DE456"}, Relation{705, "C", "Bauer", "DE", "DE789"}})
      raw_insert(Access::RELATIE, [&] {
        REL.NUMMER = r.number;
        REL.SOORT = r.kind;
        REL.NAAM = r.name;
        REL.PLAATS = "Plaats " + std::to_string(r.number);
        REL.LAND = r.country;
        REL.BTWREGNR = r.vat;
      });
  }

  // Inserts the relations itself, so a test calls either this or relations(), not both.
  static void journal() {
    relations();
    struct Document {
      std::int32_t id, relation, number, invoice;
      rt::DateNum date;
      const char* amount;  // line 0; line 1 the counter
    };
    // Documents 1 and 2 lie on the period's first and last day and 4 on the day before it.
    // Document 5 is of the own country, 6 from outside the EU and 7 of a debtor. The amount 999.00
    // on the three that no listing may show makes a leak easy to see in a total.
    for (const Document& d : {Document{1, 710, 11, 501, march1, "-100.00"}, Document{2, 710, 12, 502, march31, "-50.50"},
                              Document{3, 700, 13, 503, rt::make_date(2026, 3, 15), "-20.00"},
                              Document{4, 710, 14, 504, rt::make_date(2026, 2, 28), "-999.00"},
                              Document{5, 720, 15, 505, march1, "-999.00"}, Document{6, 730, 16, 506, march1, "-999.00"},
                              Document{7, 740, 17, 507, march1, "300.00"}, Document{8, 705, 18, 508, march1, "-5.00"}}) {
      raw_insert(Access::DAGBOEKJOURNAAL, [&] {
        DBJ.ID = d.id;
        DBJ.RELATIE = d.relation;
        DBJ.STUKNUMMER = d.number;
        DBJ.FACTUUR = d.invoice;
        DBJ.DATUM = d.date;
      });
      for (const auto& [line, amount] : {std::pair{"0", d.amount}, std::pair{"1", "7.77"}})
        raw_insert(Access::GROOTBOEKJOURNAAL, [&] {
          GBJ.ID = d.id;
          // The line number is a decimal, not an integer, because ledger lines may be numbered 1.1
          // and 1.2.
          GBJ.REGEL = dec(line);
          GBJ.BEDRAG = dec(amount);
          GBJ.RELATIE = d.relation;
        });
    }
  }

  template <class F>
  std::optional<XlsxSheet> sheet(F report, Texts* told = nullptr) {
    return sheet_of(report, told);
  }

  // Kept apart from the tests so that the same checks run on the default store and on the data
  // server.
  void listing();
};

// A sheet shorter than expected gives a row "(none)", which fails the comparison instead of
// reading past the end.
Texts row_of(const std::vector<Texts>& rows, std::size_t r) { return r < rows.size() ? rows[r] : Texts{"(none)"}; }

// Checks the selected lines first and the sheet made from them after that, so a failure shows
// whether the selection or the layout is at fault.
void IcvTest::listing() {
  journal();
  // The acquisitions: creditors in DE and BE, the period's first and last day included, line 0
  // only, its sign reversed.
  Texts listed;
  // Country, relation and document number in one text pin down both the selection and its order:
  // BE before DE, then 705 before 710, then 11 before 12.
  for (const IcvLine& l : icv_lines("", march1, march31))
    listed.push_back(l.country + " " + std::to_string(l.relation) + " " + std::to_string(l.document) + " " +
                     l.amount.to_string());
  EXPECT_EQ(listed, (Texts{"BE 700 13 20.00", "DE 705 18 5.00", "DE 710 11 100.00", "DE 710 12 50.50"}));
  listed.clear();
  // The kind "L" turns the choice round: only the debtor 740 is left, and the creditors disappear.
  for (const IcvLine& l : icv_lines("L", march1, march31)) listed.push_back(std::to_string(l.relation));
  EXPECT_EQ(listed, Texts{"740"});

  const auto s = sheet([] { ReportICV("", march1, march31, "E"); });
  ASSERT_TRUE(s.has_value());
  // Fourteen rows of seven columns, with "-" for an empty cell. rows[n] is sheet row n + 1, so
  // rows[3] below is the row whose cells are called A4 to G4 further on.
  const auto rows = ovcodes::testing::sheet_cells(*s, 14, 7);
  EXPECT_EQ(row_of(rows, 0)[0], "Intracommunautaire verwerving (ICV) tijdvak 01-03-2026 t/m 31-03-2026");
  EXPECT_EQ(row_of(rows, 2), (Texts{"Land", "Leverancier", "Plaats", "BTW reg.nr.", "Factuur", "Datum", "Bedrag"}));
  // A date reads as its serial number here: 46096 is 15 March 2026, 46082 the first and 46112 the
  // last day of that month.
  EXPECT_EQ(row_of(rows, 3), (Texts{"BE", "Janssens", "Plaats 700", "BE9", "503", "46096", "20"}));
  // A relation closes with its subtotal, a country with its total and an empty row. BE has one
  // supplier, so both amounts are 20.
  EXPECT_EQ(row_of(rows, 4), (Texts{"-", "-", "-", "-", "-", "Subtotaal", "20"}));
  EXPECT_EQ(row_of(rows, 5), (Texts{"-", "-", "-", "-", "-", "Totaal BE", "20"}));
  EXPECT_EQ(row_of(rows, 6), Texts(7, "-"));
  EXPECT_EQ(row_of(rows, 7), (Texts{"DE", "Bauer", "Plaats 705", "DE789", "508", "46082", "5"}));
  EXPECT_EQ(row_of(rows, 8), (Texts{"-", "-", "-", "-", "-", "Subtotaal", "5"}));
  EXPECT_EQ(row_of(rows, 9)[0], "DE");
  EXPECT_EQ(row_of(rows, 10), (Texts{"DE", "Müller GmbH", "Plaats 710", "DE123", "502", "46112", "50.5"}));
  // Müller's two invoices: 100 + 50.5 = 150.5. With Bauer's 5 the total of DE below is 155.5.
  EXPECT_EQ(row_of(rows, 11), (Texts{"-", "-", "-", "-", "-", "Subtotaal", "150.5"}));
  EXPECT_EQ(row_of(rows, 12), (Texts{"-", "-", "-", "-", "-", "Totaal DE", "155.5"}));
  EXPECT_EQ(row_of(rows, 13), Texts(7, "-"));
  // Title, column headings, subtotal and country total are bold. The cell is asserted to exist
  // before it is read, as a missing one would otherwise be a null pointer.
  for (const char* ref : {"A1", "A3", "G3", "F5", "G5", "F6"}) {
    SCOPED_TRACE(ref);
    ASSERT_NE(s->cell(ref), nullptr);
    EXPECT_TRUE(s->cell(ref)->bold);
  }
  EXPECT_FALSE(s->cell("A4")->bold);
  // The amount is a real number with a format, so it can be added up in the sheet, while the
  // invoice number is stored as text although it has digits only.
  EXPECT_EQ(s->cell("G4")->type, "n");
  EXPECT_EQ(s->cell("G4")->number_format, "#,##0.00");
  EXPECT_EQ(s->cell("E4")->type, "s");
  EXPECT_EQ(s->cell("F4")->number_format, "dd-mm-yyyy");  // a date cell: 15 March 2026
  // Columns count from 1 here, so 2 is the supplier's name and 7 the amount. The margin of 1
  // leaves room for how a width is stored.
  EXPECT_NEAR(s->columns.at(2).width, 30, 1);
  EXPECT_NEAR(s->columns.at(7).width, 14, 1);
}

TEST_F(IcvTest, TheListingTakesLineZeroOfTheKindsDocumentsInOtherEuCountries) { listing(); }

TEST_F(IcvTest, TheListingIsTheSameOnTheDataServer) {
  // Without a data server the test ends here and checks nothing.
  if (!use_data_server()) return;
  listing();
}

TEST_F(IcvTest, ThePrintedListingHasTheRelationOnceItsSubtotalsAndTheGrandTotal) {
  journal();
  // The report stays in its preview window until that is closed, so it runs beside the test, which
  // looks at the window in the meantime.
  auto run = driver_->start("ReportICV", [] {
    ReportICV("", march1, march31, "P");
    return 0;
  });
  Screen preview = driver_->wait_for("Afdrukvoorbeeld Intracommunautaire verwerving (ICV)");
  // The pages are fetched by the window's id and read before the preview is closed. Only the first
  // page is looked at, which has to hold the whole listing.
  const auto pages = rt::report::preview_pages(preview.ref().id());
  Texts texts;
  ASSERT_TRUE(pages && pages->count() > 0);
  for (const std::string& t : rt::report::fixture::reading_order(*pages->page(0)))
    if (!strip(t).empty()) texts.push_back(strip(t));
  preview.press("?Sluiten");
  run.result();
  // Compares whole texts, so "Totaal" does not count "Subtotaal" or "Totaal generaal".
  const auto count = [&texts](const std::string& t) { return std::count(texts.begin(), texts.end(), t); };
  EXPECT_EQ(count("Tijdvak: 01-03-2026 t/m 31-03-2026"), 1);
  EXPECT_EQ(count("Bedrag in E"), 1);
  EXPECT_EQ(count("Müller GmbH"), 1);  // its name on its first line only
  // One subtotal for each of Janssens, Bauer and Müller, and one total for each of BE and DE.
  EXPECT_EQ(count("Subtotaal"), 3);
  EXPECT_EQ(count("Totaal"), 2);
  EXPECT_EQ(count("Duitsland"), 1);
  EXPECT_EQ(count("004"), 1);
  EXPECT_EQ(count("150,50"), 1);
  EXPECT_EQ(count("155,50"), 1);
  EXPECT_EQ(count("Totaal generaal"), 1);
  // 20 for BE and 155.50 for DE make 175.50.
  EXPECT_EQ(count("175,50"), 1);
  EXPECT_EQ(count("De Vries"), 0);
  EXPECT_EQ(count("Schmidt"), 0);
}

TEST_F(IcvTest, AnEmptyPeriodOpensNoSheet) {
  journal();
  // None of the journal's documents is dated in January 2025. The report then opens no document,
  // and sheet_of() gives no sheet.
  EXPECT_FALSE(sheet([] { ReportICV("", rt::make_date(2025, 1, 1), rt::make_date(2025, 1, 31), "E"); }).has_value());
}

// Purchase lines received in March: Müller (DE) twice the same article on two orders and a
// second article; Janssens (BE) in dollars at the currency's rate and at the order's own.
void purchases(const char* dollar_rate = "0.9") {
  // The euro has rate 1. The dollar's rate is a parameter, so that a test can pass "0" for a
  // currency without one.
  raw_insert(Access::VALUTA, [] {
    VAL.CODE = "EUR";
    VAL.KOERS = dec("1");
  });
  raw_insert(Access::VALUTA, [=] {
    VAL.CODE = "USD";
    VAL.KOERS = dec(dollar_rate);
  });
  // The two weights of 0.3 give products that need rounding; 1.25 gives a whole number, 8 × 1.25 =
  // 10.
  for (auto [code, description, weight, goods] :
       {std::tuple{"W1", "Tarwe", "0.3", 10019000.0}, std::tuple{"W2", "Gerst", "0.3", 10039000.0},
        std::tuple{"W3", "Mais", "1.25", 10059000.0}})
    raw_insert(Access::ARTIKEL, [&] {
      ART.CODE = code;
      ART.OMSCHRIJVING = description;
      ART.GEWICHT = dec(weight);
      ART.STATISTIEKCODE = goods;
    });
  struct Order {
    std::int32_t id, supplier;
    const char *currency, *rate;
  };
  // A rate of 0 on an order leaves the conversion to the currency's rate. Only order 4 has a rate
  // of its own, and order 5 is of the Dutch supplier, whose lines must stay out.
  for (const Order& o : {Order{1, 710, "EUR", "0"}, Order{2, 710, "EUR", "0"}, Order{3, 700, "USD", "0"},
                         Order{4, 700, "USD", "0.8"}, Order{5, 720, "EUR", "0"}})
    raw_insert(Access::INKOOPORDER, [&] {
      IKO.ID = o.id;
      IKO.NUMMER = o.id;
      IKO.RELATIE = o.supplier;
      IKO.VALUTA = o.currency;
      IKO.KOERS = dec(o.rate);
      IKO.STATUS = 9;
    });
  struct Line {
    std::int32_t order;
    const char *article, *received, *amount;
    rt::DateNum date;
  };
  // The line number runs on over all the orders, so no two lines share a key whatever order they
  // belong to.
  int n = 0;
  // The two lines of 100 pieces and 999 must not be exported: one was received on 28 February, the
  // other belongs to the Dutch supplier's order 5.
  for (const Line& l : {Line{1, "W1", "2.5", "10.40", march1}, Line{2, "W1", "2.5", "10.40", march31},
                        Line{1, "W2", "2.5", "7.00", march1}, Line{3, "W3", "4", "100.00", march1},
                        Line{4, "W3", "4", "100.00", march1}, Line{1, "W1", "100", "999", rt::make_date(2026, 2, 28)},
                        Line{5, "W1", "100", "999", march1}})
    raw_insert(Access::REGEL, [&] {
      REG.INKOOPID = l.order;
      REG.INKOOPREGEL = dec(std::to_string(++n).c_str());
      REG.ARTIKEL = l.article;
      REG.GELEVERD = dec(l.received);
      REG.BEDRAG = dec(l.amount);
      REG.MAGAZIJNDATUM = l.date;
    });
}

TEST_F(IcvTest, TheExportPerArticleSumsRoundsTheWeightsPerRowAndConvertsOnce) {
  relations();
  purchases();
  // Only the relations and purchases are inserted, so the export draws on purchase lines and needs
  // no journal.
  const auto s = sheet([] { ExcelICVartikel(march1, march31); });
  ASSERT_TRUE(s.has_value());
  const auto rows = ovcodes::testing::sheet_cells(*s, 9, 10);
  EXPECT_EQ(row_of(rows, 0), (Texts{"Land", "Leverancier", "Naam", "BTW reg.nr.", "Artikelcode", "Omschrijving",
                                    "Goederencode", "Aantal", "Gewicht", "Bedrag"}));
  // Janssens: 100 dollars at the currency's 0,9 and 100 at the order's own 0,8.
  EXPECT_EQ(row_of(rows, 1), (Texts{"BE", "700", "Janssens", "BE9", "W3", "Mais", "10059000", "8", "10", "170"}));
  EXPECT_EQ(row_of(rows, 2), (Texts{"-", "-", "-", "-", "-", "-", "Subtotaal", "8", "10", "170"}));
  EXPECT_EQ(row_of(rows, 3), (Texts{"-", "-", "-", "-", "-", "-", "Totaal (BE)", "8", "10", "170"}));
  EXPECT_EQ(row_of(rows, 4), Texts(10, "-"));
  // Two orders' lines of one article make one row: 5 × 0,3 = 1,5 gives 2; 2,5 × 0,3 = 0,75
  // gives 1; the subtotal sums the rounded rows (3, not 2,25 rounded).
  EXPECT_EQ(row_of(rows, 5), (Texts{"DE", "710", "Müller GmbH", "DE123", "W1", "Tarwe", "10019000", "5", "2", "21"}));
  EXPECT_EQ(row_of(rows, 6), (Texts{"DE", "710", "Müller GmbH", "DE123", "W2", "Gerst", "10039000", "2.5", "1", "7"}));
  // Sums of the two rows above: 5 + 2.5 = 7.5 pieces, weight 2 + 1 = 3 and amount 21 + 7 = 28.
  EXPECT_EQ(row_of(rows, 7), (Texts{"-", "-", "-", "-", "-", "-", "Subtotaal", "7.5", "3", "28"}));
  EXPECT_EQ(row_of(rows, 8), (Texts{"-", "-", "-", "-", "-", "-", "Totaal (DE)", "7.5", "3", "28"}));
  for (const char* ref : {"A1", "G3", "J4", "G8"}) {
    SCOPED_TRACE(ref);
    EXPECT_TRUE(s->cell(ref)->bold);
  }
  EXPECT_FALSE(s->cell("A2")->bold);
  // The weight is a number and the supplier's number is text, as a number that only identifies is
  // not for adding up.
  EXPECT_EQ(s->cell("I6")->type, "n");
  EXPECT_EQ(s->cell("B6")->type, "s");
  EXPECT_NEAR(s->columns.at(1).width, 5, 1);
  EXPECT_NEAR(s->columns.at(3).width, 30, 1);
}

TEST_F(IcvTest, ACurrencyWithoutARateStopsTheExportWithItsMessage) {
  relations();
  // Order 3 has no rate of its own and now finds none with its currency either. That one order is
  // enough to stop the whole export: no sheet opens, although the euro lines could be converted.
  purchases("0");
  Texts told;
  EXPECT_FALSE(sheet([] { ExcelICVartikel(march1, march31); }, &told).has_value());
  // Asserted before the texts are read, since told[0] does not exist when no message came.
  ASSERT_EQ(told.size(), 1u);
  // Only the parts that matter are looked for, the error title and the currency's code, so the
  // rest of the wording is free to change.
  EXPECT_NE(told[0].find("Fout: "), std::string::npos) << told[0];
  EXPECT_NE(told[0].find("USD"), std::string::npos) << told[0];
}

TEST_F(IcvTest, TheOptionsWindowOffersTheExportPerArticleOnlyForASheetOfAcquisitions) {
  relations();
  purchases();
  // The window waits for its user, so it runs beside the test, and run.screen() gives what it
  // shows.
  auto run = driver_->start("PresetICV", [] {
    PresetICV("");
    return 0;
  });
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Intracommunautaire verwerving (ICV)");
  // The proposed period is the month before the booking date of 15 April.
  EXPECT_EQ(strip(s.value("?LOC:Van")), "1-03-2026");
  EXPECT_EQ(strip(s.value("?LOC:Tot")), "31-03-2026");
  EXPECT_FALSE(s.enabled("?LOC:Intrastat"));
  // A new first day moves the last day to the end of the same month: 14 February gives 28
  // February, whatever stood there before.
  s.type("?LOC:Van", "14-2-2026");
  EXPECT_EQ(strip(s.value("?LOC:Tot")), "28-02-2026");
  // Back to March, because the purchase lines to export were received in that month.
  s.type("?LOC:Van", "1-3-2026");
  // The export per article exists as a sheet only, so its check box opens up once Excel is chosen.
  s.choose("?Uitvoer", "Excel");
  EXPECT_TRUE(s.enabled("?LOC:Intrastat"));
  s.check("?LOC:Intrastat", true);
  s.press("?OK");
  run.result();
  const auto opened = documents_->opened();
  ASSERT_EQ(opened.size(), 1u);
  // "Goederencode" heads a column of the export per article and does not occur in the listing, so
  // it tells which of the two was run.
  EXPECT_EQ(rt::office::testing::read_xlsx(opened.back()).at(0).cell("G1")->value, "Goederencode");

  auto supplies = driver_->start("PresetICV", [] {
    PresetICV("L");
    return 0;
  });
  Screen l = supplies.screen();
  EXPECT_EQ(l.caption(), "Intracommunautaire leveringen en diensten (ICP)");
  // For the supplies the check box is not merely disabled but absent, so asking for the control
  // throws.
  EXPECT_ANY_THROW((void)l.control("?LOC:Intrastat"));
  // Cancelling ends the run without a report; result() then waits for nothing more than the closed
  // window.
  l.press("?Annuleren");
  supplies.result();
}

// The options windows as the Qt front end draws them, offscreen (ovtrade_icv*.png beside the
// test program).
class IcvShots : public ovcodes::testing::ScreensOn<IcvTest> {};

TEST_F(IcvShots, TheOptionsWindows) {
  // Both kinds get a picture, as their windows differ: "ovtrade_icv.png" for the acquisitions and
  // "ovtrade_icv_icp.png" for the supplies.
  for (const char* kind : {"", "L"}) {
    auto run = driver_->start("PresetICV", [kind] {
      PresetICV(kind);
      return 0;
    });
    Screen s = run.screen();
    // The window has to be drawn completely before the picture is taken.
    settle();
    EXPECT_TRUE(app_->save_screenshot(s.ref().id(), std::string("ovtrade_icv") + (*kind ? "_icp" : "") + ".png"));
    s.press("?Annuleren");
    run.result();
  }
}

}  // namespace
}  // namespace ovtrade::purchasing::testing
