// The dashboards' figures on a small administration on both stores: the liquid funds with a
// bank account two journals share, the control accounts, a refused right; the periods round the
// turn of the year; invoiced turnover and order intake with foreign currencies and one without
// a rate; the comparison's text and bars; the portfolio's open quotes, orders and backorders;
// one day's sales.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/finance_fixture.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovledger/ovledger.h"
#include "ovledger/receivables/dashboard.h"
#include "ovledger/receivables/dashboard_figures.h"
#include "runtime/core/default_ini.h"
#include "runtime/ui/driver.h"
#include "runtime/core/date.h"

namespace ovledger::testing {
namespace dashboard_test {

using receivables::Period;
using rt::Decimal;

rt::DateNum day(int year, int month, int d) { return rt::make_date(year, month, d); }
Decimal amount(const char* text) { return *Decimal::parse(text); }

class DashboardFigures : public ovcodes::testing::FinanceTest {
protected:
  void SetUp() override {
    FinanceTest::SetUp();
    Ovledger::load();
    Ovledger::INIT(&ovcodes::testing::program_errors(), &ovcodes::testing::program_settings());
    GLO::ADMINVALUTA = "EUR";
    GLO::BOEKJAAR = 2026;
  }
  void TearDown() override {
    GLO::ADMINVALUTA = "";
    Ovledger::KILL();
    Ovledger::unload();
    FinanceTest::TearDown();
  }

  void currencies() {
    for (auto [code, rate] : {std::pair{"EUR", "1"}, std::pair{"USD", "0.9"}})
      ovcodes::testing::raw_insert(Access::VALUTA, [&] {
        VAL.CODE = code;
        VAL.KOERS = amount(rate);
      });
  }

  void ledger_line(std::int32_t id, std::int16_t year, std::int32_t account, const char* value, std::int32_t relation = 0) {
    ovcodes::testing::raw_insert(Access::GROOTBOEKJOURNAAL, [&] {
      GBJ.ID = id;
      GBJ.REGEL = Decimal(1);
      GBJ.BOEKJAAR = year;
      GBJ.PERIODE = 3;
      GBJ.DATUM = day(year, 3, 1);
      GBJ.REKENING = account;
      GBJ.RELATIE = relation;
      GBJ.BEDRAG = amount(value);
    });
  }

  void invoice(std::int32_t number, rt::DateNum date, const char* subtotal, const char* currency = "EUR",
               const char* rate = "0", const char* excluding = nullptr) {
    ovcodes::testing::raw_insert(Access::VERKOOPFACTUUR, [&] {
      VKF.ID = number;
      VKF.NUMMER = number;
      VKF.DATUM = date;
      VKF.VALUTA = currency;
      VKF.KOERS = amount(rate);
      VKF.SUBTOTAAL = amount(subtotal);
      VKF.TOTAALEXCLUSIEF = amount(excluding ? excluding : subtotal);
    });
  }

  struct Line {
    const char* value;
    std::int32_t slip = 0;
  };
  void order(std::int32_t number, rt::DateNum date, int status, std::vector<Line> lines, const char* currency = "EUR",
             rt::DateNum due = 0, int closed = 0) {
    ovcodes::testing::raw_insert(Access::VERKOOPORDER, [&] {
      VKO.NUMMER = number;
      VKO.DATUM = date;
      VKO.STATUS = static_cast<std::uint8_t>(status);
      VKO.VALUTA = currency;
      VKO.LEVERDATUM = due;
      VKO.SLUITEN = static_cast<std::uint8_t>(closed);
    });
    int n = 0;
    for (const Line& l : lines)
      ovcodes::testing::raw_insert(Access::REGEL, [&] {
        REG.VERKOOPORDER = number;
        REG.VERKOOPORDERREGEL = Decimal(++n);
        REG.VERKOOPPAKBON = l.slip;
        REG.BEDRAG = amount(l.value);
      });
  }

  void slip(std::int32_t number, rt::DateNum date) {
    ovcodes::testing::raw_insert(Access::VERKOOPPAKBON, [&] {
      VKP.NUMMER = number;
      VKP.DATUM = date;
    });
  }

  void financial();
  void sales();
  void portfolio_and_day();

  // The dashboard on its own thread, the user's rights those `allowed` gives.
  auto open_dashboard(receivables::RightCheck allowed) {
    auto state = receivables::dashboard_state();
    state->allowed = std::move(allowed);
    auto decl = std::make_shared<rt::ui::PagesDecl>(receivables::dashboard_window(state));
    return driver_->start("WindowDashboard", [state, decl] { return rt::ui::run_pages(*decl, rt::ui::Call{}); });
  }
};

// Bank journals 1 and 3 share account 1100 (counted once), cash 1000, a sales journal's
// account left out; two debtor groups on 1300, creditors on 1600; the year before left out.
void DashboardFigures::financial() {
  accounts({{1000, "Kas"}, {1100, "Bank"}, {1300, "Debiteuren"}, {1600, "Crediteuren"}, {8000, "Omzet"}});
  journals({{.nummer = 1, .naam = "Bank", .soort = "B", .rekening = 1100},
            {.nummer = 2, .naam = "Kas", .soort = "K", .rekening = 1000},
            {.nummer = 3, .naam = "Telebankieren", .soort = "T", .rekening = 1100},
            {.nummer = 4, .naam = "Verkoop", .soort = "V", .rekening = 8000}});
  for (auto [number, kind, account] : {std::tuple{10, "D", 1300}, std::tuple{11, "D", 1300}, std::tuple{20, "C", 1600}})
    ovcodes::testing::raw_insert(Access::GROEP, [&] {
      GRP.NUMMER = static_cast<std::int16_t>(number);
      GRP.SOORT = kind;
      GRP.REKENING = account;
    });
  ledger_line(1, 2026, 1100, "500.00");
  ledger_line(2, 2026, 1100, "-200.00");
  ledger_line(3, 2026, 1000, "50.25");
  ledger_line(4, 2025, 1100, "9999.00");
  ledger_line(5, 2026, 8000, "-1000.00");
  ledger_line(6, 2026, 1300, "1210.00", 1001);
  ledger_line(7, 2026, 1300, "-210.00", 1001);
  ledger_line(8, 2026, 1600, "-484.00", 2001);

  const auto all = [](std::int16_t) { return true; };
  const auto f = receivables::financial_figures(2026, all);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->liquid, amount("350.25"));
  EXPECT_EQ(f->debtors, amount("1000.00"));
  EXPECT_EQ(f->creditors, amount("-484.00"));
  EXPECT_TRUE(f->debtors_shown);
  // Without right 162 the debtors show 0 and nothing of the ledger.
  const auto refused = receivables::financial_figures(2026, [](std::int16_t right) { return right != receivables::right_debtors; });
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->debtors_shown);
  EXPECT_TRUE(refused->debtors.is_zero());
  EXPECT_EQ(refused->liquid, amount("350.25"));
  EXPECT_TRUE(refused->creditors_shown);
}

TEST_F(DashboardFigures, TheFundsCountEachAccountOnceAndARefusedRightShowsNothing) { financial(); }
TEST_F(DashboardFigures, TheFundsAreTheSameOnTheDataServer) {
  if (!use_data_server()) return;
  financial();
}

TEST(DashboardPeriods, WeeksMonthsAndTheComparisonRoundTheTurnOfTheYear) {
  using receivables::sales_period;
  const struct {
    char kind;
    int year, month, week;
    rt::DateNum date;
    Period period;
  } cases[] = {
      {'W', 2026, 0, 1, 0, {day(2025, 12, 29), day(2026, 1, 4)}},  // week 1 starts in December
      {'W', 2020, 0, 53, 0, {day(2020, 12, 28), day(2021, 1, 3)}},
      {'W', 2021, 0, 1, 0, {day(2021, 1, 4), day(2021, 1, 10)}},   // 1 January a Friday: week 53 before
      {'M', 2026, 12, 0, 0, {day(2026, 12, 1), day(2026, 12, 31)}},
      {'M', 2028, 2, 0, 0, {day(2028, 2, 1), day(2028, 2, 29)}},
      {'J', 2026, 0, 0, 0, {day(2026, 1, 1), day(2026, 12, 31)}},
      {'D', 0, 0, 0, day(2026, 3, 9), {day(2026, 3, 9), day(2026, 3, 9)}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sales_period(c.kind, c.year, c.month, c.week, c.date), c.period) << c.kind << " " << c.year << " " << c.week;

  using receivables::comparison_defaults;
  using receivables::PeriodFields;
  const struct {
    PeriodFields first, second;
  } comparisons[] = {
      {{2021, 1, 1, day(2021, 1, 5)}, {2020, 12, 53, day(2021, 1, 4)}},  // the week before week 1 is 53
      {{2026, 1, 1, day(2026, 1, 1)}, {2025, 12, 52, day(2025, 12, 31)}},
      {{2026, 3, 10, day(2026, 3, 5)}, {2026, 2, 9, day(2026, 3, 4)}},
  };
  for (const auto& c : comparisons) EXPECT_EQ(comparison_defaults(c.first), c.second) << c.first.year << " " << c.first.week;
  EXPECT_EQ(receivables::first_period_defaults(day(2026, 3, 5), 2026), (PeriodFields{2026, 3, 10, day(2026, 3, 5)}));

  // 10,000 against 8,000 is 25 percent up; down, it has no plus; of nothing, no text.
  EXPECT_EQ(receivables::difference_text(Decimal(10000), Decimal(8000), "% gefactureerd"), "+25% gefactureerd");
  EXPECT_EQ(receivables::difference_text(Decimal(8000), Decimal(10000), "% orderintake"), "-20% orderintake");
  EXPECT_EQ(receivables::difference_text(Decimal(8000), Decimal(8000), "% orderintake"), "0% orderintake");
  EXPECT_EQ(receivables::difference_text(Decimal(500), Decimal(0), "% gefactureerd"), "");
  EXPECT_EQ(receivables::bar_heights({Decimal(10000), Decimal(8000), Decimal(5000), Decimal(0)}), (std::vector<int>{50, 40, 25, 0}));
  EXPECT_EQ(receivables::bar_heights({Decimal(0), Decimal(-10), Decimal(0), Decimal(0)}), (std::vector<int>{0, 0, 0, 0}));
}

// March 2026: invoices of the base currency (also blank), one in dollars at its own rate, one in
// pounds without any rate; an invoice on either side of the month left out. Orders: status 4
// and 5 count, 3 and quotes not; one in dollars at the currency's rate, line by line.
void DashboardFigures::sales() {
  currencies();
  invoice(1, day(2026, 3, 1), "1000.00");
  invoice(2, day(2026, 3, 31), "250.40", "");
  invoice(3, day(2026, 3, 15), "100.00", "USD", "0.85");
  invoice(4, day(2026, 3, 16), "777.00", "GBP");
  invoice(5, day(2026, 2, 28), "5000.00");
  invoice(6, day(2026, 4, 1), "5000.00");
  const Period march{day(2026, 3, 1), day(2026, 3, 31)};
  const auto invoiced = receivables::invoiced_turnover(march);
  ASSERT_TRUE(invoiced);
  // 1000.00 + 250.40 + 85.00 = 1335.40: 1335; three invoices, 445 each.
  EXPECT_EQ(invoiced->total, Decimal(1335));
  EXPECT_EQ(invoiced->count, 3);
  EXPECT_EQ(invoiced->average, Decimal(445));
  EXPECT_EQ(invoiced->missing, std::vector<std::string>{"GBP"});

  order(100, day(2026, 3, 2), 4, {{"100.00"}, {"50.50", 7}});
  order(101, day(2026, 3, 3), 5, {{"200.00"}});
  order(102, day(2026, 3, 4), 3, {{"999.00"}});
  order(103, day(2026, 3, 5), 0, {{"999.00"}});
  order(104, day(2026, 3, 6), 4, {{"10.01"}, {"10.01"}}, "USD");  // 9.01 twice, each line rounded
  order(105, day(2026, 4, 1), 4, {{"999.00"}});
  order(99, day(2026, 2, 27), 4, {{"999.00"}});
  const auto intake = receivables::order_intake(march);
  ASSERT_TRUE(intake);
  // 150.50 + 200.00 + 18.02 = 368.52: 369; three orders, 123 each.
  EXPECT_EQ(intake->total, Decimal(369));
  EXPECT_EQ(intake->count, 3);
  EXPECT_EQ(intake->average, Decimal(123));
  EXPECT_TRUE(intake->missing.empty());
  // A period without anything.
  const auto empty = receivables::invoiced_turnover({day(2025, 1, 1), day(2025, 1, 31)});
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->count, 0);
  EXPECT_TRUE(empty->average.is_zero());
}

TEST_F(DashboardFigures, TurnoverAndIntakeTakeThePeriodsDocumentsAtTheirRates) { sales(); }
TEST_F(DashboardFigures, TurnoverAndIntakeAreTheSameOnTheDataServer) {
  if (!use_data_server()) return;
  sales();
}

void DashboardFigures::portfolio_and_day() {
  currencies();
  const rt::DateNum today = day(2026, 6, 10);
  order(1, day(2026, 5, 1), 0, {{"300.00"}});
  order(2, day(2026, 5, 2), 0, {{"400.00"}}, "EUR", 0, 1);  // a closed quote
  order(3, day(2026, 5, 3), 4, {{"100.00"}, {"40.00", 12}}, "EUR", day(2026, 6, 9));  // late; a line on a slip
  order(4, day(2026, 5, 4), 4, {{"60.40"}}, "EUR", day(2026, 6, 10));  // due today: not late
  order(5, day(2026, 5, 5), 4, {{"20.00"}}, "USD");  // no delivery date: never late; 18.00
  order(6, day(2026, 5, 6), 5, {{"75.00"}, {"0.00"}});
  order(7, day(2026, 6, 10), 4, {{"12.50"}});
  const auto p = receivables::portfolio_figures(today);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->quotes, 1);
  EXPECT_EQ(p->quotes_value, Decimal(300));
  EXPECT_EQ(p->orders, 4);
  EXPECT_EQ(p->late, 1);
  EXPECT_EQ(p->orders_value, Decimal(191));  // 100 + 60.40 + 18.00 + 12.50 = 190.90
  EXPECT_EQ(p->backorders, 1);
  EXPECT_EQ(p->backorders_value, Decimal(75));

  invoice(10, today, "100.00", "EUR", "0", "121.00");
  invoice(11, today, "50.00", "USD", "0.5", "60.50");
  invoice(12, today - 1, "999.00");
  slip(20, today);
  slip(21, today);
  slip(19, today + 1);  // a later slip with a lower number
  slip(18, today - 1);
  const auto d = receivables::day_figures(today);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->invoiced, amount("151.25"));  // 121.00 + 30.25, not rounded further
  EXPECT_EQ(d->invoices, 2);
  EXPECT_EQ(d->deliveries, 2);
  EXPECT_EQ(d->intake, amount("12.50"));
  EXPECT_EQ(d->orders, 1);
  const auto nothing = receivables::day_figures(day(2026, 1, 1));
  ASSERT_TRUE(nothing);
  EXPECT_EQ(nothing->invoices + nothing->deliveries + nothing->orders, 0);
  EXPECT_TRUE(nothing->invoiced.is_zero());
}

TEST_F(DashboardFigures, ThePortfolioAndOneDaysSales) { portfolio_and_day(); }
TEST_F(DashboardFigures, ThePortfolioAndOneDaysSalesAreTheSameOnTheDataServer) {
  if (!use_data_server()) return;
  portfolio_and_day();
}

// The window: the page kept, the blank page for one that cannot open there, the financial
// page's colours and a refused figure, the sales page's fields per kind, its rows and bars.
TEST_F(DashboardFigures, TheWindowOpensOnItsKeptPageAndShowsEachPagesFigures) {
  using rt::ui::testing::Screen;
  GLO::BOEKINGSDATUM = day(2026, 3, 31);
  GLO::ADMINMUNT = "E";
  (void)rt::default_ini().put("Dashboard", "Tab", "Portefeuille");
  (void)rt::default_ini().put("Dashboard", "Periodiek", "M");
  {
    auto run = open_dashboard([](std::int16_t) { return true; });
    Screen w = run.screen();
    EXPECT_EQ(w.caption(), "Dashboard");
    EXPECT_FALSE(w.hidden("?Blanco"));  // the portfolio never opens on its own
    EXPECT_TRUE(w.hidden("?PaginaPortefeuille"));
    w.close();
    run.result();
  }

  (void)rt::default_ini().put("Dashboard", "Tab", "Financieel");
  accounts({{1100, "Bank"}, {1300, "Debiteuren"}});
  journals({{.nummer = 1, .naam = "Bank", .soort = "B", .rekening = 1100}});
  ovcodes::testing::raw_insert(Access::GROEP, [&] {
    GRP.NUMMER = 10;
    GRP.SOORT = "D";
    GRP.REKENING = 1300;
  });
  ledger_line(1, 2026, 1100, "-75.00");
  ledger_line(2, 2026, 1300, "500.00", 1001);
  // The March figures of the sales test: 1,335 invoiced against nothing in February.
  currencies();
  invoice(1, day(2026, 3, 1), "1000.00");
  invoice(2, day(2026, 2, 10), "800.00");
  order(100, day(2026, 3, 2), 4, {{"400.00"}});
  order(101, day(2026, 2, 2), 4, {{"500.00"}});
  auto run = open_dashboard([](std::int16_t right) { return right != receivables::right_debtors && right != 995; });
  Screen w = run.screen();
  EXPECT_FALSE(w.hidden("?PaginaFinancieel"));
  EXPECT_FALSE(w.enabled("?Onlinebestelsysteem"));  // right 995
  EXPECT_TRUE(w.hidden("?LOC:JaarRegel"));
  w.press("?VernieuwFinancieel");
  EXPECT_FALSE(w.hidden("?LOC:JaarRegel"));
  EXPECT_EQ(w.text("?LOC:JaarRegel"), "Boekjaar 2026 in E");
  EXPECT_EQ(rt::stripped(w.text("?LOC:SALDOLIQUIDEMIDDELEN")), "-75,00");
  EXPECT_EQ(w.control("?LOC:SALDOLIQUIDEMIDDELEN").colours.text, 0x0000FF);
  EXPECT_EQ(rt::stripped(w.text("?LOC:SALDODEBITEUREN")), "0,00");
  EXPECT_FALSE(w.enabled("?LOC:SALDODEBITEUREN"));
  EXPECT_FALSE(w.enabled("?DebiteurenPrompt"));
  EXPECT_FALSE(w.enabled("?OpenpostenDebiteuren"));

  w.press("?Verkoop");
  EXPECT_EQ(rt::default_ini().get("Dashboard", "Tab", ""), "Verkoop");
  // A month: year and month open, week and date shut; the comparison's fields out of sight.
  EXPECT_TRUE(w.enabled("?LOC:Maand"));
  EXPECT_FALSE(w.enabled("?LOC:Week"));
  EXPECT_FALSE(w.enabled("?LOC:Datum"));
  EXPECT_TRUE(w.hidden("?TweedePeriode"));
  EXPECT_EQ(w.value("?LOC:Maand"), "3");
  w.check("?LOC:VERGELIJK", true);
  EXPECT_FALSE(w.hidden("?TweedePeriode"));
  EXPECT_EQ(w.value("?LOC:Maand2"), "2");
  w.press("?VernieuwVerkoop");
  const auto rows = w.rows("?Lijst");
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rt::stripped(rows[0][0]), "Gefactureerd *");
  EXPECT_EQ(rt::stripped(rows[0][1]), "1.000");
  EXPECT_EQ(rt::stripped(rows[1][1]), "800");
  EXPECT_EQ(rt::stripped(rows[2][0]), "Verschil");
  EXPECT_EQ(rt::stripped(rows[2][1]), "200");
  EXPECT_EQ(rt::stripped(rows[5][1]), "-100");
  EXPECT_EQ(w.control("?Lijst").list.rows[2].cells[1].colours.text, 0x008000);
  EXPECT_EQ(w.control("?Lijst").list.rows[5].cells[1].colours.text, 0x0000FF);
  // The four bars from the largest total, 1,000: 50, 40, 20 and 25; their texts below them.
  EXPECT_FALSE(w.hidden("?Grafiek"));
  const rt::ui::Chart chart = w.control("?Grafiek").chart;
  ASSERT_EQ(chart.series.size(), 2u);
  EXPECT_EQ(chart.value(0, 0), 50);
  EXPECT_EQ(chart.value(1, 0), 40);
  EXPECT_EQ(chart.value(0, 1), 20);
  EXPECT_EQ(chart.value(1, 1), 25);
  EXPECT_EQ(chart.clusters[0].shown(), "+25% gefactureerd");
  EXPECT_EQ(chart.clusters[1].shown(), "-20% orderintake");
  // The kind chosen is kept at once, and shuts its fields.
  w.choose("?LOC:Periodiek", "Dag");
  EXPECT_EQ(rt::default_ini().get("Dashboard", "Periodiek", ""), "D");
  EXPECT_TRUE(w.enabled("?LOC:Datum"));
  EXPECT_FALSE(w.enabled("?LOC:Jaar"));
  w.close();
  run.result();
  GLO::ADMINMUNT = "";
}

// The older dashboard: today's figures at once, again on another date, the financial ones too;
// a day's invoiced figures shut without right 204.
TEST_F(DashboardFigures, TheOlderDashboardComputesItsDayAtOnceAndAgainOnEachDate) {
  using rt::ui::testing::Screen;
  currencies();
  accounts({{1100, "Bank"}});
  journals({{.nummer = 1, .naam = "Bank", .soort = "B", .rekening = 1100}});
  const rt::DateNum today = rt::today();
  invoice(1, today, "100.00", "EUR", "0", "121.00");
  invoice(2, day(2026, 3, 2), "50.00", "EUR", "0", "60.50");
  slip(1, day(2026, 3, 2));
  order(1, day(2026, 3, 2), 4, {{"30.00"}, {"12.50"}});
  auto state = receivables::dashboard_state();
  state->allowed = [](std::int16_t) { return true; };
  auto decl = std::make_shared<rt::ui::PagesDecl>(receivables::older_dashboard_window(state));
  auto run = driver_->start("WindowDashboardOud", [decl] { return rt::ui::run_pages(*decl, rt::ui::Call{}); });
  Screen w = run.screen();
  EXPECT_EQ(w.caption(), "Dashboard");
  EXPECT_EQ(rt::stripped(w.text("?LOC:SALDOGEFACTUREERD")), "121,00");
  EXPECT_EQ(rt::stripped(w.text("?LOC:AANTALPAKBONNEN")), "0");
  ledger_line(1, 2026, 1100, "10.00");
  w.type("?LOC:Datum", "02-03-2026");
  EXPECT_EQ(rt::stripped(w.text("?LOC:SALDOGEFACTUREERD")), "60,50");
  EXPECT_EQ(rt::stripped(w.text("?LOC:AANTALGEFACTUREERD")), "1");
  EXPECT_EQ(rt::stripped(w.text("?LOC:AANTALPAKBONNEN")), "1");
  EXPECT_EQ(rt::stripped(w.text("?LOC:SALDOORDERINTAKE")), "42,50");
  EXPECT_EQ(rt::stripped(w.text("?LOC:SALDOLIQUIDEMIDDELEN")), "10,00");  // the financial figures again
  w.close();
  run.result();

  state->allowed = [](std::int16_t right) { return right != 204; };
  auto refused = driver_->start("WindowDashboardOud", [decl] { return rt::ui::run_pages(*decl, rt::ui::Call{}); });
  Screen r = refused.screen();
  EXPECT_FALSE(r.enabled("?LOC:SALDOGEFACTUREERD"));
  EXPECT_FALSE(r.enabled("?GefactureerdPrompt"));
  EXPECT_EQ(rt::stripped(r.text("?LOC:SALDOGEFACTUREERD")), "0,00");
  EXPECT_TRUE(r.enabled("?LOC:SALDOORDERINTAKE"));
  r.close();
  refused.result();
}

}  // namespace dashboard_test
}  // namespace ovledger::testing
