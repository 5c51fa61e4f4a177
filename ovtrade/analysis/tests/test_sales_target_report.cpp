// The sales targets per customer on a small administration, on both stores: the figures of the
// months up to the chosen one against the turnover queue, printed (preview and PDF) and as the
// sheet of eight columns read back; rows of other dimensions and years left out; and the
// options window's year range, defaults and staying open after OK.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovcodes/tests/report_support.h"
#include "ovtrade/analysis/sales_target_report.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/office/desktop_open.h"
#include "runtime/report/devices.h"
#include "runtime/ui/driver.h"

namespace ovtrade::analysis::testing {
namespace target_tests {

using ovtrade::testing::dec;
using Texts = std::vector<std::string>;

// Tests the calculation alone, without a store or a window: target_figures() gets twelve months of
// targets, turnover and cost and adds up those to the chosen month. The deviation is the
// difference as a percentage of the target, rounded to a tenth.
TEST(SalesTargetRules, TheMonthsUpToTheChosenOneAgainstTheirTargets) {
  struct Case {
    const char* what;
    int month;
    std::array<int, 3> turnover_target, margin_target;  // January to March
    std::array<const char*, 3> turnover, cost;
    const char* expect_target;
    const char* expect_turnover;
    const char* expect_deviation;
    // Without a value the case expects no margin figures at all, which is something else than a
    // margin of 0.00. They are there when the months added up contain a margin target.
    std::optional<const char*> expect_margin, expect_margin_deviation;
  };
  // In the second case turnover is 1200 and cost 800, so the margin is 400; against 200 + 300 =
  // 500 that is -20.0. With a turnover target of 0 the deviation is 0.0 rather than a division by
  // zero. For month 0 the margin targets are not reached, so margin figures are missing.
  const Case cases[] = {
      {"short of the target", 3, {1000, 1000, 1000}, {0, 0, 0}, {"900", "900", "900"}, {"0", "0", "0"}, "3000",
       "2700", "-10.0", std::nullopt, std::nullopt},
      {"a margin below its target", 3, {400, 400, 400}, {200, 300, 0}, {"600", "600", "0"}, {"500", "300", "0"}, "1200",
       "1200", "0.0", "400.00", "-20.0"},
      {"no turnover target", 2, {0, 0, 0}, {0, 0, 0}, {"100", "50", "7"}, {"0", "0", "0"}, "0", "150", "0.0",
       std::nullopt, std::nullopt},
      {"only the months up to the chosen one", 1, {1000, 1000, 1000}, {100, 100, 100}, {"1100", "900", "900"},
       {"1000", "0", "0"}, "1000", "1100", "10.0", "100.00", "0.0"},
      {"month 0 sums nothing", 0, {1000, 1, 1}, {100, 1, 1}, {"5", "5", "5"}, {"1", "1", "1"}, "0", "0", "0.0",
       std::nullopt, std::nullopt},
      {"no turnover at all", 3, {100, 100, 100}, {10, 0, 0}, {"0", "0", "0"}, {"0", "0", "0"}, "300", "0", "-100.0",
       "0.00", "-100.0"},
      {"a deviation rounded to a tenth", 1, {3, 0, 0}, {0, 0, 0}, {"2", "0", "0"}, {"0", "0", "0"}, "3", "2", "-33.3",
       std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TargetMonths m;
    // Index 0 is January. The cases fill the first three months and leave the others as
    // TargetMonths starts them, apart from December below.
    for (std::size_t i = 0; i < 3; ++i) {
      m.turnover_target[i] = c.turnover_target[i];
      m.margin_target[i] = c.margin_target[i];
      m.turnover[i] = dec(c.turnover[i]);
      m.cost[i] = dec(c.cost[i]);
    }
    m.turnover[11] = dec("999");  // December never counts up to March
    const CustomerTargetFigures f = target_figures(m, c.month);
    EXPECT_EQ(f.turnover_target, dec(c.expect_target));
    EXPECT_EQ(f.turnover, dec(c.expect_turnover));
    // Compared as text, so that the number of decimals counts too: "0.0" and "0" would differ.
    EXPECT_EQ(f.turnover_deviation.to_string(), c.expect_deviation);
    // An assertion that stops the test, because the lines below read the optional values.
    ASSERT_EQ(f.margin.has_value(), c.expect_margin.has_value());
    if (c.expect_margin) {
      EXPECT_EQ(f.margin->to_string(), *c.expect_margin);
      EXPECT_EQ(f.margin_deviation->to_string(), *c.expect_margin_deviation);
    }
  }
}

// Customers 1001 to 1004 with targets for 2026 (and 1001 one for 2025); a territory's target
// of 2026 that is no customer's. Realised in January to March 2026: 1001 2700 (and 500 in
// April), 1002 1200 at a cost of 800, 1003 150 without a target; 1004 nothing.
class CustomerTargetReport : public ovtrade::testing::OnEitherStore {
protected:
  void SetUp() override {
    OnEitherStore::SetUp();
    // A skipped run has nothing to fill: the opener and the devices are not replaced and world()
    // is not called.
    if (IsSkipped()) return;
    GLO::ADMINMUNT = "E";
    previous_opener_ = rt::office::set_document_opener(documents_);
    previous_devices_ = rt::report::set_devices(devices_);
    world();
  }
  void TearDown() override {
    // The previous values are put back only if SetUp got as far as saving them.
    if (previous_devices_) rt::report::set_devices(previous_devices_);
    if (previous_opener_) rt::office::set_document_opener(previous_opener_);
    GLO::ADMINMUNT = "";
    OnEitherStore::TearDown();
  }

  // Writes one row of targets. A customer's row has its number and an empty territory; number 0
  // with a territory makes a row of another dimension, which the report must pass over. The arrays
  // count from 0 and the table's months from 1.
  void target(std::int16_t year, std::int32_t relation, const char* territory, std::array<int, 12> turnover,
              std::array<int, 12> margin) {
    ovcodes::testing::raw_insert(Access::VERKOOPDOEL, [&] {
      VKD.BOEKJAAR = year;
      VKD.RELATIE = relation;
      VKD.RAYON = territory;
      for (int m = 1; m <= 12; ++m) {
        VKD.OMZET[m] = turnover[static_cast<std::size_t>(m - 1)];
        VKD.MARGE[m] = margin[static_cast<std::size_t>(m - 1)];
      }
    });
  }
  // Writes an invoice with one line. The turnover is on the invoice itself, the cost on the line
  // as MAGAZIJNPRIJS, and the line finds its invoice by id. The report needs both to get a margin.
  void invoice(std::int32_t id, std::int32_t relation, rt::DateNum day, const char* excluding, const char* cost) {
    ovcodes::testing::raw_insert(Access::VERKOOPFACTUUR, [&] {
      VKF.ID = id;
      VKF.NUMMER = 500 + id;
      VKF.RELATIE = relation;
      VKF.DATUM = day;
      VKF.KOERS = dec("1");
      VKF.TOTAALEXCLUSIEF = dec(excluding);
    });
    ovcodes::testing::raw_insert(Access::REGEL, [&] {
      REG.VERKOOPORDER = id;
      REG.VERKOOPORDERREGEL = dec("1");
      REG.VERKOOPPAKBONREGEL = dec("1");
      REG.VERKOOPFACTUUR = id;
      REG.MAGAZIJNPRIJS = dec(cost);
    });
  }
  void world() {
    // 2027 is a book year without any targets; it widens the range of the options window and
    // serves the test of an empty report.
    for (std::int16_t year : {2025, 2026, 2027})
      ovcodes::testing::raw_insert(Access::BASISJAAR, [&] {
        BAJ.NUMMER = GLO::ADMIN.load();
        BAJ.JAAR = year;
      });
    for (int number : {1001, 1002, 1003, 1004})
      ovcodes::testing::raw_insert(Access::RELATIE, [&] {
        REL.NUMMER = number;
        REL.SOORT = "D";
        REL.NAAM = "Klant " + std::to_string(number);
      });
    const std::array<int, 12> none{};
    std::array<int, 12> thousand{};
    thousand.fill(1000);
    target(2026, 1001, "", thousand, none);
    // Months that are not listed are 0, so the year's targets of 1002 are 1200 for turnover and
    // 200 + 300 = 500 for margin.
    target(2026, 1002, "", {400, 400, 400}, {200, 300});
    // A row with nothing but zeros still puts the customer in the report, which is how 1003 can
    // show turnover without a target.
    target(2026, 1003, "", none, none);
    target(2026, 1004, "", {100, 100, 100}, {10});
    target(2025, 1001, "", thousand, thousand);
    // No customer, but a territory in the same year with large targets: were it counted, it would
    // add a line of its own.
    target(2026, 0, "N1", thousand, thousand);
    const auto day = [](int m, int d) { return rt::make_date(2026, m, d); };
    invoice(1, 1001, day(1, 10), "900.00", "0");
    invoice(2, 1001, day(2, 10), "900.00", "0");
    // The last day of March and the first of April lie on either side of the limit for month 3, so
    // a period that ends a day early or late changes the 2700 of customer 1001.
    invoice(3, 1001, day(3, 31), "900.00", "0");
    invoice(4, 1001, day(4, 1), "500.00", "0");
    invoice(5, 1002, day(1, 5), "600.00", "500.00");
    invoice(6, 1002, day(2, 5), "600.00", "300.00");
    invoice(7, 1003, day(2, 5), "150.00", "0");
    // An odd amount in March of the year before, which can be recognised if the year is not
    // checked.
    invoice(8, 1001, rt::make_date(2025, 3, 1), "77.00", "0");
  }

  std::shared_ptr<ovcodes::testing::KeptFiles> documents_ = std::make_shared<ovcodes::testing::KeptFiles>();
  std::shared_ptr<ovcodes::testing::KeptDevices> devices_ = std::make_shared<ovcodes::testing::KeptDevices>();
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
  std::shared_ptr<rt::report::Devices> previous_devices_;
};

TEST_P(CustomerTargetReport, PrintedEachCustomerOfTheYearWithItsFiguresUpToTheMonth) {
  const Texts page = ovcodes::testing::preview_texts(*driver_, "Afdrukvoorbeeld Verkoopdoelen",
                                                     [] { ReportVerkoopDoelKlant(2026, 3, "P"); });
  // Gives the place of the first text equal to t, or the size of the page if there is none; has()
  // relies on that.
  const auto at = [&page](const std::string& t) {
    return static_cast<long>(std::find(page.begin(), page.end(), t) - page.begin());
  };
  const auto has = [&](const std::string& t) { return at(t) < static_cast<long>(page.size()); };
  for (const char* t : {"Verkoopdoelen", "Tijdvak: 2026 t/m: 3", "Klant", "Naam", "Omzet doel", "Afwijk."})
    EXPECT_TRUE(has(t)) << t;
  // The customers in number order, each line's figures after its name.
  const auto line = [&](const std::string& name, int n) {
    // A name that is missing or too near the end gives an empty list, so the comparison fails
    // without reading past the page.
    const long i = at(name);
    return i + n < static_cast<long>(page.size()) ? Texts(page.begin() + i, page.begin() + i + n) : Texts{};
  };
  // Turnover 3 times 900 against 3 times 1000. The invoice of 1 April is not in it.
  EXPECT_EQ(line("Klant 1001", 4), (Texts{"Klant 1001", "3.000,00", "2.700,00", "-10,0%"}));
  // The margin is 1200 less the cost of 500 + 300, so 400 against a target of 500.
  EXPECT_EQ(line("Klant 1002", 7), (Texts{"Klant 1002", "1.200,00", "1.200,00", "0,0%", "500,00", "400,00", "-20,0%"}));
  EXPECT_EQ(line("Klant 1003", 3), (Texts{"Klant 1003", "0,00", "150,00"}));
  // 1003: a deviation of 0,0% against no target, and no margin figures.
  EXPECT_EQ(page[static_cast<std::size_t>(at("Klant 1003") + 3)], "0,0%");
  // 1004 without turnover: its turnover and its deviation left blank, its margin target shown.
  EXPECT_EQ(line("Klant 1004", 3), (Texts{"Klant 1004", "300,00", "10,00"}));
  // Compares positions on the page, since the lines above are found by name and say nothing about
  // their order.
  EXPECT_LT(at("Klant 1001"), at("Klant 1002"));
  EXPECT_LT(at("Klant 1003"), at("Klant 1004"));
  // The territory's row is no customer's; 2025's targets are not this year's.
  EXPECT_FALSE(has("0"));
  // The invoice of customer 1001 from March 2025.
  EXPECT_FALSE(has("77,00"));
  EXPECT_FALSE(has("3.500,00"));
}

TEST_P(CustomerTargetReport, AsPdfTheReportCarriesItsTitleAndItsLines) {
  const std::filesystem::path pdf = folder_ / "verkoopdoelen.pdf";
  {
    // The block bounds the front end that saves to this path; the report has ended and the front
    // end is gone before the file is opened below.
    const ovcodes::testing::PdfFrontEnd front_end(pdf);
    auto run = driver_->start("Report", [] {
      ReportVerkoopDoelKlant(2026, 3, "P");
      return 0;
    });
    ovcodes::testing::save_preview_as_pdf(*driver_, "Afdrukvoorbeeld Verkoopdoelen");
    (void)run.result();
  }
  ASSERT_TRUE(std::filesystem::exists(pdf));
  // The text is taken out of the finished file and searched for parts, so its layout does not
  // matter here.
  const std::string text = ovcodes::testing::pdf_text(pdf);
  for (const char* t : {"Verkoopdoelen", "Tijdvak: 2026 t/m: 3", "blad: 1", "Klant 1002", "-20,0%", "2.700,00"})
    EXPECT_NE(text.find(t), std::string::npos) << t << "\n" << text;
}

TEST_P(CustomerTargetReport, TheSheetHasEightColumnsAndARowPerCustomer) {
  const auto sheet = ovcodes::testing::opened_sheet(*driver_, *documents_, [] { ReportVerkoopDoelKlant(2026, 3, "E"); });
  ASSERT_TRUE(sheet.has_value());
  // Six rows: the header, the four customers and one more that must be empty, as nothing follows
  // the last customer.
  const auto rows = ovcodes::testing::sheet_cells(*sheet, 6, 8);
  EXPECT_EQ(rows[0], (Texts{"Klant", "Klant", "Omzet doel", "Omzet", "Afwijking", "Marge doel", "Marge", "Afwijking"}));
  EXPECT_EQ(rows[1], (Texts{"1001", "Klant 1001", "3000", "2700", "-10", "-", "-", "-"}));
  EXPECT_EQ(rows[2], (Texts{"1002", "Klant 1002", "1200", "1200", "0", "500", "400", "-20"}));
  // A turnover target of 0 is a figure and is shown, with a deviation of 0, while the three margin
  // cells stay empty.
  EXPECT_EQ(rows[3], (Texts{"1003", "Klant 1003", "0", "150", "0", "-", "-", "-"}));
  // Without turnover the sheet shows the deviation all the same.
  EXPECT_EQ(rows[4], (Texts{"1004", "Klant 1004", "300", "0", "-100", "10", "0", "-100"}));
  EXPECT_EQ(rows[5], (Texts(8, "-")));
  EXPECT_EQ(static_cast<int>(sheet->columns.at(3).width), 11);
  const auto* target = sheet->cell("C2");
  // Checked for existence first, as the next line reads through the pointer.
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->type, "n");
  // The name column has the text format "@", while the targets are stored as numbers.
  EXPECT_EQ(sheet->cell("B2")->number_format, "@");
}

TEST_P(CustomerTargetReport, AYearWithoutCustomerTargetsMakesNoSheet) {
  // 2027 is a valid book year, but no target row belongs to it, so the report ends without opening
  // a document.
  EXPECT_FALSE(ovcodes::testing::opened_sheet(*driver_, *documents_, [] { ReportVerkoopDoelKlant(2027, 12, "E"); })
                   .has_value());
}

TEST_P(CustomerTargetReport, TheOptionsWindowStaysOpenAfterOkForAnotherRun) {
  auto run = driver_->start("PresetVerkoopDoelKlant", [] {
    PresetVerkoopDoelKlant();
    return 0;
  });
  rt::ui::testing::Screen w = run.screen();
  EXPECT_EQ(w.caption(), "Verkoopdoelen klanten");
  // The first and last book year that world() stored.
  EXPECT_EQ(w.control("?LOC:Boekjaar").low, 2025);
  EXPECT_EQ(w.control("?LOC:Boekjaar").high, 2027);
  // The default follows the clock and not a fixed date, so the expected year is worked out while
  // the test runs, and the test then types 2026 itself.
  EXPECT_EQ(rt::stripped(w.value("?LOC:Boekjaar")), std::to_string(rt::year_of(rt::today())));
  w.type("?LOC:Boekjaar", "2026");
  w.type("?LOC:PeriodeTot", "3");
  w.choose("?Uitvoer", "Excel");
  w.press("?OK");
  // The report's progress window runs on top of it; the window takes input again once it is done.
  w = driver_->wait_for("Verkoopdoelen klanten");
  // The first run must have delivered its sheet by the time the window takes input again.
  EXPECT_EQ(documents_->opened().size(), 1u);
  // Still there: a second run, then "Annuleren" ends it.
  w.type("?LOC:PeriodeTot", "1");
  // Year and output are not entered again: the window has kept them from the first run.
  w.press("?OK");
  w = driver_->wait_for("Verkoopdoelen klanten");
  const auto opened = documents_->opened();
  // The documents pile up over the two runs, so there must be two and the last is the one to read.
  ASSERT_EQ(opened.size(), 2u);
  const auto rows = ovcodes::testing::sheet_cells(rt::office::testing::read_xlsx(opened.back()).at(0), 2, 4);
  // Up to January alone: one month's target of 1000 and the single invoice of 900, which proves
  // that the second run used the changed month.
  EXPECT_EQ(rows[1], (Texts{"1001", "Klant 1001", "1000", "900"}));
  // OK leaves the window open, so the procedure returns only after this button.
  w.press("?Annuleren");
  run.result();
}

// Runs the tests of this fixture twice, with false for the built-in store and true for the data
// server; the name behind the test tells which of the two failed.
INSTANTIATE_TEST_SUITE_P(Drivers, CustomerTargetReport, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Postgres" : "Sqlite"; });

}  // namespace target_tests
}  // namespace ovtrade::analysis::testing
