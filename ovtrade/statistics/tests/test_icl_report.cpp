// The EU supplies listing: which invoices it lists (numbered, without VAT, to customers in
// other EU countries, the own country as the workstation names it), the invoice sheet with its
// converted amounts and its 3b line, the printed listing with its groups and totals, the
// warning of 3b postings without invoices, the export per article at each invoice's rate, and
// the options window.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovcodes/tests/report_support.h"
#include "ovcodes/tests/screens_support.h"
#include "ovtrade/statistics/icl_report.h"
#include "ovtrade/statistics/tests/stats_test.h"
#include "runtime/report/preview.h"
#include "tests/report_fixture.h"
#include "tests/xlsx_reader.h"

namespace ovtrade::statistics::testing {
namespace {

using ovcodes::testing::raw_insert;
using ovtrade::testing::dec;
using ovtrade::testing::strip;
using rt::office::testing::XlsxSheet;
using rt::ui::testing::Screen;
using Texts = std::vector<std::string>;

// Both days are part of the stretch: invoice 3008 is dated on the first and 3007 on the last, and
// the tests expect both.
const rt::DateNum march1 = rt::make_date(2026, 3, 1), march31 = rt::make_date(2026, 3, 31);

// Countries NL (own), DE, BE in the EU, US outside; two customers in Germany, one in Belgium,
// the Netherlands and the US; March's invoices with and without VAT, a draft, one in dollars;
// the ledger's 3b postings in March and April.
void icl_world() {
  struct Country {
    const char *code, *name;
    int eu, cbs;
  };
  // The last number is the country's statistics code; the printed listing shows it in three
  // digits, so 4 is expected as 004 and 17 as 017.
  for (const Country& c : {Country{"NL", "Nederland", 1, 1}, Country{"DE", "Duitsland", 1, 4},
                           Country{"BE", "België", 1, 17}, Country{"US", "Verenigde Staten", 0, 400}})
    raw_insert(Access::LAND, [&] {
      LND.CODE = c.code;
      LND.NAAM = c.name;
      LND.EU = c.eu;
      LND.CBS = c.cbs;
    });
  struct Customer {
    std::int32_t number;
    const char *name, *country, *vat;
  };
  for (const Customer& c : {Customer{900, "Müller GmbH", "DE", "DE123"}, Customer{901, "Bauer KG", "DE", "DE789"},
                            Customer{902, "Janssens", "BE", "BE9"}, Customer{903, "De Vries", "NL", "NL1"},
                            Customer{904, "Smith Inc", "US", ""}})
    raw_insert(Access::RELATIE, [&] {
      REL.NUMMER = c.number;
      REL.SOORT = "D";
      REL.NAAM = c.name;
      REL.ADRES = "Straat " + std::to_string(c.number);
      REL.POSTCODE = "D-1234";
      REL.PLAATS = "Plaats " + std::to_string(c.number);
      REL.LAND = c.country;
      REL.BTWREGNR = c.vat;
    });
  // The weights are chosen for their rounding: 2 × 1.25 = 2.5 lies exactly on a half, and 3 × 0.3
  // = 0.9 would be lost if it were cut off.
  for (auto [code, weight, goods] : {std::tuple{"A1", "0.3", 84248200.0}, std::tuple{"A2", "1.25", 10019000.0}})
    raw_insert(Access::ARTIKEL, [&] {
      ART.CODE = code;
      ART.OMSCHRIJVING = std::string("Artikel ") + code;
      ART.GEWICHT = dec(weight);
      ART.STATISTIEKCODE = goods;
    });
  struct Invoice {
    std::int32_t id, number, customer;
    rt::DateNum date;
    const char *currency, *rate, *exclusive, *inclusive;
  };
  const auto march = [](int day) { return rt::make_date(2026, 3, day); };
  // Each invoice to be left out fails on one point: VAT makes the two totals differ, the customer
  // is in the own country or outside the EU, the number is 0, or the date is in February. A wrong
  // listing so points at the condition that broke.
  for (const Invoice& i : {Invoice{1, 3001, 900, march(3), "EUR", "1", "500.00", "500.00"},
                           Invoice{2, 3002, 900, march(4), "USD", "1.123456", "1000.00", "1000.00"},
                           Invoice{3, 3003, 900, march(5), "EUR", "1", "100.00", "121.00"},   // VAT charged
                           Invoice{4, 3004, 903, march(6), "EUR", "1", "100.00", "100.00"},   // own country
                           Invoice{5, 3005, 904, march(7), "EUR", "1", "100.00", "100.00"},   // outside the EU
                           Invoice{6, 0, 901, march(8), "EUR", "1", "100.00", "100.00"},      // a draft
                           Invoice{7, 3007, 901, march31, "EUR", "1", "200.00", "200.00"},
                           Invoice{8, 3008, 902, march1, "EUR", "1", "300.00", "300.00"},
                           Invoice{9, 2999, 900, rt::make_date(2026, 2, 28), "EUR", "1", "100.00", "100.00"}})
    raw_insert(Access::VERKOOPFACTUUR, [&] {
      VKF.ID = i.id;
      VKF.NUMMER = i.number;
      VKF.RELATIE = i.customer;
      VKF.DATUM = i.date;
      VKF.VALUTA = i.currency;
      VKF.KOERS = dec(i.rate);
      VKF.TOTAALEXCLUSIEF = dec(i.exclusive);
      VKF.TOTAALINCLUSIEF = dec(i.inclusive);
    });
  struct Line {
    std::int32_t invoice;
    const char *article, *delivered, *amount;
  };
  int n = 0;
  // The lines of a listed invoice add up to its total without VAT, such as 200.00 + 300.00 for
  // 3001. Lines of invoices to be left out deliver 9 pieces, a quantity that would stand out in
  // the export per article.
  for (const Line& l : {Line{1, "A1", "2", "200.00"}, Line{1, "A2", "5", "300.00"}, Line{2, "A1", "1", "1000.00"},
                        Line{3, "A1", "9", "100.00"}, Line{4, "A1", "9", "100.00"}, Line{6, "A1", "9", "100.00"},
                        Line{7, "A1", "4", "200.00"}, Line{8, "A2", "2", "300.00"}, Line{9, "A1", "9", "100.00"}})
    raw_insert(Access::REGEL, [&] {
      REG.VERKOOPFACTUUR = l.invoice;
      REG.VERKOOPPAKBONREGEL = dec(std::to_string(++n).c_str());
      REG.ARTIKEL = l.article;
      REG.GELEVERD = dec(l.delivered);
      REG.BEDRAG = dec(l.amount);
    });
  // The rubric sits on the account, not on the postings: those below reach 3b only through account
  // 8050.
  raw_insert(Access::SCHEMA, [] {
    SCH.NUMMER = 8050;
    SCH.NAAM = "Omzet ICP";
    SCH.OB = "3b";
  });
  std::int32_t id = 100;
  // Credits are negative in the ledger and the reports show them positive, so March reads
  // 2.000,00. April has a posting but no invoice, which is the case the warning is for.
  for (auto [period, amount] : {std::pair{3, "-2000.00"}, std::pair{4, "-50.00"}})
    raw_insert(Access::GROOTBOEKJOURNAAL, [&] {
      GBJ.ID = ++id;
      GBJ.REGEL = dec("1");
      GBJ.BOEKJAAR = 2026;
      GBJ.PERIODE = period;
      GBJ.REKENING = 8050;
      GBJ.BEDRAG = dec(amount);
    });
}

// A row that is not there compares as "(none)", so a comparison with a whole expected row fails
// with a readable text instead of reading past the end.
Texts row_at(const std::vector<Texts>& rows, std::size_t r) { return r < rows.size() ? rows[r] : Texts{"(none)"}; }

class IclReport : public StatsTest {
protected:
  void SetUp() override {
    StatsTest::SetUp();
    GLO::BOEKINGSDATUM = rt::make_date(2026, 4, 15);
  }
  void TearDown() override {
    // The settings path is a global that outlives the test. One test points it at a file naming
    // Belgium as own country, and a later test would otherwise start with that path.
    CON::VOORKEUREN = "";
    StatsTest::TearDown();
  }
  template <class F>
  std::optional<XlsxSheet> sheet(F report, Texts* told = nullptr) {
    return sheet_of(report, told);
  }
};

TEST_P(IclReport, TheListingTakesNumberedInvoicesWithoutVatToOtherEuCountries) {
  icl_world();
  // Builds one string per invoice of country, customer, number and converted amount. The expected
  // lists run in that order: by country, then customer, then invoice number.
  const auto listed = [](rt::DateNum from, rt::DateNum to) {
    std::vector<IclInvoice> lines;
    EXPECT_TRUE(icl_invoices(from, to, lines));
    Texts out;
    for (const IclInvoice& l : lines)
      out.push_back(l.country + " " + std::to_string(l.customer) + " " + std::to_string(l.invoice) + " " +
                    l.amount.to_string());
    return out;
  };
  // The dollar invoice: 1000,00 at 1,123456 is 1123,46.
  EXPECT_EQ(listed(march1, march31), (Texts{"BE 902 3008 300.00", "DE 900 3001 500.00", "DE 900 3002 1123.46",
                                            "DE 901 3007 200.00"}));
  // With Belgium the own country, the Dutch customer is listed and the Belgian one is not.
  const std::filesystem::path ini = folder_ / "appset.ini";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the listing reads it.
  std::ofstream(ini) << "[AppSet]\nEigenLandcode=BE\n";
  CON::VOORKEUREN = ini.string();
  // Invoice 3004 appears although nothing in the data changed: the Netherlands is an EU country
  // like the others once it is no longer the own one.
  EXPECT_EQ(listed(march1, march31), (Texts{"DE 900 3001 500.00", "DE 900 3002 1123.46", "DE 901 3007 200.00",
                                            "NL 903 3004 100.00"}));
}

TEST_P(IclReport, TheInvoiceSheetConvertsForeignInvoicesAndSetsThe3bAmountBesideTheTotal) {
  icl_world();
  const auto s = sheet([] { ExcelICL(march1, march31); });
  ASSERT_TRUE(s.has_value());
  // Seven rows: the header, the four listed invoices, the total, and one beyond it.
  const auto rows = ovcodes::testing::sheet_cells(*s, 7, 12);
  EXPECT_EQ(row_at(rows, 0), (Texts{"Afnemer", "Naam", "Adres", "Postcode + Plaats", "Land", "BTW-nummer", "Factuur",
                                    "Datum", "Bedrag in E", "Valuta", "Koers", "Bedrag in VV"}));
  // An invoice in euros leaves the rate and the foreign amount empty. 3002 below fills both, 1000
  // at 1.123456, beside its converted 1123.46.
  EXPECT_EQ(row_at(rows, 1), (Texts{"902", "Janssens", "Straat 902", "D-1234 Plaats 902", "BE", "BE9", "3008", "46082",
                                    "300", "EUR", "-", "-"}));
  EXPECT_EQ(row_at(rows, 3), (Texts{"900", "Müller GmbH", "Straat 900", "D-1234 Plaats 900", "DE", "DE123", "3002",
                                    "46085", "1123.46", "USD", "1.123456", "1000"}));
  EXPECT_EQ(row_at(rows, 4)[6], "3007");
  // The booked amount is a sentence in the name column of the total row. It comes from the
  // ledger's March postings and need not equal the invoices, which add up to 2123.46 here.
  EXPECT_EQ(row_at(rows, 5)[1], "In deze boekingsperiode heeft u geboekt op rubriek 3b: 2.000,00");
  EXPECT_EQ(row_at(rows, 5)[7], "Totaal");
  // Stops the test when the total cell is missing, since the next check reads through the pointer.
  ASSERT_NE(s->cell("I6"), nullptr);
  EXPECT_EQ(s->cell("I6")->formula, "SUM(I2:I5)");
  // The amounts must be stored as numbers, because SUM skips text cells in a range.
  EXPECT_EQ(s->cell("I2")->type, "n");
  EXPECT_EQ(s->cell("H2")->number_format, "dd-mm-yyyy");
  EXPECT_EQ(s->cell("E2")->type, "s");
  EXPECT_TRUE(s->cell("A1")->bold);
  EXPECT_NEAR(s->columns.at(2).width, 30, 1);
}

TEST_P(IclReport, Postings3bWithoutInvoicesWarnAndNothingElseOpens) {
  icl_world();
  const rt::DateNum april1 = rt::make_date(2026, 4, 1), april30 = rt::make_date(2026, 4, 30);
  const rt::DateNum may1 = rt::make_date(2026, 5, 1), may31 = rt::make_date(2026, 5, 31);
  struct Case {
    rt::DateNum from, to;
    bool sheet;
    // April has a 3b posting of 50.00 and no invoices, which gives the warning; May has neither
    // and gives the ordinary message. Both are tried for the sheet and for the printed listing.
    const char* told;
  } cases[] = {
      {april1, april30, true,
       "LET OP, geen facturen in overzicht: Er hebben in de opgegeven periode wel boekingen op rubriek 3b plaatsgevonden."},
      {april1, april30, false,
       "LET OP, geen facturen in overzicht: Er hebben in de opgegeven periode wel boekingen op rubriek 3b plaatsgevonden."},
      {may1, may31, true, "Geen items: Er zijn geen gegevens gevonden voor verwerking."},
      {may1, may31, false, "Geen items: Er zijn geen gegevens gevonden voor verwerking."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told);
    Texts told;
    const rt::DateNum from = c.from, to = c.to;
    if (c.sheet) {
      EXPECT_FALSE(sheet([=] { ExcelICL(from, to); }, &told).has_value());
    } else {
      // No preview opens: the run ends after its message.
      (void)sheet([=] { ReportICL(from, to); }, &told);
    }
    // Compares the whole list of messages, so a second message after the expected one fails as
    // well.
    EXPECT_EQ(told, Texts{c.told});
  }
}

TEST_P(IclReport, TheExportPerArticleSumsAtEachInvoicesRate) {
  icl_world();
  const auto s = sheet([] { ExcelICLartikel(march1, march31); });
  ASSERT_TRUE(s.has_value());
  const auto rows = ovcodes::testing::sheet_cells(*s, 11, 10);
  EXPECT_EQ(row_at(rows, 0), (Texts{"Land", "Afnemer", "Naam", "BTW reg.nr.", "Artikelcode", "Omschrijving",
                                    "Goederencode", "Aantal", "Gewicht", "Bedrag"}));
  // Weights per row, half away from zero: 2 × 1,25 = 2,5 gives 3.
  EXPECT_EQ(row_at(rows, 1), (Texts{"BE", "902", "Janssens", "BE9", "A2", "Artikel A2", "10019000", "2", "3", "300"}));
  // Belgium has one customer with one article, so the row, the subtotal and the country's total
  // show the same figures.
  EXPECT_EQ(row_at(rows, 2), (Texts{"-", "-", "-", "-", "-", "-", "Subtotaal", "2", "3", "300"}));
  EXPECT_EQ(row_at(rows, 3), (Texts{"-", "-", "-", "-", "-", "-", "Totaal (BE)", "2", "3", "300"}));
  // Two invoices of one customer for one article make one row; the dollars at their own rate.
  EXPECT_EQ(row_at(rows, 5), (Texts{"DE", "900", "Müller GmbH", "DE123", "A1", "Artikel A1", "84248200", "3", "1", "1323"}));
  // The A1 row above joins 3001 and 3002: 200.00 + 1000.00 × 1.123456 = 1323.456 gives 1323, and 3
  // × 0.3 = 0.9 gives weight 1. Here 5 × 1.25 = 6.25 gives 6.
  EXPECT_EQ(row_at(rows, 6), (Texts{"DE", "900", "Müller GmbH", "DE123", "A2", "Artikel A2", "10019000", "5", "6", "300"}));
  // Pieces 3 + 5 = 8, weight 1 + 6 = 7, amount 1323 + 300 = 1623.
  EXPECT_EQ(row_at(rows, 7), (Texts{"-", "-", "-", "-", "-", "-", "Subtotaal", "8", "7", "1623"}));
  EXPECT_EQ(row_at(rows, 8), (Texts{"DE", "901", "Bauer KG", "DE789", "A1", "Artikel A1", "84248200", "4", "1", "200"}));
  // Customer 901 adds 4 pieces, weight 1 and 200 to customer 900's subtotal: 12, 8 and 1823.
  EXPECT_EQ(row_at(rows, 10), (Texts{"-", "-", "-", "-", "-", "-", "Totaal (DE)", "12", "8", "1823"}));
  EXPECT_NEAR(s->columns.at(1).width, 8, 1);
  // The customer number is stored as text, unlike the amounts on the invoice sheet.
  EXPECT_EQ(s->cell("B2")->type, "s");
}

TEST_P(IclReport, ThePrintedListingGroupsByCountryAndCustomerWithTheBooked3bAmount) {
  icl_world();
  auto run = driver_->start("ReportICL", [] {
    ReportICL(march1, march31);
    return 0;
  });
  // The report runs beside the test and its preview is awaited by title. The texts are taken from
  // the first page before the preview is closed, and only then is the run's result collected.
  Screen preview = driver_->wait_for("Afdrukvoorbeeld Intracommunautaire prestaties (ICP)");
  const auto pages = rt::report::preview_pages(preview.ref().id());
  Texts texts;
  ASSERT_TRUE(pages && pages->count() > 0);
  for (const std::string& t : rt::report::fixture::reading_order(*pages->page(0)))
    if (!strip(t).empty()) texts.push_back(strip(t));
  preview.press("?Sluiten");
  run.result();
  const auto count = [&texts](const std::string& t) { return std::count(texts.begin(), texts.end(), t); };
  EXPECT_EQ(count("Tijdvak: 01-03-2026 t/m 31-03-2026"), 1);
  EXPECT_EQ(count("Bedrag in E"), 1);
  EXPECT_EQ(count("Müller GmbH"), 1);  // on its first invoice only
  // The country's name is printed once for its group, although three German invoices follow.
  EXPECT_EQ(count("Duitsland"), 1);
  EXPECT_EQ(count("004"), 1);
  EXPECT_EQ(count("017"), 1);
  EXPECT_EQ(count("1.123,46"), 1);
  EXPECT_EQ(count("1.623,46"), 1);  // Müller's subtotal
  // One subtotal for each customer listed: 902, 900 and 901.
  EXPECT_EQ(count("Subtotaal"), 3);
  EXPECT_EQ(count("Totaal (DE)"), 1);
  // Germany is 1623.46 + 200.00 = 1823.46; with Belgium's 300.00 the grand total two lines down is
  // 2123.46.
  EXPECT_EQ(count("1.823,46"), 1);
  EXPECT_EQ(count("Totaal generaal"), 1);
  EXPECT_EQ(count("2.123,46"), 1);
  EXPECT_EQ(count("In deze boekingsperiode heeft u geboekt op rubriek 3b:"), 1);
  // The booked amount is a text of its own here, apart from its caption, whereas the sheet joins
  // the two in one cell.
  EXPECT_EQ(count("2.000,00"), 1);
  // Looks for what should have been left out: the customers in the own country and outside the EU,
  // and the invoices with VAT, to the own country and of February.
  for (const char* absent : {"De Vries", "Smith Inc", "3003", "3004", "2999"}) EXPECT_EQ(count(absent), 0) << absent;
}

// Gives the suite its two runs, one with the embedded store and one with the PostgreSQL server.
INSTANTIATE_TEST_SUITE_P(Drivers, IclReport, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

class IclWindow : public StatsWorld {
protected:
  void SetUp() override {
    StatsWorld::SetUp();
    // Mid-April as booking date makes the window propose 1 to 31 March, the month in which the
    // world has its invoices.
    GLO::BOEKINGSDATUM = rt::make_date(2026, 4, 15);
  }
};

TEST_F(IclWindow, TheOptionsOfferTheExportPerArticleForASheetOnly) {
  icl_world();
  auto run = driver_->start("PresetICL", [] {
    PresetICL();
    return 0;
  });
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Intracommunautaire leveringen en diensten (ICP)");
  EXPECT_EQ(strip(s.value("?LOC:Van")), "1-03-2026");
  EXPECT_EQ(strip(s.value("?LOC:Tot")), "31-03-2026");
  // The export per article exists as a sheet only, so its box is closed until Excel is chosen.
  EXPECT_FALSE(s.enabled("?LOC:Intrastat"));
  // A start in mid-February moves the end to 28 February, 2026 being no leap year. The start is
  // then set back so that the export finds March's invoices.
  s.type("?LOC:Van", "14-2-2026");
  EXPECT_EQ(strip(s.value("?LOC:Tot")), "28-02-2026");
  s.type("?LOC:Van", "1-3-2026");
  s.choose("?Uitvoer", "Excel");
  EXPECT_TRUE(s.enabled("?LOC:Intrastat"));
  s.check("?LOC:Intrastat", true);
  s.choose("?Uitvoer", "Printer");
  EXPECT_FALSE(s.enabled("?LOC:Intrastat"));
  // Excel is chosen again to see that the box reopens unticked: going by way of the printer must
  // not bring the earlier tick back.
  s.choose("?Uitvoer", "Excel");
  EXPECT_EQ(s.value("?LOC:Intrastat"), "0");  // cleared by the printer
  s.check("?LOC:Intrastat", true);
  s.press("?OK");
  run.result();
  const auto opened = documents_->opened();
  ASSERT_EQ(opened.size(), 1u);
  // The heading in G1 tells the two sheets apart: the export per article has the goods code there,
  // the invoice sheet has "Factuur".
  EXPECT_EQ(rt::office::testing::read_xlsx(opened.back()).at(0).cell("G1")->value, "Goederencode");
}

// The options window and the listing's preview as the Qt front end draws them, offscreen
// (ovtrade_icl*.png beside the test program).
class IclShots : public ovcodes::testing::ScreensOn<IclWindow> {};

// Each window is given time to settle before it is saved, and closed only afterwards. The test
// checks that the pictures could be saved, not how they look.
TEST_F(IclShots, TheOptionsWindowAndThePreview) {
  icl_world();
  auto options = driver_->start("PresetICL", [] {
    PresetICL();
    return 0;
  });
  Screen s = options.screen();
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_icl.png"));
  s.press("?Annuleren");
  options.result();
  auto run = driver_->start("ReportICL", [] {
    ReportICL(march1, march31);
    return 0;
  });
  Screen preview = driver_->wait_for("Afdrukvoorbeeld Intracommunautaire prestaties (ICP)");
  settle();
  EXPECT_TRUE(app_->save_screenshot(preview.ref().id(), "ovtrade_icl_preview.png"));
  preview.press("?Sluiten");
  run.result();
}

}  // namespace
}  // namespace ovtrade::statistics::testing
