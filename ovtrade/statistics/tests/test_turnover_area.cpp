// The turnover per country and per territory: the turnover less shipping at the rate where the
// family's test says foreign, credits negative, the commission at the territory's percentage,
// invoices without a country left out and without a territory listed under none; the sheets
// with their total rows, the printed groups and totals only, and the options windows with the
// rules between their choices and right 216.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovcodes/tests/report_support.h"
#include "ovcodes/tests/screens_support.h"
#include "ovtrade/statistics/tests/stats_test.h"
#include "ovtrade/statistics/turnover_area.h"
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

// The last-year invoice of 31 December 2025 falls one day before ta_from. ta_to doubles as the
// booking date in both fixtures, so the windows' default period must come out as these same two
// dates.
const rt::DateNum ta_from = rt::make_date(2026, 1, 1), ta_to = rt::make_date(2026, 4, 15);

// Countries NL and DE; territories JA (2,5 %) and PK; customers in NL (JA), DE (PK) and one
// without a country; this year's invoices: shipping off, in dollars at 1,2, a credit, one in
// euros at a rate other than 1, one without a territory; one of last year.
void area_world() {
  for (auto [code, name] : {std::pair{"NL", "Nederland"}, std::pair{"DE", "Duitsland"}})
    raw_insert(Access::LAND, [&] {
      LND.CODE = code;
      LND.NAAM = name;
      LND.EU = 1;
    });
  // JA has a percentage that forces rounding, since 2.5 % of 975.00 is 24.375. PK has 0, so its
  // commission stays zero and its percentage prints as nothing.
  for (auto [code, name, commission] : {std::tuple{"JA", "Jan Akkerman", "2.5"}, std::tuple{"PK", "Piet Klaver", "0"}})
    raw_insert(Access::RAYON, [&] {
      RAY.CODE = code;
      RAY.NAAM = name;
      RAY.PROVISIE = dec(commission);
    });
  // Customer 702 has an empty country, so the join to LAND finds no row for it. Its invoice is
  // missing per country but present per territory, and the tests count on that difference.
  for (auto [number, name, country] : {std::tuple{700, "Jansen", "NL"}, std::tuple{701, "Müller", "DE"}, std::tuple{702, "Zonder", ""}})
    raw_insert(Access::RELATIE, [&] {
      REL.NUMMER = number;
      REL.SOORT = "D";
      REL.NAAM = name;
      REL.PLAATS = "Plaats " + std::to_string(number);
      REL.LAND = country;
    });
  struct Invoice {
    std::int32_t id, number, customer;
    rt::DateNum date;
    const char *currency, *rate, *total, *shipping, *territory;
  };
  const auto d = [](int m, int day) { return rt::make_date(2026, m, day); };
  // Expected turnover: 6001 gives 1000 - 25 = 975, 6002 gives (1000 - 25) * 1.2 = 1170, 6003 gives
  // -100 and 6005 gives 50. 6004 is the telling one: 100 by its currency, 150 by its rate of 1.5.
  for (const Invoice& i : {Invoice{1, 6001, 700, d(2, 1), "EUR", "1", "1000.00", "25.00", "JA"},
                           Invoice{2, 6002, 701, d(2, 2), "USD", "1.2", "1000.00", "25.00", "PK"},
                           Invoice{3, 6003, 700, d(2, 3), "EUR", "1", "-100.00", "0", "JA"},
                           Invoice{4, 6004, 700, d(3, 4), "EUR", "1.5", "100.00", "0", "JA"},
                           Invoice{5, 6005, 702, d(3, 5), "EUR", "1", "50.00", "0", ""},
                           Invoice{6, 5999, 700, rt::make_date(2025, 12, 31), "EUR", "1", "999.00", "0", "JA"}})
    raw_insert(Access::VERKOOPFACTUUR, [&] {
      VKF.ID = i.id;
      VKF.NUMMER = i.number;
      VKF.RELATIE = i.customer;
      VKF.DATUM = i.date;
      VKF.VALUTA = i.currency;
      VKF.KOERS = dec(i.rate);
      VKF.TOTAALEXCLUSIEF = dec(i.total);
      VKF.VERZENDKOSTEN = dec(i.shipping);
      VKF.RAYON = i.territory;
    });
}

class TurnoverArea : public StatsTest {
protected:
  // The option windows and their defaults read the booking date from this global, so it is set
  // once the base fixture is up.
  void SetUp() override {
    StatsTest::SetUp();
    GLO::BOEKINGSDATUM = ta_to;
  }
};

TEST_P(TurnoverArea, EachFamilyTestsForeignInvoicesItsOwnWay) {
  area_world();
  // Flattens each invoice to "code customer invoice turnover commission", so one comparison checks
  // the selection, the order and the amounts. A failed read is reported from inside the lambda.
  const auto listed = [](Area area, const char* code) {
    std::vector<AreaInvoice> invoices;
    EXPECT_TRUE(area_invoices(area, ta_from, ta_to, code, invoices));
    Texts out;
    for (const AreaInvoice& a : invoices)
      out.push_back(a.code + " " + std::to_string(a.customer) + " " + std::to_string(a.invoice) + " " +
                    a.turnover.to_string() + " " + a.commission.to_string());
    return out;
  };
  // Per country the currency decides: 6004 in euros stays 100,00; the customer without a
  // country is left out.
  EXPECT_EQ(listed(Area::Country, ""), (Texts{"DE 701 6002 1170.00 0", "NL 700 6001 975.00 0", "NL 700 6003 -100.00 0",
                                              "NL 700 6004 100.00 0"}));
  // A commission of "0" is the untouched default, because the country path does not compute one.
  // The territory path rounds to two decimals and so shows "0.00".
  EXPECT_EQ(listed(Area::Country, "DE"), (Texts{"DE 701 6002 1170.00 0"}));
  // Per territory the rate decides: 6004 at 1,5; 2,5 % of 975,00 is 24,38; no territory first.
  EXPECT_EQ(listed(Area::Territory, ""), (Texts{" 702 6005 50.00 0.00", "JA 700 6001 975.00 24.38", "JA 700 6003 -100.00 -2.50",
                                                "JA 700 6004 150.00 3.75", "PK 701 6002 1170.00 0.00"}));
  // The code is given in lower case on purpose: the filter must still find the territory stored as
  // PK.
  EXPECT_EQ(listed(Area::Territory, "pk"), (Texts{"PK 701 6002 1170.00 0.00"}));
  // An invoice not posted yet counts at its currency's rate, not at its rate 0.
  raw_insert(Access::VERKOOPFACTUUR, [] {
    // The number 0 also tests the order: within customer 701 this invoice must be listed before
    // 6002.
    VKF.ID = 7;
    VKF.NUMMER = 0;
    VKF.RELATIE = 701;
    VKF.DATUM = rt::make_date(2026, 3, 9);
    VKF.VALUTA = "EUR";
    VKF.KOERS = dec("0");
    VKF.TOTAALEXCLUSIEF = dec("10.00");
    VKF.RAYON = "PK";
  });
  EXPECT_EQ(listed(Area::Territory, "PK"), (Texts{"PK 701 0 10.00 0.00", "PK 701 6002 1170.00 0.00"}));
  // The exact product is 24.375, so this pins down that half a cent is rounded up here.
  EXPECT_EQ(commission_of(dec("975.00"), dec("2.5")), dec("24.38"));
}

TEST_P(TurnoverArea, TheSheetsCarryTheirTotalRows) {
  area_world();
  // Both flags are 0: no commission asked for and no totals only. The sheet must still show the
  // commission columns.
  const auto territories = sheet_of([] { ReportOmzetRayon(ta_from, ta_to, 0, 0, "", "E"); });
  ASSERT_TRUE(territories.has_value());
  // Seven rows are the heading, five invoices and the total. The invoice without a territory sorts
  // first and takes rows[1], which is why JA's first invoice is rows[2].
  const auto rows = ovcodes::testing::sheet_cells(*territories, 7, 10);
  EXPECT_EQ(rows[0], (Texts{"Code", "Rayon of verkoper", "Klant", "Naam", "Plaats", "Factuur", "Datum", "Omzet ex.BTW",
                            "Procent", "Provisie"}));
  // The sheet carries the commission though it was not asked for.
  EXPECT_EQ(rows[2], (Texts{"JA", "Jan Akkerman", "700", "Jansen", "Plaats 700", "6001", "46054", "975", "2.5", "24.38"}));
  EXPECT_EQ(rows[6][5], "Totaal");
  EXPECT_EQ(rows[6][6], "E");
  // The report writes the formula with the Dutch name SOM, and the file must hold SUM. The range
  // stops at row 6, the last invoice, so the total in row 7 does not include itself.
  EXPECT_EQ(territories->cell("H7")->formula, "SUM(H2:H6)");
  EXPECT_EQ(territories->cell("J7")->formula, "SUM(J2:J6)");

  const auto countries = sheet_of([] { ReportOmzetLand(ta_from, ta_to, 0, "", "E"); });
  ASSERT_TRUE(countries.has_value());
  // Six rows are the heading, four invoices and the total. The country sheet fills eight columns;
  // the ninth is read as well, to show that no percentage stands there.
  const auto c = ovcodes::testing::sheet_cells(*countries, 6, 9);
  EXPECT_EQ(c[0][1], "Land");
  EXPECT_EQ(c[1], (Texts{"DE", "Duitsland", "701", "Müller", "Plaats 701", "6002", "46055", "1170", "-"}));
  EXPECT_EQ(c[5][6], "Totaal E");
  EXPECT_EQ(countries->cell("H6")->formula, "SUM(H2:H5)");
  // Nothing to list: no sheet.
  EXPECT_FALSE(sheet_of([] { ReportOmzetLand(ta_from, ta_to, 0, "BE", "E"); }).has_value());
}

TEST_P(TurnoverArea, ThePrintedReportGroupsByCodeAndCustomerOrShowsTotalsOnly) {
  area_world();
  // Starts the report as a separate run, waits for its preview, collects the non-empty texts of
  // the first page in reading order and closes the preview. The result is asked for only after
  // ?Sluiten is pressed, so the run can end.
  const auto printed = [this](auto report, const char* caption) {
    auto run = driver_->start("rapport", [report] {
      report();
      return 0;
    });
    Screen preview = driver_->wait_for(std::string("Afdrukvoorbeeld ") + caption);
    const auto pages = rt::report::preview_pages(preview.ref().id());
    Texts texts;
    if (pages && pages->count() > 0)
      for (const std::string& t : rt::report::fixture::reading_order(*pages->page(0)))
        if (!strip(t).empty()) texts.push_back(strip(t));
    preview.press("?Sluiten");
    run.result();
    return texts;
  };
  // Counts whole texts, not parts of them: "975,00" does not match a longer amount that contains
  // it.
  const auto count = [](const Texts& texts, const std::string& t) { return std::count(texts.begin(), texts.end(), t); };
  const Texts all = printed([] { ReportOmzetLand(ta_from, ta_to, 0, "", "P"); }, "Omzet landen");
  EXPECT_EQ(count(all, "Subtotaal"), 2);
  EXPECT_EQ(count(all, "Jansen"), 1);
  EXPECT_EQ(count(all, "975,00"), 2);  // Jansen's total and the Netherlands' subtotal
  // The grand total is 1170.00 for Germany plus 975.00 for the Netherlands, where the credit of
  // 100 and invoice 6004 of 100 cancel out.
  EXPECT_EQ(count(all, "2.145,00"), 1);
  EXPECT_EQ(count(all, "Zonder"), 0);
  // One country together with totals only leaves out the group, customer and subtotal bands, so
  // just the closing band remains.
  const Texts one = printed([] { ReportOmzetLand(ta_from, ta_to, 1, "DE", "P"); }, "Omzet landen");
  EXPECT_EQ(count(one, "Subtotaal"), 0);
  EXPECT_EQ(count(one, "Müller"), 0);
  EXPECT_EQ(count(one, "Klant"), 0);
  EXPECT_EQ(count(one, "1.170,00"), 1);  // the grand total alone
  const Texts territories =
      printed([] { ReportOmzetRayon(ta_from, ta_to, 1, 0, "", "P"); }, "Omzet rayon of verkoper");
  EXPECT_EQ(count(territories, "Provisie in %"), 1);
  // JA alone shows a percentage; for PK and for the invoices without a territory it is zero and
  // prints as empty text.
  EXPECT_EQ(count(territories, "2,50 %"), 1);
  // The sum is taken over amounts already rounded per invoice: 24.38 - 2.50 + 3.75 = 25.63. PK
  // adds nothing, so the grand total is the same.
  EXPECT_EQ(count(territories, "25,63"), 3);  // Jansen's commission, JA's subtotal and the grand total
  // Three groups are JA, PK and the empty code, which gets a subtotal of its own.
  EXPECT_EQ(count(territories, "Subtotaal"), 3);
}

INSTANTIATE_TEST_SUITE_P(Drivers, TurnoverArea, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

class TurnoverAreaWindow : public StatsWorld {
protected:
  void SetUp() override {
    StatsWorld::SetUp();
    GLO::BOEKINGSDATUM = ta_to;
  }
  // The right lives in a global array that outlasts the test, so it is put back to 0 here;
  // otherwise the restriction would carry over into later tests.
  void TearDown() override {
    GLO::USERBEVOEGDHEID[216] = 0;
    StatsWorld::TearDown();
  }
};

TEST_F(TurnoverAreaWindow, TotalsOnlyAndOneCountryExcludeEachOtherAndTheSheetListsEveryInvoice) {
  area_world();
  auto run = driver_->start("PresetOmzetLand", [] {
    PresetOmzetLand();
    return 0;
  });
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Omzet landen");
  EXPECT_EQ(strip(s.value("?LOC:Van")), "1-01-2026");
  EXPECT_EQ(strip(s.value("?LOC:Tot")), "15-04-2026");
  // The list of countries is closed until its own check box is on.
  EXPECT_FALSE(s.enabled("?LOC:Land"));
  s.check("?LOC:Totaal", true);
  EXPECT_FALSE(s.enabled("?LOC:FilterLand"));
  s.check("?LOC:Totaal", false);
  s.check("?LOC:FilterLand", true);
  EXPECT_FALSE(s.enabled("?LOC:Totaal"));
  s.choose("?LOC:Land", "Duitsland");
  // Switching the filter off must also clear the chosen country, otherwise Duitsland would linger
  // behind a disabled list.
  s.check("?LOC:FilterLand", false);
  EXPECT_EQ(s.value("?LOC:Land"), "");
  s.check("?LOC:Totaal", true);
  // Totals only was switched on just before, so this shows that choosing the sheet both clears the
  // box and disables it.
  s.choose("?Uitvoer", "Excel");
  EXPECT_EQ(s.value("?LOC:Totaal"), "0");
  EXPECT_FALSE(s.enabled("?LOC:Totaal"));
  s.press("?OK");
  run.result();
  ASSERT_EQ(documents_->opened().size(), 1u);
  // Row 5 holds the fourth invoice in the order 6002, 6001, 6003, 6004. Finding 6004 there shows
  // that neither the totals choice nor the cleared country limited the sheet.
  EXPECT_EQ(rt::office::testing::read_xlsx(documents_->opened().back()).at(0).cell("F5")->value, "6004");
}

TEST_F(TurnoverAreaWindow, WithoutRight216OnlyTheOwnTerritoryIsReported) {
  area_world();
  // A nonzero value withholds the right: the window then allows the user's own territory only.
  GLO::USERBEVOEGDHEID[216] = 1;
  struct Case {
    const char* user;
    // Both users get JA filled in, as the code is cut to two characters. Only for user JA does
    // that equal the whole user code, so JAN may not press OK.
    bool ok;
  } cases[] = {{"JA", true}, {"JAN", false}};
  // The signed-on user is a global too. The loop uses EXPECT and not ASSERT, so a failing check
  // does not skip the restore at the end.
  const std::string signed_on = GLO::USER.get();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    GLO::USER = c.user;
    auto run = driver_->start("PresetOmzetRayon", [] {
      PresetOmzetRayon();
      return 0;
    });
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Omzet rayon / verkoper");
    EXPECT_EQ(s.value("?LOC:Rayon"), "JA");
    EXPECT_FALSE(s.enabled("?LOC:Rayon"));
    EXPECT_EQ(s.enabled("?OK"), c.ok);
    s.choose("?Uitvoer", "Excel");
    // Choosing the sheet forces the commission on and locks its box, even with the territory
    // locked as well.
    EXPECT_EQ(s.value("?LOC:Provisie"), "1");
    EXPECT_FALSE(s.enabled("?LOC:Provisie"));
    s.press("?Annuleren");
    run.result();
  }
  GLO::USER = signed_on;
}

class TurnoverAreaShots : public ovcodes::testing::ScreensOn<TurnoverAreaWindow> {};

TEST_F(TurnoverAreaShots, TheOptionsWindowsAndThePreview) {
  area_world();
  using Preset = void (*)();
  for (auto [procedure, name] : {std::pair<Preset, const char*>{PresetOmzetLand, "ovtrade_turnover_country.png"},
                                 std::pair<Preset, const char*>{PresetOmzetRayon, "ovtrade_turnover_territory.png"}}) {
    // The init-capture gives the lambda its own copy of the function pointer taken from the
    // structured binding.
    auto run = driver_->start("Preset", [procedure = procedure] {
      procedure();
      return 0;
    });
    Screen s = run.screen();
    settle();
    EXPECT_TRUE(app_->save_screenshot(s.ref().id(), name));
    s.press("?Annuleren");
    run.result();
  }
  auto run = driver_->start("ReportOmzetLand", [] {
    ReportOmzetLand(ta_from, ta_to, 0, "", "P");
    return 0;
  });
  Screen preview = driver_->wait_for("Afdrukvoorbeeld Omzet landen");
  settle();
  EXPECT_TRUE(app_->save_screenshot(preview.ref().id(), "ovtrade_turnover_country_preview.png"));
  preview.press("?Sluiten");
  run.result();
}

}  // namespace
}  // namespace ovtrade::statistics::testing
