// The sales targets on the turnover graph's small administration, with warehouse values on the
// invoice lines and targets of two years of a customer and of a territory, on both stores: the
// figures' rules (rounding, deviations, the span) as tables; the year, quarter and month lists
// with their colours, the four series of both charts, a customer that is no debtor, targets
// added and changed from the list's context menu, and the chosen year's sheet read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovtrade/analysis/sales_targets.h"
#include "ovtrade/analysis/sales_targets_figures.h"
#include "ovtrade/analysis/tests/graph_world.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/date.h"
#include "runtime/office/desktop_open.h"
#include "runtime/ui/driver.h"
#include "tests/recording_opener.h"
#include "tests/xlsx_reader.h"

namespace ovtrade::analysis::testing {
namespace targets_tests {

using ovtrade::testing::dec;
using ovtrade::testing::strip;
using rt::MessageAnswer;
using rt::ui::testing::Screen;
using Rows = std::vector<std::vector<std::string>>;

// Builds a queue entry in which one year is filled: year_index picks the year's slot, counted from
// the queue's first year, and each pair holds the turnover and cost of a month, January first.
// With a first year of 2023, index 1 is 2024. Months past the end of the list are not assigned.
ovlogic::TurnoverQueueEntry entry_of(int year_index, const std::vector<std::pair<const char*, const char*>>& months) {
  ovlogic::TurnoverQueueEntry e;
  for (std::size_t m = 0; m < months.size(); ++m) {
    e.turnover[static_cast<std::size_t>(year_index)][m] = dec(months[m].first);
    e.cost[static_cast<std::size_t>(year_index)][m] = dec(months[m].second);
  }
  return e;
}

// Each period is rounded from its own unrounded sum, never from figures that were already rounded,
// so a quarter need not equal the sum of the months shown.
TEST(SalesTargetRules, RealisedFiguresRoundWhereShownAndMarginsAreRoundedTurnoverLessRoundedCost) {
  // January to March: 1 234,50 turnover (shown 1 235), 0,40 three times; cost 5,60 beside 10,40.
  const ovlogic::TurnoverQueueEntry e = entry_of(1, {{"1234.50", "0"}, {"10.40", "5.60"}, {"0.40", "0"}, {"0.40", "0"}, {"0.40", "0"}});
  // Only January's turnover and February's margin get a target. The row's months count from 0,
  // while those of VKD.OMZET and VKD.MARGE in the fixture below count from 1.
  TargetRow row{.year = 2024};
  row.turnover[0] = 1000;
  row.margin[1] = 5;
  const std::vector<TargetFigures> months = month_figures(row, e, 2023);
  EXPECT_EQ(months[0].turnover_realised, 1235);
  // The deviation starts from the rounded figure: 1235 - 1000 = 235, which is 23.5 percent of
  // 1000.
  EXPECT_EQ(months[0].turnover_deviation, dec("23.5"));
  EXPECT_EQ(months[1].margin_realised, 4);  // 10 - 6, where the rounded difference would be 5
  EXPECT_EQ(months[1].margin_deviation, dec("-20.0"));
  // The second quarter rounds 1,20 to 1 where its rounded months add up to 0.
  const std::vector<TargetFigures> quarters = quarter_figures(row, e, 2023);
  // April and May hold 0.40 each, so the quarter's sum of 0.80 rounds to 1 while each month alone
  // rounds to 0.
  EXPECT_EQ(quarters[1].turnover_realised, 1);
  EXPECT_EQ(months[3].turnover_realised + months[4].turnover_realised + months[5].turnover_realised, 0);
  EXPECT_EQ(quarters[0].period, 1);
  EXPECT_EQ(quarters[3].period, 4);
  // A year outside the queue's three realises nothing; a target of 0 deviates by 0.
  EXPECT_EQ(year_figures(TargetRow{.year = 2027}, e, 2023), (TargetFigures{.period = 2027, .turnover_deviation = dec("0.0"),
                                                                           .margin_deviation = dec("0.0")}));
  // The year did realise turnover here, 1246.10 over five months, but without a target there is
  // nothing to deviate from, so the result is 0 and no division by zero takes place.
  EXPECT_EQ(year_figures(TargetRow{.year = 2024}, e, 2023).turnover_deviation, dec("0"));
}

// The deviation is the difference as a percentage of the target, rounded to one decimal: 129 of
// 140 is -11 / 140, so -7.9. The sign picks the colour, and a deviation of 0 gives -1 and empty
// texts, whether the target was met exactly or is missing.
TEST(SalesTargetRules, DeviationsTheirColoursAndTexts) {
  const struct {
    std::int64_t realised, target;
    const char* deviation;
    std::int32_t colour;
    const char* shown;
    const char* sheet;
  } cases[] = {
      {290, 250, "16.0", 0x008000, "16,0 %", "16,0"},  {129, 140, "-7.9", 0x0000FF, "-7,9 %", "-7,9"},
      {100, 0, "0", -1, "", ""},                         {250, 250, "0", -1, "", ""},
      {1, 3, "-66.7", 0x0000FF, "-66,7 %", "-66,7"},     {-50, 100, "-150.0", 0x0000FF, "-150,0 %", "-150,0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.realised) + " of " + std::to_string(c.target));
    const rt::Decimal d = target_deviation(c.realised, c.target);
    EXPECT_EQ(d, dec(c.deviation));
    EXPECT_EQ(deviation_colour(d), c.colour);
    EXPECT_EQ(deviation_text(d), c.shown);
    // The sheet's text leaves out the percent sign, since the sheet's column already has the
    // heading "In %".
    EXPECT_EQ(deviation_sheet_text(d), c.sheet);
  }
  EXPECT_EQ(whole_text(-1234), "-1.234");
  // Zero becomes an empty text, which is why months and targets without an amount are expected as
  // blanks in the lists below.
  EXPECT_EQ(whole_text(0), "");
}

// The year the user just changed is first brought within 2021 to 2025 and then kept; the other one
// moves to fit. Asking for 2020-2024 after a change of the from-year gives 2021, then 2023 as the
// third year. A reversed span shrinks to the single year that was changed.
TEST(SalesTargetRules, TheSpanStaysWithinTheFiscalYearsAndTheThreeTheQueueHolds) {
  const struct {
    TargetSpan asked;
    bool to_changed;
    TargetSpan kept;
  } cases[] = {
      {{2022, 2024}, false, {2022, 2024}}, {{2020, 2024}, false, {2021, 2023}},  // below the lowest, then three years
      {{2022, 2026}, true, {2023, 2025}},  {{2019, 2025}, true, {2023, 2025}},  // the from-year gives way
      {{2024, 2022}, false, {2024, 2024}}, {{2024, 2022}, true, {2022, 2022}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.asked.from) + "-" + std::to_string(c.asked.to));
    const TargetSpan k = kept_span(c.asked, 2021, 2025, c.to_changed);
    EXPECT_EQ(k.from, c.kept.from);
    EXPECT_EQ(k.to, c.kept.to);
  }
}

// The world for the window tests. The test parameter picks the store, and the same expectations
// hold for both, so a figure that differs between them points at the queries and not at the rules.
class SalesTargets : public GraphWorld<ovtrade::testing::OnEitherStore> {
protected:
  void SetUp() override {
    GraphWorld::SetUp();
    // A skip in the base class only leaves the base's own SetUp, so this one has to return as
    // well, or it would go on to insert rows into a store that was not set up.
    if (IsSkipped()) return;
    // With this date and fiscal years up to 2025, the window is expected to open on 2022 to 2024,
    // so the span does not simply take the latest three years.
    GLO::BOEKINGSDATUM = rt::make_date(2024, 6, 1);
    // Exported sheets go to the recording opener instead of a desktop program; the one it replaces
    // is kept for TearDown.
    previous_opener_ = rt::office::set_document_opener(opener_);
    for (std::int16_t year = 2021; year <= 2025; ++year)
      ovcodes::testing::raw_insert(Access::BASISJAAR, [&] {
        BAJ.NUMMER = GLO::ADMIN.load();
        BAJ.JAAR = year;
      });
    // Warehouse values of the March and April invoices of customer 1001.
    cost_line(1, 1, "40.40");
    // Rounded, the values are 40 and 121: March keeps 90 - 40 = 50 margin and April 200 - 121 =
    // 79. Over the year the cost is 161.00, so the margin is 290 - 161 = 129.
    cost_line(2, 1, "120.60");
    // Over the year these add up to a turnover target of 250 and a margin target of 140.
    target(2024, 1001, "", {{3, 100, 40}, {4, 150, 100}});
    // A target record without amounts still puts its year in the list. 2022 has turnover but no
    // record, so it stays out until a test adds one.
    target(2023, 1001, "", {});
    target(2021, 1001, "", {{1, 5, 5}});  // before the span
    target(2024, 0, "", {}, "NL");
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp, when no opener was replaced and this pointer is
    // still empty.
    if (previous_opener_) rt::office::set_document_opener(previous_opener_);
    GLO::BOEKINGSDATUM = 0;
    GraphWorld::TearDown();
  }
  void cost_line(std::int32_t invoice, int line, const char* value) {
    ovcodes::testing::raw_insert(Access::REGEL, [&] {
      REG.VERKOOPFACTUUR = invoice;
      REG.VERKOOPPAKBONREGEL = rt::Decimal(line);
      REG.MAGAZIJNPRIJS = dec(value);
    });
  }
  struct Month {
    int month;
    std::int32_t turnover, margin;
  };
  // A target belongs to a customer, a territory or a country: callers fill one of the three and
  // leave the others at 0 or empty. Months that are not passed are not assigned, and month numbers
  // run from 1 to 12.
  void target(std::int16_t year, std::int32_t relation, const char* rayon, const std::vector<Month>& months, const char* land = "") {
    ovcodes::testing::raw_insert(Access::VERKOOPDOEL, [&] {
      VKD.BOEKJAAR = year;
      VKD.RELATIE = relation;
      VKD.RAYON = rayon;
      VKD.LAND = land;
      for (const Month& m : months) {
        VKD.OMZET[m.month] = m.turnover;
        VKD.MARGE[m.month] = m.margin;
      }
    });
  }

  // The run and its first screen travel together, because message boxes, menus and forms that open
  // later are reached through the run and not through the window's own screen.
  struct Opened {
    rt::ui::testing::Run<void> run;
    Screen w;
  };
  // Opens the window for a dimension: "REL" for customers, "LND" for countries, "RAY" for
  // territories. The lambda holds its own copy of the string, so it does not depend on the
  // caller's pointer.
  Opened open(const char* dimension) {
    std::string d = dimension;
    auto run = driver_->start("WindowVerkoopdoelen", [d] { WindowVerkoopdoelen(d); });
    Screen w = run.screen();
    return {std::move(run), w};
  }

  // Reads back the first worksheet of the document opened last. If nothing was opened the test is
  // marked as failed and an empty sheet is returned, so callers that use cells must check them for
  // null.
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

// The columns are the year, then target, realised and deviation for the turnover, and the same
// three for the margin. The figures follow from SetUp: 40 over 250 is 16.0 percent, 11 short of
// 140 is -7.9.
const std::vector<std::string> year_2024 = {"2024", "250", "290", "16,0 %", "140", "129", "-7,9 %"};

TEST_P(SalesTargets, TheYearsQuartersAndMonthsOfACustomerWithTheirColoursAndCharts) {
  Opened o = open("REL");
  Screen& w = o.w;
  EXPECT_EQ(w.caption(), "Verkoopdoelen klant");
  EXPECT_EQ(strip(w.value("?LOC:Van")), "2022");
  EXPECT_EQ(strip(w.value("?LOC:Tot")), "2024");
  EXPECT_TRUE(w.rows("?Jaren").empty());
  EXPECT_FALSE(w.enabled("?Exporteren"));
  w.type("?LOC:Relatie", "1001");
  EXPECT_EQ(strip(w.text("?LOC:Naam")), "Relatie 1001");
  // The newest year first; a year of no targets realises its turnover beside blanks.
  EXPECT_EQ(w.rows("?Jaren"), (Rows{year_2024, {"2023", "", "80", "", "", "80", ""}}));
  const rt::ui::ListData years = w.list("?Jaren");
  EXPECT_EQ(years.rows[0].cells[3].colours.text, 0x008000);
  // The selected row must keep the deviation's colour too, hence the check on both text colours.
  EXPECT_EQ(years.rows[0].cells[3].colours.selected_text, 0x008000);
  EXPECT_EQ(years.rows[0].cells[6].colours.text, 0x0000FF);
  EXPECT_EQ(years.rows[1].cells[3].colours.text, rt::ui::no_colour);
  EXPECT_TRUE(w.enabled("?Exporteren"));

  // March and April fall in different quarters, so the first two quarters show the figures of one
  // month each: 90 of 100 is -10.0 percent, 79 of 100 is -21.0.
  EXPECT_EQ(w.rows("?Kwartalen"), (Rows{{"1", "100", "90", "-10,0 %", "40", "50", "25,0 %"},
                                        {"2", "150", "200", "33,3 %", "100", "79", "-21,0 %"},
                                        {"3", "", "", "", "", "", ""},
                                        {"4", "", "", "", "", "", ""}}));
  const Rows months = w.rows("?Maanden");
  ASSERT_EQ(months.size(), 12U);
  EXPECT_EQ(months[2], (std::vector<std::string>{"maart", "100", "90", "-10,0 %", "40", "50", "25,0 %"}));
  EXPECT_EQ(months[3][0], "april");

  const rt::ui::Chart quarters = w.control("?GrafiekKwartalen").chart;
  ASSERT_EQ(quarters.series.size(), 4U);
  // Unlike the lists, the charts hold a plain 0 for a quarter without an amount.
  const struct {
    const char* name;
    std::int32_t colour;
    std::vector<double> values;
  } series[] = {{"OmzetDoel", 0xC0C0FF, {100, 150, 0, 0}},
                {"Omzet", 0x0000FF, {90, 200, 0, 0}},
                {"MargeDoel", 0xC0FFC0, {40, 100, 0, 0}},
                {"Marge", 0x008000, {50, 79, 0, 0}}};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(series[i].name);
    EXPECT_EQ(quarters.series[i].name, series[i].name);
    EXPECT_EQ(quarters.series[i].colour, series[i].colour);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(quarters.value(i, k), series[i].values[k]);
  }
  EXPECT_EQ(quarters.clusters[0].name, "1");
  const rt::ui::Chart month_chart = w.control("?GrafiekMaanden").chart;
  ASSERT_EQ(month_chart.clusters.size(), 12U);
  EXPECT_EQ(month_chart.clusters[2].name, "3");
  EXPECT_EQ(month_chart.clusters[2].shown(), "maa");
  // The series comes first and the month second, both counted from 0: this is the realised margin
  // of April.
  EXPECT_EQ(month_chart.value(3, 3), 79);

  // Choosing 2023 shows its months: the December turnover against no target.
  w.select_row("?Jaren", 1);
  EXPECT_EQ(w.rows("?Maanden")[11], (std::vector<std::string>{"december", "", "80", "", "", "80", ""}));
  EXPECT_EQ(w.control("?GrafiekKwartalen").chart.value(1, 3), 80);

  // The header sorts by value: the realised turnover ascending puts 2023 first.
  w.header_click("?Jaren", 2);
  // Compared as text, "290" would come before "80" and 2024 would stay on top, so this order shows
  // that the numbers are compared.
  EXPECT_EQ(w.rows("?Jaren")[0][0], "2023");

  // A span of one year lists only it.
  w.type("?LOC:Van", "2024");
  EXPECT_EQ(w.rows("?Jaren"), (Rows{year_2024}));
  w.close();
  o.run.result();
}

TEST_P(SalesTargets, ACustomerThatIsNoDebtorIsRefusedAndListsNothing) {
  Opened o = open("REL");
  Screen& w = o.w;
  w.type("?LOC:Relatie", "2001");
  // The message is a screen of its own and has to be answered before the window can be used again.
  Screen box = o.run.screen();
  EXPECT_EQ(box.message().text, "U heeft een ongeldig klantnummer opgegeven.");
  box.answer(MessageAnswer::Ok);
  EXPECT_EQ(strip(w.value("?LOC:Relatie")), "");
  EXPECT_TRUE(w.rows("?Jaren").empty());
  EXPECT_TRUE(w.rows("?Kwartalen").empty());
  EXPECT_FALSE(w.enabled("?Exporteren"));
  w.close();
  o.run.result();
}

TEST_P(SalesTargets, ACountrysTargetsBesideItsCustomersTurnover) {
  Opened o = open("LND");
  Screen& w = o.w;
  EXPECT_EQ(w.caption(), "Verkoopdoelen land");
  w.type("?LOC:Land", "NL");
  EXPECT_EQ(strip(w.text("?LOC:Naam")), "Nederland");
  // 2023 is absent because the country has a target record for 2024 only.
  EXPECT_EQ(w.rows("?Jaren"), (Rows{{"2024", "", "290", "", "", "129", ""}}));
  w.close();
  o.run.result();
}

TEST_P(SalesTargets, TargetsAreAddedAndChangedFromTheListsContextMenu) {
  Opened o = open("REL");
  Screen& w = o.w;
  w.type("?LOC:Relatie", "1001");
  w.context_menu("?Jaren", 0);
  o.run.screen().choose_item("Toevoegen");
  Screen form = o.run.screen();
  EXPECT_EQ(form.caption(), "Nieuw verkoopdoel klant: Relatie 1001");
  EXPECT_EQ(strip(form.value("?VKD:BOEKJAAR")), "2025");  // after the newest listed
  // 2025 lies outside the span of 2022 to 2024, so the year is changed to one that the list will
  // show after saving.
  form.type("?VKD:BOEKJAAR", "2022");
  form.type("?VKD:OMZET_6", "500");
  form.press("?OK");
  // Had the form been refused, the screen on top would be a message, and its text is then printed
  // with the failure.
  EXPECT_EQ(o.run.screen().caption(), "Verkoopdoelen klant") << o.run.screen().message().text;
  EXPECT_EQ(w.rows("?Jaren"), (Rows{year_2024, {"2023", "", "80", "", "", "80", ""},
                                    {"2022", "500", "1.000", "100,0 %", "", "1.000", ""}}));

  // Changing 2024's March target to what it realised takes its deviation away.
  w.context_menu("?Jaren", 0);
  o.run.screen().choose_item("Wijzigen");
  Screen change = o.run.screen();
  change.type("?VKD:OMZET_3", "90");
  change.press("?OK");
  ASSERT_FALSE(w.rows("?Jaren").empty());
  // The year's target follows the changed month: 90 + 150 = 240.
  EXPECT_EQ(w.rows("?Jaren")[0][1], "240");
  ASSERT_FALSE(w.rows("?Kwartalen").empty());
  EXPECT_EQ(w.rows("?Kwartalen")[0][3], "");
  w.close();
  o.run.result();
}

TEST_P(SalesTargets, TheChosenYearsSheet) {
  Opened o = open("REL");
  Screen& w = o.w;
  w.type("?LOC:Relatie", "1001");
  w.press("?Exporteren");
  const rt::office::testing::XlsxSheet s = sheet();
  const struct {
    const char* cell;
    const char* value;
  } cells[] = {{"A1", "Verkoopdoelen 2024"}, {"C1", "Omzetdoel"}, {"G1", "Margedoel"}, {"F2", "In %"},
               {"A3", "Relatie 1001"},       {"A6", "Nederland"}, {"B3", "2024"},      {"C3", "250"},
               {"D3", "290"},                {"E3", "40"},        {"F3", "16,0"},      {"I3", "-11"},
               {"J3", "-7,9"},               {"B5", "1e kwartaal"}, {"D5", "90"},      {"F5", "-10,0"},
               {"B12", "maart"},             {"H12", "50"}};
  for (const auto& c : cells) {
    SCOPED_TRACE(c.cell);
    ASSERT_NE(s.cell(c.cell), nullptr);
    EXPECT_EQ(s.cell(c.cell)->value, c.value);
  }
  EXPECT_EQ(s.cell("D7"), nullptr);  // the third quarter realised nothing: left empty
  EXPECT_EQ(s.columns.at(3).number_format, "#,##0");
  // Columns count from 1 here, so 6 is column F, the turnover deviation.
  EXPECT_EQ(s.columns.at(6).number_format, "0.0");
  EXPECT_NEAR(s.columns.at(1).width, 30, 1);
  EXPECT_NE(std::find(s.merged.begin(), s.merged.end(), "C1:F1"), s.merged.end());
  EXPECT_NE(s.cell("A23")->value.find("Marge berekend op basis van de magazijnprijs"), std::string::npos);
  EXPECT_EQ(s.cell("A23")->font_size, "8");
  EXPECT_EQ(s.cell("A23")->font_colour, "FF808080");  // palette 16, grey
  EXPECT_EQ(s.cell("A1")->font_size, "11");
  w.close();
  o.run.result();
}

TEST_P(SalesTargets, ReadOnlyWithoutTheRightAndATerritoryFixedToTheUsersOwn) {
  const std::string user = GLO::USER.get();
  GLO::USER = "NOBE";
  // A 1 in this table withholds the right and a 0 grants it.
  GLO::USERBEVOEGDHEID[45] = 1;
  ovcodes::testing::raw_insert(Access::RAYON, [] {
    RAY.CODE = "NO";
    RAY.NAAM = "Noord";
  });
  target(2023, 0, "NO", {{1, 10, 2}});
  {
    // Without right 45 the targets are only read: the menu offers nothing that writes.
    Opened o = open("REL");
    Screen& w = o.w;
    w.type("?LOC:Relatie", "1001");
    for (const char* item : {"Toevoegen", "Wijzigen", "Verwijderen"}) {
      SCOPED_TRACE(item);
      w.context_menu("?Jaren", 0);
      // Choosing an item that the menu does not offer throws and leaves the menu open. Exporting
      // afterwards closes it for the next round, and sheet() fails the test if that export opened
      // nothing.
      EXPECT_THROW(o.run.screen().choose_item(item), std::exception);
      o.run.screen().choose_item("Exporteren");
      (void)sheet();
    }
    w.close();
    o.run.result();
  }
  {
    // Right 222 granted: the user's own territory, the first two letters of the user code.
    Opened o = open("RAY");
    Screen& w = o.w;
    EXPECT_EQ(w.caption(), "Verkoopdoelen rayon/verkoper");
    EXPECT_EQ(strip(w.value("?LOC:Rayon")), "NO");
    EXPECT_FALSE(w.enabled("?LOC:Rayon"));
    EXPECT_FALSE(w.enabled("?LookupRayon"));
    EXPECT_EQ(strip(w.text("?LOC:Naam")), "Noord");
    // The territory has a target but no turnover, so both deviations are -100 percent.
    EXPECT_EQ(w.rows("?Jaren"), (Rows{{"2023", "10", "", "-100,0 %", "2", "", "-100,0 %"}}));
    w.close();
    o.run.result();
  }
  // The user and the rights are globals that outlive the test, so they are put back for the tests
  // that follow.
  GLO::USERBEVOEGDHEID[45] = 0;
  GLO::USER = user;
}

INSTANTIATE_TEST_SUITE_P(Drivers, SalesTargets, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace targets_tests
}  // namespace ovtrade::analysis::testing
