// The added value per invoice: revenue at the invoice's rate against the warehouse cost, the
// percentage 0 without revenue, invoices kept apart even unnumbered, one customer or one
// territory, the sheet's row per invoice and total row, the printed full and short lists, and
// the options window with its filters that exclude each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovcodes/tests/report_support.h"
#include "ovcodes/tests/screens_support.h"
#include "ovlogic/trade_figures.h"
#include "ovtrade/statistics/added_value.h"
#include "ovtrade/statistics/tests/stats_test.h"
#include "runtime/report/preview.h"
#include "tests/report_fixture.h"
#include "tests/xlsx_reader.h"

namespace ovtrade::statistics::testing {
namespace {

using ovcodes::testing::raw_insert;
using ovtrade::testing::dec;
using ovtrade::testing::strip;
using rt::ui::testing::Screen;
using Texts = std::vector<std::string>;

const rt::DateNum av_march1 = rt::make_date(2026, 3, 1), av_march31 = rt::make_date(2026, 3, 31);

// Margin over revenue times 100, rounded to one decimal: 20 of 30 is 66.666 and gives 66.7, -1 of
// 3 gives -33.3. A revenue of 0 gives 0.0 whatever the margin is, so -5 on 0 neither divides by
// zero nor turns negative.
TEST(AddedValueFigures, ThePercentageIsOfTheRevenueToOneDecimalAndZeroWithoutIt) {
  struct Case {
    const char *margin, *revenue, *percentage;
  } cases[] = {{"45", "150", "30.0"}, {"40", "100", "40.0"}, {"5", "50", "10.0"}, {"20", "30", "66.7"},
               {"-5", "0", "0.0"},    {"0", "0", "0.0"},      {"-1", "3", "-33.3"}, {"1", "8", "12.5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.margin) + " / " + c.revenue);
    EXPECT_EQ(ovlogic::margin_percentage(dec(c.margin), dec(c.revenue)).to_string(), c.percentage);
  }
  EXPECT_EQ(ovlogic::at_invoice_rate(dec("10.00"), dec("2")), dec("20.00"));
  EXPECT_EQ(ovlogic::at_invoice_rate(dec("10.01"), dec("1.5")), dec("15.02"));  // 15,015 up
  EXPECT_EQ(ovlogic::at_invoice_rate(dec("10.01"), dec("1")), dec("10.01"));
}

// Customers 700 (territory JA) and 701 (PK); March's invoices: two lines of 5001, 5002 in a
// currency at rate 2, two drafts without a number, 5003 with a line without revenue; one of
// February.
void added_value_world() {
  for (auto [number, name, territory] : {std::tuple{700, "Akkerbouw Jansen", "JA"}, std::tuple{701, "Kwekerij Pieters", "PK"}})
    raw_insert(Access::RELATIE, [&] {
      REL.NUMMER = number;
      REL.SOORT = "D";
      REL.NAAM = name;
      REL.RAYON = territory;
    });
  for (auto [code, name] : {std::pair{"JA", "Jan Akkerman"}, std::pair{"PK", "Piet Klaver"}})
    raw_insert(Access::RAYON, [&] {
      RAY.CODE = code;
      RAY.NAAM = name;
    });
  raw_insert(Access::BETALINGSCONDITIE, [] {
    BTC.CODE = 3;
    BTC.OMSCHRIJVING = "30 dagen netto";
  });
  struct Invoice {
    std::int32_t id, number, customer;
    rt::DateNum date;
    const char *rate, *territory;
  };
  const auto march = [](int day) { return rt::make_date(2026, 3, day); };
  // The id ties an invoice to its lines further down. Both drafts have number 0, so the number
  // cannot tell them apart and the id must. Invoice 6 lies two days before the stretch the tests
  // ask for.
  for (const Invoice& i : {Invoice{1, 5001, 700, march(3), "1", "JA"}, Invoice{2, 5002, 701, march(5), "2", "PK"},
                           Invoice{3, 0, 700, march(6), "1", "JA"}, Invoice{4, 0, 701, march(7), "1", "PK"},
                           Invoice{5, 5003, 700, march(8), "1", "JA"},
                           Invoice{6, 4999, 700, rt::make_date(2026, 2, 27), "1", "JA"}})
    raw_insert(Access::VERKOOPFACTUUR, [&] {
      VKF.ID = i.id;
      VKF.NUMMER = i.number;
      VKF.RELATIE = i.customer;
      VKF.DATUM = i.date;
      VKF.KOERS = dec(i.rate);
      VKF.RAYON = i.territory;
      VKF.BETALINGSCONDITIE = 3;
    });
  struct Line {
    std::int32_t invoice;
    const char *article, *revenue, *cost;
  };
  int n = 0;
  // Invoice 5001 adds up to 150.00 revenue on 105.00 cost, a margin of 45.00 or 30.0 %. February's
  // 999.00 is large enough to show in a total if it slipped in.
  for (const Line& l : {Line{1, "ZAAD", "100.00", "60.00"}, Line{1, "MEST", "50.00", "45.00"}, Line{2, "ZAAD", "10.00", "8.00"},
                        Line{3, "ZAAD", "30.00", "10.00"}, Line{4, "MEST", "40.00", "40.00"}, Line{5, "ZAAD", "0", "5.00"},
                        Line{6, "ZAAD", "999.00", "1.00"}})
    raw_insert(Access::REGEL, [&] {
      REG.VERKOOPFACTUUR = l.invoice;
      // The counter lives outside the loop, so the lines are numbered 1 to 7 across the invoices
      // and do not start again at each one.
      REG.VERKOOPPAKBONREGEL = dec(std::to_string(++n).c_str());
      REG.ARTIKEL = l.article;
      REG.OMSCHRIJVING = std::string("Artikel ") + l.article;
      REG.BEDRAG = dec(l.revenue);
      REG.MAGAZIJNPRIJS = dec(l.cost);
    });
}

class AddedValue : public StatsTest {
protected:
  void SetUp() override {
    // The base goes first: it settles which store the test runs on, by the parameter, before the
    // test inserts its rows.
    StatsTest::SetUp();
    GLO::BOEKINGSDATUM = rt::make_date(2026, 4, 15);
  }
};

TEST_P(AddedValue, InvoicesStayApartAndOneCustomerOrTerritoryIsTaken) {
  added_value_world();
  // Each invoice becomes one string of number, cost, revenue, margin and percentage, so one
  // comparison covers both the figures and the order of the invoices.
  const auto invoices = [](std::int32_t customer, const char* territory) {
    std::vector<AddedValueLine> lines;
    EXPECT_TRUE(added_value_lines(av_march1, av_march31, customer, territory, lines));
    Texts out;
    for (const AddedValueInvoice& i : added_value_invoices(lines))
      out.push_back(std::to_string(i.first->invoice) + " " + i.cost.to_string() + " " + i.revenue.to_string() + " " +
                    i.margin.to_string() + " " + i.percentage.to_string());
    return out;
  };
  // The two drafts stay two; 5002's revenue at rate 2, its cost as it is.
  EXPECT_EQ(invoices(0, ""), (Texts{"0 10.00 30.00 20.00 66.7", "0 40.00 40.00 0.00 0.0", "5001 105.00 150.00 45.00 30.0",
                                    "5002 8.00 20.00 12.00 60.0", "5003 5.00 0.00 -5.00 0.0"}));
  // Territory PK leaves customer 701's draft and 5002. For 5002 only the revenue is converted:
  // 10.00 × 2 = 20.00 against a cost of 8.00 gives 12.00, 60.0 %.
  EXPECT_EQ(invoices(0, "PK"), (Texts{"0 40.00 40.00 0.00 0.0", "5002 8.00 20.00 12.00 60.0"}));
  // With a customer and no territory the customer alone decides. 5003 has cost without revenue,
  // hence a margin of -5.00 and a percentage of 0.0.
  EXPECT_EQ(invoices(700, ""), (Texts{"0 10.00 30.00 20.00 66.7", "5001 105.00 150.00 45.00 30.0", "5003 5.00 0.00 -5.00 0.0"}));
  // An invoice not posted yet has no frozen rate: it counts at its currency's, 1 for the
  // administration's own, not at 0.
  raw_insert(Access::VERKOOPFACTUUR, [] {
    VKF.ID = 7;
    VKF.NUMMER = 5004;
    VKF.RELATIE = 701;
    VKF.DATUM = rt::make_date(2026, 3, 9);
    VKF.VALUTA = "EUR";
    VKF.KOERS = dec("0");
    VKF.RAYON = "PK";
  });
  raw_insert(Access::REGEL, [] {
    REG.VERKOOPFACTUUR = 7;
    REG.VERKOOPPAKBONREGEL = dec("1");
    REG.BEDRAG = dec("10.00");
    REG.MAGAZIJNPRIJS = dec("4.00");
  });
  // At rate 1 the added invoice gives 10.00 - 4.00 = 6.00, 60.0 %. Multiplied by its stored rate
  // of 0 it would show revenue 0.00 and margin -4.00.
  EXPECT_EQ(invoices(0, "PK"), (Texts{"0 40.00 40.00 0.00 0.0", "5002 8.00 20.00 12.00 60.0", "5004 4.00 10.00 6.00 60.0"}));
}

TEST_P(AddedValue, TheSheetHasARowPerInvoiceAndATotalRow) {
  added_value_world();
  // The territory is left aside when a customer is given.
  const auto s = sheet_of([] { ReportToegevoegdeWaarde(av_march1, av_march31, 0, 0, "", "E"); });
  ASSERT_TRUE(s.has_value());
  // Eight rows are read although the header, five invoices and the total take seven, so that the
  // last one can prove nothing follows the total. A cell without content reads as "-".
  const auto rows = ovcodes::testing::sheet_cells(*s, 8, 10);
  EXPECT_EQ(rows[0], (Texts{"Factuur", "Datum", "Klant", "Naam", "Kostprijs", "Opbrengst", "Marge", "in %", "-",
                            "Betalingsconditie"}));
  // Dates are spreadsheet day numbers: 46088 is 7 March 2026. The zero margin of 40 - 40 reads as
  // "-", whereas a zero percentage does appear as 0.
  EXPECT_EQ(rows[2], (Texts{"0", "46088", "701", "Kwekerij Pieters", "40", "40", "-", "0", "-", "30 dagen netto"}));
  EXPECT_EQ(rows[3], (Texts{"5001", "46084", "700", "Akkerbouw Jansen", "105", "150", "45", "30", "-", "30 dagen netto"}));
  EXPECT_EQ(rows[5], (Texts{"5003", "46089", "700", "Akkerbouw Jansen", "5", "-", "-5", "0", "-", "30 dagen netto"}));
  // Cost 10 + 40 + 105 + 8 + 5 = 168 and revenue 30 + 40 + 150 + 20 + 0 = 240. The percentage is
  // taken from these totals, 72 of 240, and is not an average of the rows.
  EXPECT_EQ(rows[6], (Texts{"-", "-", "-", "Totaal", "168", "240", "72", "30", "-", "-"}));
  EXPECT_EQ(rows[7], Texts(10, "-"));
  EXPECT_EQ(s->cell("H3")->number_format, "#,##0.0");
  EXPECT_TRUE(s->cell("D7")->bold);

  // Customer 701's invoices carry territory PK, so getting rows at all with "JA" passed shows that
  // the territory was not applied. The short-list flag is 1 here and the sheet still has a row per
  // invoice.
  const auto one = sheet_of([] { ReportToegevoegdeWaarde(av_march1, av_march31, 1, 701, "JA", "E"); });
  ASSERT_TRUE(one.has_value());
  const auto mine = ovcodes::testing::sheet_cells(*one, 4, 4);
  EXPECT_EQ(mine[1][2], "701");
  EXPECT_EQ(mine[2][2], "701");
  EXPECT_EQ(mine[3][3], "Totaal");
}

TEST_P(AddedValue, ThePrintedListsShowTheLinesOrOneLinePerInvoice) {
  added_value_world();
  // Runs the report for territory JA and returns the non-blank texts of the preview's first page.
  // The page is read while the preview is open; closing it comes before asking for the run's
  // result.
  const auto printed = [this](std::uint8_t short_list) {
    auto run = driver_->start("ReportToegevoegdeWaarde", [short_list] {
      ReportToegevoegdeWaarde(av_march1, av_march31, short_list, 0, "JA", "P");
      return 0;
    });
    Screen preview = driver_->wait_for("Afdrukvoorbeeld Toegevoegde waarde");
    const auto pages = rt::report::preview_pages(preview.ref().id());
    Texts texts;
    if (pages && pages->count() > 0)
      for (const std::string& t : rt::report::fixture::reading_order(*pages->page(0)))
        if (!strip(t).empty()) texts.push_back(strip(t));
    preview.press("?Sluiten");
    run.result();
    return texts;
  };
  const Texts full = printed(0);
  // Counts whole texts only, so "Totaal" does not also count the "Subtotaal" lines.
  const auto count = [](const Texts& texts, const std::string& t) { return std::count(texts.begin(), texts.end(), t); };
  EXPECT_EQ(count(full, "Rayon/verkoper: JA Jan Akkerman"), 1);
  EXPECT_EQ(count(full, "Subtotaal"), 3);
  EXPECT_EQ(count(full, "Artikel MEST"), 1);
  EXPECT_EQ(count(full, "40,0 %"), 1);
  EXPECT_EQ(count(full, "10,0 %"), 1);
  EXPECT_EQ(count(full, "30,0 %"), 1);
  EXPECT_EQ(count(full, "Totaal"), 1);
  EXPECT_EQ(count(full, "-5,00"), 2);  // 5003's line and its subtotal
  EXPECT_EQ(count(full, "33,3 %"), 1);  // the total: 60,00 of 180,00
  EXPECT_EQ(count(full, "Kwekerij Pieters"), 0);
  const Texts brief = printed(1);
  EXPECT_EQ(count(brief, "Subtotaal"), 0);
  EXPECT_EQ(count(brief, "Artikel MEST"), 0);
  // One line for each of JA's invoices: the draft, 5001 and 5003. The 30,0 % below is now on
  // 5001's own line, as there are no subtotals.
  EXPECT_EQ(count(brief, "Akkerbouw Jansen"), 3);
  EXPECT_EQ(count(brief, "30,0 %"), 1);
  EXPECT_EQ(count(brief, "180,00"), 1);  // the total's revenue
}

// Runs each parameterised test twice; the suffix tells a failure on the embedded store from one on
// the PostgreSQL server.
INSTANTIATE_TEST_SUITE_P(Drivers, AddedValue, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

// Built on StatsWorld and not on StatsTest, as the window tests take no parameter and run on the
// embedded store only.
class AddedValueWindow : public StatsWorld {
protected:
  void SetUp() override {
    StatsWorld::SetUp();
    // A booking date in April is what makes the window propose March, the month before.
    GLO::BOEKINGSDATUM = rt::make_date(2026, 4, 15);
  }
};

TEST_F(AddedValueWindow, TheFiltersExcludeEachOtherAndAnUnknownCustomerOpensTheLookup) {
  added_value_world();
  auto run = driver_->start("PresetToegevoegdeWaarde", [] {
    PresetToegevoegdeWaarde();
    return 0;
  });
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Toegevoegde waarde");
  EXPECT_EQ(strip(s.value("?LOC:Van")), "1-03-2026");
  EXPECT_EQ(s.value("?LOC:Verkort"), "1");
  // A new start date sets the end date to the last day of the start's month; the start is then put
  // back to the first, so that the whole of March is reported.
  s.type("?LOC:Van", "15-3-2026");
  EXPECT_EQ(strip(s.value("?LOC:Tot")), "31-03-2026");
  s.type("?LOC:Van", "1-3-2026");
  // The customer field stays closed until its filter is ticked, and ticking one filter closes the
  // other.
  EXPECT_FALSE(s.enabled("?LOC:Relatie"));
  s.check("?LOC:FilterRayon", true);
  EXPECT_FALSE(s.enabled("?LOC:FilterRelatie"));
  s.type("?LOC:Rayon", "PK");
  EXPECT_EQ(strip(s.text("?LOC:RayonNaam")), "Piet Klaver");
  // Unticking also empties the territory, so no leftover code can travel along with the customer
  // filter.
  s.check("?LOC:FilterRayon", false);
  EXPECT_EQ(strip(s.value("?LOC:Rayon")), "");
  s.check("?LOC:FilterRelatie", true);
  // A number that names no customer opens the lookup; its choice fills the number.
  s.type("?LOC:Relatie", "999");
  EXPECT_EQ(run.screen().caption(), "Selecteer een klant");
  // The lookup is closed without a choice, which leads back to the options window with the focus
  // on the number still to be corrected.
  run.screen().close();
  Screen back = run.screen();
  EXPECT_EQ(back.caption(), "Toegevoegde waarde");
  EXPECT_EQ(back.focus(), "?LOC:Relatie");
  back.type("?LOC:Relatie", "700");
  EXPECT_EQ(strip(back.text("?LOC:RelatieNaam")), "Akkerbouw Jansen");
  // The sheet has a row per invoice either way, so the short-list choice is closed for Excel.
  back.choose("?Uitvoer", "Excel");
  EXPECT_FALSE(back.enabled("?LOC:Verkort"));
  back.press("?OK");
  run.result();
  ASSERT_EQ(documents_->opened().size(), 1u);
  const auto sheet = rt::office::testing::read_xlsx(documents_->opened().back()).at(0);
  // Row 2 is customer 700's draft and row 3 is 5001. Without the customer filter row 3 would hold
  // the draft of customer 701, with number 0.
  EXPECT_EQ(sheet.cell("C2")->value, "700");
  EXPECT_EQ(sheet.cell("A3")->value, "5001");
}

class AddedValueShots : public ovcodes::testing::ScreensOn<AddedValueWindow> {};

// Only the saving of the pictures is checked, not what they show. The territory is filled in first
// so that the options window is pictured with a filter in use.
TEST_F(AddedValueShots, TheOptionsWindowAndThePreview) {
  added_value_world();
  auto options = driver_->start("PresetToegevoegdeWaarde", [] {
    PresetToegevoegdeWaarde();
    return 0;
  });
  Screen s = options.screen();
  s.check("?LOC:FilterRayon", true);
  s.type("?LOC:Rayon", "JA");
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_added_value.png"));
  // Cancelling ends the options run without a report, and its result is collected before the
  // second run starts the preview on its own.
  s.press("?Annuleren");
  options.result();
  auto run = driver_->start("ReportToegevoegdeWaarde", [] {
    ReportToegevoegdeWaarde(av_march1, av_march31, 0, 0, "", "P");
    return 0;
  });
  Screen preview = driver_->wait_for("Afdrukvoorbeeld Toegevoegde waarde");
  settle();
  EXPECT_TRUE(app_->save_screenshot(preview.ref().id(), "ovtrade_added_value_preview.png"));
  preview.press("?Sluiten");
  run.result();
}

}  // namespace
}  // namespace ovtrade::statistics::testing
