// The turnover speed and the slow-moving stock through the headless driver, on both stores:
// begin, end and average stock, sales and ratio per article over every warehouse; the last
// delivery and receipt against the reference date, today's stock, the location in the default
// warehouse and the value by the multiply flag; their sheets, PDFs and options windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovcodes/tests/report_support.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "ovtrade/stock/tests/stock_report_world.h"
#include "ovtrade/stock/slow_moving.h"
#include "ovtrade/stock/turnover.h"
#include "runtime/core/default_ini.h"
#include "runtime/office/desktop_open.h"
#include "runtime/ui/driver.h"
#include "tests/xlsx_reader.h"

namespace ovtrade::stock::testing {
namespace {

namespace fs = std::filesystem;
using orders::testing::day;
using ovlogic::testing::dec;
using rt::office::testing::XlsxSheet;
using rt::ui::testing::Screen;

// Groups 21 and 22 keep the two reports' articles apart, so an article seeded for one report
// cannot turn up in the expected rows of the other.
constexpr std::int16_t turnover_group = 21, slow_group = 22;
const rt::DateNum january = day(2026, 1, 1), january_end = day(2026, 1, 31), reference = day(2026, 1, 15);

// Seeds articles and stock lines whose begin, end and sales figures can be worked out by hand. The
// lines are entered with positive quantities for receipts and deliveries alike; the document
// numbers on a line decide whether it raises or lowers the stock.
class Turnover : public StockReportTest {
protected:
  void SetUp() override {
    StockReportTest::SetUp();
    if (IsSkipped()) return;
    GLO::ADMINMUNT = "E";
    // Warehouse 1 becomes the default, which is why the location of INC1 (warehouse 1) is expected
    // in the slow-moving report and that of INC4 (warehouse 2) is not.
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "Standaardmagazijn", "1");
    // The globals and the default warehouse above are set in both cases; the rows below are seeded
    // only when copied() is false.
    if (copied()) return;
    // The names "Groep 21" and "Groep 22" matter: the options window tests pick a group by that
    // text and the PDF test looks for it in the heading.
    for (const std::int16_t g : {turnover_group, slow_group}) {
      GRP.clear();
      GRP.NUMMER = g;
      GRP.SOORT = "A";
      GRP.NAAM = "Groep " + std::to_string(g);
      seed(*Access::GROEP);
    }
    const rt::DateNum before = day(2025, 12, 1);
    // Begin 10, end 30, sales 40.
    article("OMZ1", turnover_group);
    // Through 1 January the stock is 10; then 10 + 60 - 40 = 30 at the end of the month. The
    // average is 20 and 40 sold over 20 gives a ratio of 2.
    line("OMZ1", 1, "10", before, receipt);
    line("OMZ1", 1, "60", day(2026, 1, 10), receipt);
    line("OMZ1", 1, "40", day(2026, 1, 20), delivery);
    // A delivery on the start date counts in the begin stock and the sales: 3 and 7.
    article("OMZ2", turnover_group);
    line("OMZ2", 1, "10", before, receipt);
    // Moved on 1 January itself, so 10 - 7 = 3 is both begin and end stock, while the 7 still
    // counts as sold: 7 / 3 rounds to 2.3.
    line("OMZ2", 1, "7", january, delivery);
    // Sold, but an average of 0.
    article("OMZ3", turnover_group);
    line("OMZ3", 1, "5", before, receipt);
    line("OMZ3", 1, "5", day(2025, 12, 15), delivery);
    // Received and sold within the month, so the stock is 0 at both ends although 4 were sold.
    // This is the case that would divide by zero.
    line("OMZ3", 1, "4", day(2026, 1, 5), receipt);
    line("OMZ3", 1, "4", day(2026, 1, 6), delivery);
    // Two warehouses together, no sales.
    article("OMZ4", turnover_group);
    line("OMZ4", 2, "8", before, receipt);
    // Without document numbers this is a plain mutation; it adds to the 8 in warehouse 2 to make
    // 10 and is no sale.
    line("OMZ4", 1, "2", before);
    // Lines after the period only; no stock article.
    article("OMZ5", turnover_group);
    line("OMZ5", 1, "3", day(2026, 2, 15), receipt);
    // The stock flag 0 is what keeps OMZ6 out, since its line does fall before the period.
    article("OMZ6", turnover_group, 0);
    line("OMZ6", 1, "3", before, receipt);

    const rt::DateNum long_ago = day(2025, 6, 1);
    // 5 left at 12.34 per 100, once divided and once multiplied.
    for (const char* code : {"INC1", "INC1X"}) {
      // The comparison goes through std::string because two const char pointers would be compared
      // by address. Only INC1X gets the multiply flag.
      article(code, slow_group, 1, "12.34", "100", code == std::string("INC1X"));
      // Both codes end at 10 - 5 = 5 with a last delivery on 1 September 2025, so their rows
      // differ in the value formula alone.
      line(code, 1, "10", long_ago, receipt);
      line(code, 1, "5", day(2025, 9, 1), delivery);
    }
    // A receipt and a delivery on the reference date keep an article off.
    article("INC2", slow_group);
    // The boundary case for receipts: a movement on the reference date itself already counts as
    // movement. INC3 does the same for deliveries, with 5 still in stock.
    line("INC2", 1, "6", reference, receipt);
    article("INC3", slow_group);
    line("INC3", 1, "6", long_ago, receipt);
    line("INC3", 1, "1", reference, delivery);
    // Never delivered nor received; a mutation after the date counts in the stock only.
    article("INC4", slow_group);
    line("INC4", 1, "1", long_ago);
    // Dated after the reference date of 15 January, yet counted in today's stock: 1 + 3 = 4, over
    // two warehouses.
    line("INC4", 2, "3", day(2026, 2, 1));
    // Stock 0 and below 0.
    article("INC5", slow_group);
    line("INC5", 1, "2", long_ago, receipt);
    // A negative mutation lowers the stock, here to 2 - 2 = 0. INC6 goes straight to -3.
    line("INC5", 1, "-2", long_ago);
    article("INC6", slow_group);
    line("INC6", 1, "-3", long_ago);
    location("INC1", 1, "B-02");
    // A location outside the default warehouse; the test expects the word to be absent from the
    // print and the cell to be blank.
    location("INC4", 2, "ELDERS");
  }
  // The user right and the currency are globals that outlive a test. Resetting them here also
  // covers a test that stops early on a failed ASSERT, and the options window test, which leaves
  // the right at 1.
  void TearDown() override {
    GLO::USERBEVOEGDHEID[404] = 0;
    GLO::ADMINMUNT = "";
    StockReportTest::TearDown();
  }

  // Writes one article through the shared ART buffer. The defaults give a price of 1 and a unit of
  // 0, which the slow-moving sheet is expected to show as 1.
  static void article(const char* code, std::int16_t group, int stock = 1, const char* price = "1",
                      const char* unit = "0", bool multiply = false) {
    // The buffer is shared by successive calls, so it is cleared first; otherwise a field not set
    // here would carry over from the previous article.
    ART.clear();
    ART.CODE = code;
    ART.OMSCHRIJVING = std::string("Omschrijving ") + code;
    ART.GROEP = group;
    ART.VOORRAAD = stock;
    ART.MAGAZIJNPRIJS = dec(price);
    ART.EENHEIDPRIJS = dec(unit);
    ART.EENHEIDPRIJSVERMENIGVULDIGING = multiply ? 1 : 0;
    seed(*Access::ARTIKEL);
  }
  // The documents a stock line belongs to, with 0 for none. They tell a sale from a receipt and
  // from a mutation.
  struct Of {
    std::int32_t order, slip, purchase;
  };
  // A delivery needs its slip number: the turnover counts a line as sold by a nonzero
  // VERKOOPPAKBON. All seeded deliveries share order 1 and slip 1, all receipts purchase 1.
  static constexpr Of mutation{0, 0, 0}, receipt{0, 0, 1}, delivery{1, 1, 0};
  static void line(const char* article, int warehouse, const char* quantity, rt::DateNum moved, Of of = mutation) {
    REG.clear();
    REG.ARTIKEL = article;
    REG.OMSCHRIJVING = article;
    REG.MAGAZIJN = warehouse;
    REG.MAGAZIJNDATUM = moved;
    REG.GELEVERD = dec(quantity);
    REG.VERKOOPORDER = of.order;
    REG.VERKOOPPAKBON = of.slip;
    REG.INKOOPID = of.purchase;
    // The order, slip and purchase line numbers are unique within their document.
    static std::int32_t number = 0;
    ++number;
    if (of.order != 0) REG.VERKOOPORDERREGEL = number;
    if (of.slip != 0) REG.VERKOOPPAKBONREGEL = number;
    if (of.purchase != 0) REG.INKOOPREGEL = number;
    seed(*Access::REGEL);
  }
  static void location(const char* article, int warehouse, const char* place) {
    VRD.clear();
    VRD.ARTIKEL = article;
    VRD.MAGAZIJN = warehouse;
    VRD.LOCATIE = place;
    seed(*Access::VOORRAAD);
  }

  // Column `column` of the rows from `first` down to the first row without a code.
  static std::vector<std::string> column(const XlsxSheet& s, char column, int first) {
    // Walks down until column A is empty, which also leaves out the total row, as that has no
    // code. A missing or empty cell becomes "-", so the result keeps one entry for each code and a
    // gap shows up in the comparison.
    std::vector<std::string> out;
    for (int row = first;; ++row) {
      const auto* code = s.cell("A" + std::to_string(row));
      if (code == nullptr || code->value.empty()) return out;
      const auto* c = s.cell(column + std::to_string(row));
      out.push_back(c == nullptr || c->value.empty() ? "-" : c->value);
    }
  }
  // Runs a report in a second thread while this one works the preview window, then returns the
  // text of the PDF. The caption must be that of the report, as the preview is looked up by it.
  std::string pdf_of(rt::ui::testing::Driver& driver, const char* name, const std::string& caption,
                     std::function<void()> run) {
    const fs::path file = folder_ / name;
    {
      const ovcodes::testing::PdfFrontEnd front_end(file);
      auto started = driver.start("pdf", [run] {
        // The report runs in a thread of its own, so it sets up that thread's managers before any
        // table is used and takes them down afterwards.
        ovbase::init_thread_managers(ovlogic::testing::program_errors());
        run();
        ovbase::kill_thread_managers();
        return 0;
      });
      ovcodes::testing::save_preview_as_pdf(driver, "Afdrukvoorbeeld " + caption);
      started.result();
    }
    return ovcodes::testing::pdf_text(file);
  }
  // Checks that a report without rows shows a message and opens no file. The opener's list must be
  // empty before the call, because a file left from an earlier report would fail the last check.
  void expect_nothing_found(rt::ui::testing::Driver& driver, std::function<void()> run) {
    auto started = driver.start("leeg", [run] {
      ovbase::init_thread_managers(ovlogic::testing::program_errors());
      run();
      ovbase::kill_thread_managers();
      return 0;
    });
    Screen box = started.screen();
    EXPECT_EQ(box.message().title, "Geen items");
    EXPECT_EQ(box.message().text, "Er zijn geen gegevens gevonden voor verwerking.");
    box.answer(rt::MessageAnswer::Ok);
    started.result();
    EXPECT_TRUE(opener_->opened().empty());
  }

};

// Covers the default period without a database: a year back where the fiscal years allow it,
// otherwise from 1 January of the booking year.
TEST(TurnoverPeriod, StartsAYearBackRollingOverAndKeepsToTheFiscalYears) {
  const struct {
    rt::DateNum booked;
    std::int16_t lowest;
    rt::DateNum start;
  } cases[] = {
      {day(2026, 6, 15), 2020, day(2025, 6, 15)},
      // 29 February a year back is 1 March.
      {day(2024, 2, 29), 2020, day(2023, 3, 1)},
      // The year before lies below the lowest fiscal year: 1 January of the booking year.
      {day(2026, 6, 15), 2026, day(2026, 1, 1)},
      {day(2024, 2, 29), 2024, day(2024, 1, 1)},
  };
  for (const auto& c : cases) {
    const Period p = default_turnover_period(c.booked, c.lowest);
    EXPECT_EQ(p.start, c.start) << rt::format_date("@d06-", c.booked) << " " << c.lowest;
    EXPECT_EQ(p.end, c.booked);
  }
}

// Runs three periods over the same lines as sheets, then checks the heading, cell types, print and
// empty result. In the expected lists "-" stands for blank or zero.
TEST_P(Turnover, TheRatioIsTheSalesOverTheAverageStock) {
  rt::ui::testing::Driver driver;
  const struct {
    const char* what;
    rt::DateNum start, end;
    const char* sort;
    // One vector for each sheet column, with the entries in the order of the codes.
    std::vector<std::string> codes, begin, end_stock, average, sales, ratio;
  } cases[] = {
      {"January", january, january_end, "C", {"OMZ1", "OMZ2", "OMZ3", "OMZ4"}, {"10", "3", "-", "10"},
       {"30", "3", "-", "10"}, {"20", "3", "-", "10"}, {"40", "7", "4", "-"}, {"2", "2.3", "-", "-"}},
      // An end before the start: no sales, the end stock is the begin stock.
      {"backwards", january_end, january, "C", {"OMZ1", "OMZ2", "OMZ3", "OMZ4"}, {"30", "3", "-", "10"},
       {"30", "3", "-", "10"}, {"30", "3", "-", "10"}, {"-", "-", "-", "-"}, {"-", "-", "-", "-"}},
      // Before any line: the articles with a line up to the end only.
      {"December", day(2025, 11, 1), day(2025, 12, 1), "O", {"OMZ1", "OMZ2", "OMZ3", "OMZ4"},
       {"-", "-", "-", "-"}, {"10", "10", "5", "10"}, {"5", "5", "2.5", "5"}, {"-", "-", "-", "-"},
       {"-", "-", "-", "-"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<XlsxSheet> s =
        sheet_of(driver, [&c] { ReportOmzetsnelheid(c.start, c.end, turnover_group, c.sort, "E"); });
    ASSERT_TRUE(s);
    EXPECT_EQ(column(*s, 'A', 4), c.codes);
    // The stock and sales columns write a zero as "0", which is folded into "-" here. The ratio
    // column is compared without this, so a zero ratio that came out as "0" instead of blank would
    // fail.
    const auto zero_blank = [](std::vector<std::string> v) {
      for (auto& x : v)
        if (x == "0") x = "-";
      return v;
    };
    EXPECT_EQ(zero_blank(column(*s, 'C', 4)), c.begin);
    EXPECT_EQ(zero_blank(column(*s, 'D', 4)), c.end_stock);
    EXPECT_EQ(zero_blank(column(*s, 'E', 4)), c.average);
    EXPECT_EQ(zero_blank(column(*s, 'F', 4)), c.sales);
    EXPECT_EQ(column(*s, 'G', 4), c.ratio);
  }

  // 1 January to 31 December gives 364 because the days are the end date minus the start date,
  // without counting both ends.
  const std::optional<XlsxSheet> s =
      sheet_of(driver, [] { ReportOmzetsnelheid(january, day(2026, 12, 31), turnover_group, "C", "E"); });
  ASSERT_TRUE(s);
  EXPECT_EQ(s->cell("A1")->value, "Omzetsnelheid voorraad per artikel (tijdvak: 01-01-2026  t/m  31-12-2026)");
  EXPECT_EQ(s->cell("F1")->value, "Ratio is berekend over 364 dagen");
  EXPECT_TRUE(s->cell("A1")->bold);
  // Codes have to be text cells and figures numeric ones, so that a spreadsheet can calculate with
  // the figures.
  EXPECT_EQ(s->cell("A4")->type, "s");
  for (const char* ref : {"C4", "D4", "E4", "F4", "G4"}) EXPECT_EQ(s->cell(ref)->type, "n") << ref;

  // The print formats its figures itself, so the ratios 2 and 2.3 are looked for as "2,0" and
  // "2,3".
  const std::string text = pdf_of(driver, "omzet.pdf", "Omzetsnelheid voorraad per artikel", [] {
    ReportOmzetsnelheid(january, january_end, turnover_group, "C", "P");
  });
  for (const char* expected : {"Omzetsnelheid voorraad per artikel", "Tijdvak: 1/01/2026 t/m 31/01/2026",
                               "De ratio is berekend over: 30 dagen", "Groep 21", "Beginvoorr.", "OMZ4", "2,0", "2,3"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
  for (const char* absent : {"OMZ5", "OMZ6"}) EXPECT_EQ(text.find(absent), std::string::npos) << absent;

  // No article has group 99.
  expect_nothing_found(driver, [] { ReportOmzetsnelheid(january, january_end, 99, "C", "E"); });
}

// Checks which articles count as slow-moving, then their dates, stock, location and value
// formulas, in the sheet and in print, with and without the right to see values.
TEST_P(Turnover, TheSlowMovingStockHasStockAndNoMovementSinceTheDate) {
  rt::ui::testing::Driver driver;
  const std::optional<XlsxSheet> s = sheet_of(driver, [] { ReportVoorraadIncourant(reference, slow_group, 1, "E"); });
  ASSERT_TRUE(s);
  EXPECT_EQ(s->cell("A1")->value, "Incourante voorraad, peildatum: 15-01-2026");
  // INC2 and INC3 moved on the reference date; INC5 has no stock and INC6 a negative one.
  EXPECT_EQ(column(*s, 'A', 4), (std::vector<std::string>{"INC1", "INC1X", "INC4"}));
  EXPECT_EQ(column(*s, 'C', 4), (std::vector<std::string>{"01-09-2025", "01-09-2025", "-"}));
  // Today's stock over all warehouses; the location in the default warehouse only.
  EXPECT_EQ(column(*s, 'D', 4), (std::vector<std::string>{"5", "5", "4"}));
  EXPECT_EQ(column(*s, 'E', 4), (std::vector<std::string>{"B-02", "-", "-"}));
  EXPECT_EQ(column(*s, 'F', 4), (std::vector<std::string>{"12.34", "12.34", "1"}));
  // INC4 was seeded with unit 0 and shows 1, so its value formula has a usable divisor.
  EXPECT_EQ(column(*s, 'G', 4), (std::vector<std::string>{"100", "100", "1"}));
  // The multiply flag picks the operator: INC1 in row 4 divides by the unit, INC1X in row 5
  // multiplies by it.
  EXPECT_EQ(s->cell("H4")->formula, "(D4*F4/G4)");
  EXPECT_EQ(s->cell("H5")->formula, "(D5*F5*G5)");
  // Three articles fill rows 4 to 6, so the total stands in row 7 and sums exactly those rows.
  EXPECT_EQ(s->cell("G7")->value, "Totaal");
  EXPECT_EQ(s->cell("H7")->formula, "SUM(H4:H6)");
  EXPECT_TRUE(s->cell("G7")->bold);
  for (const char* ref : {"A4", "C4", "E4"}) EXPECT_EQ(s->cell(ref)->type, "s") << ref;
  for (const char* ref : {"D4", "F4", "G4"}) EXPECT_EQ(s->cell(ref)->type, "n") << ref;

  // Earlier than every delivery and receipt: only what never had one.
  const std::optional<XlsxSheet> early = sheet_of(driver, [] { ReportVoorraadIncourant(day(2025, 1, 1), slow_group, 0, "E"); });
  // INC6 was never delivered or received either, but its stock of -3 keeps it out.
  ASSERT_TRUE(early);
  EXPECT_EQ(column(*early, 'A', 4), (std::vector<std::string>{"INC4"}));

  // Printed: 0,62 divided, 6.170,00 multiplied, the total under them (4,00 at a unit of 1).
  const std::string text = pdf_of(driver, "incourant.pdf", "Incourante voorraad",
                                  [] { ReportVoorraadIncourant(reference, slow_group, 1, "P"); });
  // 5 x 12.34 / 100 = 0.617 prints as 0,62 and 5 x 12.34 x 100 as 6.170,00; with 4,00 for INC4 the
  // total is 6174.617, printed as 6.174,62.
  for (const char* expected : {"Incourante voorraad", "Peildatum: 15-01-2026", "Datum laatste levering", "B-02",
                               "1-09-2025", "0,62", "6.170,00", "6.174,62", "Totaal:"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
  for (const char* absent : {"INC2", "INC3", "INC5", "INC6", "ELDERS"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;

  // A user who may not see values gets none, whatever is asked.
  GLO::USERBEVOEGDHEID[404] = 1;
  // The values are asked for with the same 1 as before, so their absence comes from the right
  // alone.
  const std::string plain = pdf_of(driver, "zonder.pdf", "Incourante voorraad",
                                   [] { ReportVoorraadIncourant(reference, slow_group, 1, "P"); });
  for (const char* absent : {"Magazijnprijs", "0,62", "Totaal:"})
    EXPECT_EQ(plain.find(absent), std::string::npos) << absent << " in\n" << plain;
  GLO::USERBEVOEGDHEID[404] = 0;

  expect_nothing_found(driver, [] { ReportVoorraadIncourant(reference, 99, 1, "E"); });
}

// Drives both options windows from opening to the finished sheet. The kept output is preset to "P"
// each time, so finding "E" afterwards shows that the window stored the new choice.
TEST_P(Turnover, TheOptionsWindowsFollowTheirDatesAndKeepTheOutput) {
  rt::ui::testing::Driver driver;
  // The booking date supplies the end date that the turnover window opens with.
  GLO::BOEKINGSDATUM = day(2026, 3, 10);
  (void)rt::default_ini().put("Uitvoer", "Omzetsnelheid", "P");
  {
    auto run = driver.start("PresetOmzetsnelheid", [] {
      ovbase::init_thread_managers(ovlogic::testing::program_errors());
      PresetOmzetsnelheid();
      ovbase::kill_thread_managers();
      return 0;
    });
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Afdrukken omzetsnelheid voorraad per artikel");
    EXPECT_EQ(s.value("?LOC:EindDatum"), "10-03-2026");
    // The group list stays disabled until the group filter is checked, so the check further down
    // has to come before the choice.
    EXPECT_FALSE(s.enabled("?LOC:Groep"));
    // A start date taken moves the end to its month's last day.
    for (const auto& [start, end] : {std::pair{"15-03-2024", "31-03-2024"}, std::pair{"01-12-2025", "31-12-2025"},
                                     std::pair{"01-01-2026", "31-01-2026"}}) {
      // The three dates cover a month of 31 days in different years, December included. The last
      // pair stays in the window, so the report below runs over January 2026.
      s.type("?LOC:StartDatum", start);
      EXPECT_EQ(s.value("?LOC:EindDatum"), end) << start;
    }
    s.check("?LOC:FilterGroep", true);
    s.choose("?LOC:Groep", "Groep 21");
    s.choose("?Uitvoer", "Excel");
    s.press("?OK");
    run.result();
    ASSERT_EQ(opener_->opened().size(), 1u);
    EXPECT_EQ(rt::office::testing::read_xlsx(opener_->opened()[0]).at(0).cell("A4")->value, "OMZ1");
    // The second window is also expected to open exactly one file, so this one is removed from the
    // list first.
    opener_->clear();
    EXPECT_EQ(rt::default_ini().get("Uitvoer", "Omzetsnelheid", ""), "E");
  }

  // With this right set, the value option must be disabled and stand at 0.
  GLO::USERBEVOEGDHEID[404] = 1;
  (void)rt::default_ini().put("Uitvoer", "VoorraadIncourant", "P");
  auto run = driver.start("PresetVoorraadIncourant", [] {
    ovbase::init_thread_managers(ovlogic::testing::program_errors());
    PresetVoorraadIncourant();
    ovbase::kill_thread_managers();
    return 0;
  });
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Afdrukken incourante voorraad");
  // The entry may hold spaces for an empty date, so the test looks for a character other than a
  // space instead of comparing with an empty string.
  EXPECT_EQ(s.value("?LOC:Peildatum").find_first_not_of(' '), std::string::npos) << "blank";
  EXPECT_FALSE(s.enabled("?LOC:Waarde"));
  EXPECT_EQ(s.value("?LOC:Waarde"), "0");
  // "OK" without a date stays in the window.
  s.press("?OK");
  // The screen is taken again after the refused OK; the same caption shows that the window is
  // still open and no report has started.
  s = run.screen();
  EXPECT_EQ(s.caption(), "Afdrukken incourante voorraad");
  s.type("?LOC:Peildatum", "15-01-2026");
  s.check("?LOC:FilterGroep", true);
  s.choose("?LOC:Groep", "Groep 22");
  s.choose("?Uitvoer", "Excel");
  s.press("?OK");
  run.result();
  ASSERT_EQ(opener_->opened().size(), 1u);
  const XlsxSheet sheet = rt::office::testing::read_xlsx(opener_->opened()[0]).at(0);
  EXPECT_EQ(sheet.cell("A4")->value, "INC1");
  // Without values the price column is left out of the sheet altogether, so the cell does not
  // exist, rather than being blank.
  EXPECT_EQ(sheet.cell("F4"), nullptr) << "no values";
  EXPECT_EQ(rt::default_ini().get("Uitvoer", "VoorraadIncourant", ""), "E");
}

// Runs the TEST_P cases twice, once for each store; the TurnoverPeriod test needs no store and
// runs once.
INSTANTIATE_TEST_SUITE_P(Drivers, Turnover, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PostgreSQL" : "SQLite"; });

}  // namespace
}  // namespace ovtrade::stock::testing
