// The turnover trend on the turnover graph's small administration, with purchase orders of a
// supplier, on both stores: the span's rule as a table; a run's rows by total with the span's
// year columns, the chosen customer's quarters and months, its charts in graph mode with their
// series and colours, a country filter, a group of the wrong kind; the suppliers by order date
// and by receipt date, in a foreign currency, an order of status 2 left out; both sheets read
// back.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovtrade/analysis/tests/graph_world.h"
#include "ovtrade/analysis/turnover_trend.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/date.h"
#include "runtime/office/desktop_open.h"
#include "runtime/ui/driver.h"
#include "tests/recording_opener.h"
#include "tests/xlsx_reader.h"

namespace ovtrade::analysis::testing {
namespace trend_tests {

using ovtrade::testing::dec;
using ovtrade::testing::strip;
using rt::MessageAnswer;
using rt::ui::testing::Screen;
using Rows = std::vector<std::vector<std::string>>;

// The span first stays within 2020-2025, then within five years, and the end just changed is the
// one kept. 2019-2026 becomes 2020-2025 and, with from leading, 2020-2024; 2018-2030 with to
// leading ends as 2021-2025. In a reversed span the other end follows: 2024-2022 gives 2024-2024
// with from leading and 2022-2022 with to leading.
TEST(TurnoverTrendRules, TheSpanStaysWithinTheFiscalYearsAndFiveYears) {
  const struct {
    TrendSpan asked;
    bool to_changed;
    TrendSpan kept;
  } cases[] = {
      {{2020, 2024}, false, {2020, 2024}}, {{2019, 2026}, false, {2020, 2024}},  // below the lowest, then five years
      {{2018, 2030}, true, {2021, 2025}},  {{2024, 2022}, false, {2024, 2024}}, {{2024, 2022}, true, {2022, 2022}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.asked.from) + "-" + std::to_string(c.asked.to));
    const TrendSpan k = kept_trend_span(c.asked, 2020, 2025, c.to_changed);
    EXPECT_EQ(k.from, c.kept.from);
    EXPECT_EQ(k.to, c.kept.to);
  }
}

// Adds to the graph's world what the trend alone needs: fiscal years, a group of each kind, a
// currency and supplier orders. Each test runs once per store. SetUp swaps global state, the
// booking date and the document opener, and TearDown has to put both back or later tests would
// inherit them.
class TurnoverTrend : public GraphWorld<ovtrade::testing::OnEitherStore> {
protected:
  void SetUp() override {
    GraphWorld::SetUp();
    // A skip in the base's SetUp does not end this one by itself, so it returns before anything is
    // written. previous_opener_ then stays null, which TearDown checks.
    if (IsSkipped()) return;
    // The booking date decides the span a window opens with: June 2024 gives 2022-2024 in the
    // tests below, so moving it shifts all expected year columns.
    GLO::BOEKINGSDATUM = rt::make_date(2024, 6, 1);
    previous_opener_ = rt::office::set_document_opener(opener_);
    // Six fiscal years, more than the five year columns the window has.
    for (std::int16_t year = 2020; year <= 2025; ++year)
      ovcodes::testing::raw_insert(Access::BASISJAAR, [&] {
        BAJ.NUMMER = GLO::ADMIN.load();
        BAJ.JAAR = year;
      });
    // Group 5 is of kind C and group 6 of kind D; the customer test enters 5 to have it refused.
    for (auto [number, kind] : {std::pair{5, "C"}, std::pair{6, "D"}})
      ovcodes::testing::raw_insert(Access::GROEP, [&] {
        GRP.NUMMER = static_cast<std::int16_t>(number);
        GRP.NAAM = "Groep " + std::to_string(number);
        GRP.SOORT = kind;
      });
    // The currency's own rate of 2 differs on purpose from the 1.25 on order 3, so that the
    // expected 125 shows which of the two is used.
    ovcodes::testing::raw_insert(Access::VALUTA, [] {
      VAL.CODE = "USD";
      VAL.KOERS = dec("2");
    });
    // One line is received in May and the other has receipt date 0. By order date both count,
    // 150.50 shown as 151; by receipt date just the 100 does.
    order(1, 3, rt::make_date(2024, 2, 10), "", "0", {{"100.00", rt::make_date(2024, 5, 3)}, {"50.50", 0}});
    order(2, 2, rt::make_date(2024, 2, 11), "", "0", {{"999.00", rt::make_date(2024, 2, 12)}});  // status 2: left out
    // 100.00 at the order's rate of 1.25 makes 125. Ordered and received in the same month, it
    // gives the same figure by either date.
    order(3, 4, rt::make_date(2023, 7, 1), "USD", "1.25", {{"100.00", rt::make_date(2023, 7, 5)}});
  }
  void TearDown() override {
    // Null when SetUp stopped early; the opener was then never replaced.
    if (previous_opener_) rt::office::set_document_opener(previous_opener_);
    GLO::BOEKINGSDATUM = 0;
    GraphWorld::TearDown();
  }
  struct Line {
    const char* amount;
    rt::DateNum received;
  };
  // Inserts an order of supplier 2001 and its lines, the id serving as order number too. An empty
  // currency with rate 0 stands for an order in the administration's own currency; the lines are
  // numbered from 1 within the order.
  void order(std::int32_t id, int status, rt::DateNum day, const char* currency, const char* rate, const std::vector<Line>& lines) {
    ovcodes::testing::raw_insert(Access::INKOOPORDER, [&] {
      IKO.ID = id;
      IKO.NUMMER = id;
      IKO.STATUS = static_cast<std::uint8_t>(status);
      IKO.DATUM = day;
      IKO.RELATIE = 2001;
      IKO.VALUTA = currency;
      IKO.KOERS = dec(rate);
    });
    int n = 0;
    for (const Line& l : lines)
      ovcodes::testing::raw_insert(Access::REGEL, [&] {
        REG.INKOOPID = id;
        REG.INKOOPREGEL = rt::Decimal(++n);
        REG.BEDRAG = dec(l.amount);
        REG.MAGAZIJNDATUM = l.received;
      });
  }
  // The run travels with its screen, because a test ends by closing the window on w and then
  // asking the run for its result.
  struct Opened {
    rt::ui::testing::Run<void> run;
    Screen w;
  };
  Opened open(const char* mode) {
    // The procedure keeps its own copy of the mode, so it doesn't depend on the caller's pointer
    // once started.
    std::string m = mode;
    auto run = driver_->start("WindowOmzetverloopDebiteuren", [m] { WindowOmzetverloopDebiteuren(m); });
    Screen w = run.screen();
    return {std::move(run), w};
  }
  // Reads back the first sheet of the document opened last. With none opened the failure is
  // recorded and an empty sheet returned: ADD_FAILURE is used since a fatal assertion can't leave
  // a function that returns a value.
  rt::office::testing::XlsxSheet sheet() {
    const std::vector<std::filesystem::path> opened = opener_->take();
    if (opened.empty()) {
      ADD_FAILURE() << "no sheet opened";
      return {};
    }
    return rt::office::testing::read_xlsx(opened.back()).at(0);
  }
  std::shared_ptr<ovtest::RecordingOpener> opener_ = std::make_shared<ovtest::RecordingOpener>();
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
};

TEST_P(TurnoverTrend, ARunListsTheCustomersByTotalWithTheChosenOnesQuartersMonthsAndCharts) {
  // Mode D is the customers' window and C the suppliers'. Before the first run there is nothing to
  // draw, so the graph button is off; the country entry waits for its filter to be ticked.
  Opened o = open("D");
  Screen& w = o.w;
  EXPECT_EQ(w.caption(), "Omzetverloop klanten");
  EXPECT_TRUE(w.hidden("?LOC:Levering"));
  EXPECT_FALSE(w.enabled("?Grafiek"));
  EXPECT_FALSE(w.enabled("?LOC:Land"));
  w.press("?Start");
  // Whole units per month: the April credit and the invoice at half its rate make -35.
  EXPECT_EQ(w.rows("?Jaren"), (Rows{{"1001", "Relatie 1001", "1.000", "80", "290", "", "", "1.370", ""},
                                    {"1002", "Relatie 1002", "", "300", "-35", "", "", "265", ""}}));
  // Columns 0 and 1 hold number and name, 2 to 6 the five year places. A span of three years fills
  // 2 to 4 and gives the last two width 0 instead of removing them, so the total stays in column
  // 7.
  const rt::ui::ListData years = w.list("?Jaren");
  EXPECT_EQ(years.columns[2].header, "2022");
  EXPECT_EQ(years.columns[4].header, "2024");
  EXPECT_EQ(years.columns[5].width, 0);  // beyond the span
  EXPECT_EQ(years.columns[6].width, 0);
  // The run also chooses the first row, 1001, whose quarters and months follow: 90 and 200 in 2024
  // add up to the 290 of its year column.
  EXPECT_TRUE(w.enabled("?Grafiek"));
  EXPECT_EQ(w.rows("?Kwartalen"), (Rows{{"1", "", "", "90", "", ""}, {"2", "1.000", "", "200", "", ""}, {"3", "", "", "", "", ""},
                                        {"4", "", "80", "", "", ""}}));
  EXPECT_EQ(w.rows("?Maanden")[5], (std::vector<std::string>{"juni", "1.000", "", "", "", ""}));

  // Graph mode: the year chart and the charts in the tables' places, each year a series.
  w.press("?Grafiek");
  EXPECT_TRUE(w.hidden("?Kwartalen"));
  EXPECT_FALSE(w.hidden("?GrafiekKwartalen"));
  EXPECT_FALSE(w.hidden("?GrafiekJaren"));
  EXPECT_TRUE(w.hidden("?Grafiek"));
  const rt::ui::Chart q = w.control("?GrafiekKwartalen").chart;
  // Just the three years of the span become series, though the tables keep five year places.
  ASSERT_EQ(q.series.size(), 3U);
  const struct {
    const char* name;
    std::int32_t colour;
    std::vector<double> values;
  } series[] = {{"= 2022", 0xFF0000, {0, 1000, 0, 0}}, {"= 2023", 0x008000, {0, 0, 0, 80}}, {"= 2024", 0x0000FF, {90, 200, 0, 0}}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(series[i].name);
    EXPECT_EQ(q.series[i].name, series[i].name);
    EXPECT_EQ(q.series[i].colour, series[i].colour);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(q.value(i, k), series[i].values[k]);
  }
  // Here the years are the clusters too, so the third series has its 290 in the third cluster.
  // That differs from the quarter chart, where the clusters are the quarters.
  const rt::ui::Chart y = w.control("?GrafiekJaren").chart;
  ASSERT_EQ(y.series.size(), 3U);
  EXPECT_EQ(y.series[2].name, "Jaar3");
  EXPECT_EQ(y.clusters[2].name, "2024");
  EXPECT_EQ(y.value(2, 2), 290);
  EXPECT_EQ(w.control("?GrafiekMaanden").chart.clusters[5].shown(), "jun");
  // Another customer chosen redraws the charts.
  w.select_row("?Jaren", 1);
  EXPECT_EQ(w.control("?GrafiekKwartalen").chart.value(1, 1), 300);
  w.press("?Tabel");
  EXPECT_FALSE(w.hidden("?Kwartalen"));
  EXPECT_TRUE(w.hidden("?GrafiekJaren"));
  EXPECT_EQ(w.rows("?Kwartalen")[1], (std::vector<std::string>{"2", "", "300", "-35", "", ""}));

  // A country filter leaves the Belgian customer; a group of suppliers is refused.
  w.check("?LOC:LandFilter", true);
  w.type("?LOC:Land", "BE");
  w.press("?Start");
  EXPECT_EQ(w.rows("?Jaren").size(), 1U);
  EXPECT_EQ(w.rows("?Jaren")[0][0], "1002");
  w.check("?LOC:GroepFilter", true);
  w.type("?LOC:Groep", "5");
  // The refusal is a message box of its own, fetched from the run as its current screen. Once it
  // is answered, the group entry must be empty again, not still 5.
  Screen box = o.run.screen();
  EXPECT_EQ(box.message().text, "U heeft een ongeldige groep opgegeven.");
  box.answer(MessageAnswer::Ok);
  EXPECT_EQ(strip(w.value("?LOC:Groep")), "");
  w.close();
  o.run.result();
}

TEST_P(TurnoverTrend, SuppliersByOrderDateOrByReceiptDateInTheAdministrationsCurrency) {
  // The two dates part only on order 1: 125 + 151 = 276 by order date, 125 + 100 = 225 by receipt
  // date. The 999.00 of order 2 would show in either row if its status let it through.
  const struct {
    const char* by;
    std::vector<std::string> row;
  } cases[] = {
      {"Besteldatum", {"2001", "Relatie 2001", "", "125", "151", "", "", "276", ""}},
      {"Leverdatum", {"2001", "Relatie 2001", "", "125", "100", "", "", "225", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.by);
    Opened o = open("C");
    Screen& w = o.w;
    EXPECT_EQ(w.caption(), "Omzetverloop leveranciers");
    EXPECT_TRUE(w.hidden("?LOC:RayonFilter"));
    w.choose("?LOC:Levering", c.by);
    w.press("?Start");
    EXPECT_EQ(w.rows("?Jaren"), (Rows{c.row}));
    w.close();
    o.run.result();
  }
}

TEST_P(TurnoverTrend, ACollectionStoppedBetweenSlicesKeepsNothingAndOneLeftToRunCountsAll) {
  const TrendFilters customers{.mode = 'D'};
  std::map<std::int32_t, TrendYears> out;
  int told = 0, of = 0;
  // Slices are counted across the whole span, 3 years of 12 months making 36. Slice 20 is in the
  // second year, so a full year has already been collected when the callback answers false, and
  // out must still come back empty.
  EXPECT_FALSE(collect_trend(customers, {2022, 2024}, out, [&](int done, int slices) {
    told = done;
    of = slices;
    return done < 20;  // stopped in the second year
  }));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(told, 20);
  EXPECT_EQ(of, 36);  // a month at a time
  // The callback may be left out. The same map is used again, which works because the stopped
  // collection left nothing in it.
  ASSERT_TRUE(collect_trend(customers, {2022, 2024}, out));
  ASSERT_EQ(out.size(), 2U);
  // The first index is the year from the start of the span, the second the month from 0: [2][3] is
  // April 2024.
  EXPECT_EQ(out.at(1002)[2][3], dec("-35"));  // the April months of 1002, rounded after collecting
  const std::vector<TrendState::Row> rows = trend_rows(out);
  EXPECT_EQ(rows[0].relation, 1001);
  EXPECT_EQ(rows[0].total, dec("1370"));
}

TEST_P(TurnoverTrend, BothSheets) {
  // Customers take rows 2 and 3 and the sums row 4. The total in G comes before the years, which
  // start at H, so three years end at J and K must stay empty. Cells hold plain numbers, 1370
  // where the window shows 1.370.
  Opened o = open("D");
  Screen& w = o.w;
  w.press("?Start");
  w.press("?ExporterenAlle");
  const rt::office::testing::XlsxSheet all = sheet();
  const struct {
    const char* cell;
    const char* value;
  } all_cells[] = {{"A1", "Klant"}, {"G1", "Totaal"}, {"H1", "2022"}, {"J1", "2024"}, {"A2", "1001"}, {"B2", "Relatie 1001"},
                   {"G2", "1370"},  {"H2", "1000"},   {"F4", "Totaal"}, {"J3", "-35"}};
  for (const auto& c : all_cells) {
    SCOPED_TRACE(c.cell);
    ASSERT_NE(all.cell(c.cell), nullptr);
    EXPECT_EQ(all.cell(c.cell)->value, c.value);
  }
  EXPECT_EQ(all.cell("K1"), nullptr);
  EXPECT_EQ(all.cell("I2")->value, "80");
  EXPECT_EQ(all.cell("H3"), nullptr);  // 0: left empty
  EXPECT_EQ(all.cell("G4")->formula, "SUM(G2:G3)");
  EXPECT_EQ(all.cell("J4")->formula, "SUM(J2:J3)");
  EXPECT_EQ(all.cell("K4"), nullptr);  // beyond the span: no sum

  // Exports the chosen customer, still the first row, 1001. The months start at row 9, which puts
  // June at row 14 with the 1000 of 2022, and December at row 20 with the 80 of 2023.
  w.press("?ExporterenKlant");
  const rt::office::testing::XlsxSheet one = sheet();
  const struct {
    const char* cell;
    const char* value;
  } one_cells[] = {{"A1", "Klantanalyse"}, {"A2", "Klantnummer: 1001"}, {"A4", "Relatie 1001"}, {"B2", "Jaar"},
                   {"C1", "2022"},         {"C2", "1000"},              {"E2", "290"},           {"B4", "Kwartaal 1"},
                   {"E4", "90"},           {"B9", "januari"},           {"C14", "1000"},         {"D20", "80"}};
  for (const auto& c : one_cells) {
    SCOPED_TRACE(c.cell);
    ASSERT_NE(one.cell(c.cell), nullptr);
    EXPECT_EQ(one.cell(c.cell)->value, c.value);
  }
  EXPECT_EQ(one.cell("F1"), nullptr);
  w.close();
  o.run.result();
}

// The parameter picks the store; the name generator makes false read as sqlite and true as
// postgres in the test names.
INSTANTIATE_TEST_SUITE_P(Drivers, TurnoverTrend, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace trend_tests
}  // namespace ovtrade::analysis::testing
