// The material consumption report through the headless driver, on both stores: the slips'
// lines of a period with their subtotals, the total and the journal it amounts to, printed and
// in the sheet (a row per slip and article group); the options window's period.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovcodes/tests/report_support.h"
#include "ovlogic/windows.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "ovtrade/stock/tests/stock_report_world.h"
#include "ovtrade/stock/material_use.h"
#include "runtime/core/default_ini.h"
#include "runtime/core/text.h"
#include "runtime/office/desktop_open.h"
#include "runtime/ui/driver.h"
#include "tests/recording_opener.h"
#include "tests/xlsx_reader.h"

namespace ovtrade::stock::testing::material_use {
namespace {

namespace fs = std::filesystem;
using orders::testing::bolts;
using orders::testing::day;
using ovlogic::testing::dec;
using rt::office::testing::read_xlsx;
using rt::office::testing::XlsxSheet;
using rt::ui::testing::Screen;

// The period is the whole calendar month before the booking date, whatever day that date has. 1
// January 2026 steps back over the year to December 2025, and 31 March 2024 gives 1 to 29
// February, so the end comes from the length of the earlier month and not from the booking day.
TEST(MaterialUsePeriod, TheMonthBeforeTheBookingDate) {
  for (const auto& [booking, from, to] : {std::tuple{day(2026, 3, 15), day(2026, 2, 1), day(2026, 2, 28)},
                                          {day(2026, 1, 1), day(2025, 12, 1), day(2025, 12, 31)},
                                          {day(2024, 3, 31), day(2024, 2, 1), day(2024, 2, 29)}})
    EXPECT_EQ(material_use_period(booking), std::make_pair(from, to)) << booking;
}

// Beside the world's group 10 (stock 3000, cost 7000) and its bolts: group 20 (3010, 7010)
// with the fertiliser, group 30 booking stock and cost on one account 3020 with the sand.
constexpr const char* fertiliser = "MEST";
constexpr const char* sand = "ZAND";

// Seeds articles, slips and slip lines whose dates, warehouses and groups each test one rule of
// the report, and starts the report on a thread of its own. The expected figures in the tests
// below are sums over these rows, so a change to the seed changes them too.
class MaterialUse : public StockReportTest {
protected:
  void SetUp() override {
    StockReportTest::SetUp();
    // A skip raised in the base SetUp only returns from that function, so it has to be checked
    // again here before anything is seeded.
    if (IsSkipped()) return;
    if (copied()) return;
    for (const auto& [group, stock, cost] : {std::tuple<int, int, int>{20, 3010, 7010}, {30, 3020, 3020}}) {
      // The record buffer is shared by all rounds of the loop; clearing it keeps fields of the
      // previous group out of the next row. The loops below do the same.
      GRP.clear();
      GRP.NUMMER = group;
      GRP.SOORT = "A";
      GRP.REKENING = stock;
      GRP.REKENINGKOSTEN = cost;
      seed(*Access::GROEP);
    }
    // Only the new accounts need a name here; the printed journal shows it beside the account
    // number.
    for (const auto& [account, name] : {std::pair<int, const char*>{3010, "Voorraad meststoffen"},
                                        {7010, "Kosten meststoffen"}, {3020, "Zand"}}) {
      SCH.clear();
      SCH.NUMMER = account;
      SCH.NAAM = name;
      seed(*Access::SCHEMA);
    }
    for (const auto& [code, group] : {std::pair<const char*, int>{fertiliser, 20}, {sand, 30}}) {
      ART.clear();
      ART.CODE = code;
      ART.OMSCHRIJVING = code;
      ART.GROEP = group;
      ART.VOORRAAD = 1;
      seed(*Access::ARTIKEL);
    }
    // Slips 100 and 101 fall in March, 101 on its last day. Slips 104 (28 February) and 102 (1
    // April) lie just outside, so an error of one day at either end of the period shows up in the
    // totals.
    for (const auto& [number, date] : {std::pair<int, rt::DateNum>{100, day(2026, 3, 10)}, {101, day(2026, 3, 31)},
                                       {102, day(2026, 4, 1)}, {103, day(2026, 4, 2)}, {104, day(2026, 2, 28)}}) {
      VKP.clear();
      VKP.NUMMER = number;
      VKP.DATUM = date;
      VKP.RELATIE = ovlogic::testing::customer;
      seed(*Access::VERKOOPPAKBON);
    }
    // Runs on across the slips instead of restarting at each, so every description "Regel n" is
    // unique and can be searched for in the printed text.
    int line = 0;
    // Slip 100 amounts to 10 + 5 = 15, without the 99. On slip 103 the fertiliser stands between
    // the two sand lines, so 4 + 2 = 6 comes out as one row only if lines are gathered per group
    // and not merely while the group stays the same.
    for (const auto& [slip, code, warehouse, amount] :
         {std::tuple<int, const char*, int, const char*>{100, bolts, 1, "10"}, {100, bolts, 1, "5"},
          {100, bolts, 0, "99"},  // no warehouse: no consumption
          {101, fertiliser, 2, "2.5"}, {102, bolts, 1, "50"}, {103, sand, 1, "4"}, {103, fertiliser, 1, "1"},
          {103, sand, 1, "2"}, {104, bolts, 1, "7"}}) {
      REG.clear();
      REG.VERKOOPPAKBON = slip;
      REG.VERKOOPPAKBONREGEL = dec(std::to_string(++line).c_str());
      REG.ARTIKEL = code;
      REG.OMSCHRIJVING = std::string("Regel ") + std::to_string(line);
      REG.MAGAZIJN = warehouse;
      REG.MAGAZIJNPRIJS = dec(amount);
      seed(*Access::REGEL);
    }
  }
  // The booking date is a global that the options window test sets; putting it back to 0 keeps it
  // from reaching later tests.
  void TearDown() override {
    GLO::BOEKINGSDATUM = 0;
    StockReportTest::TearDown();
  }

  // Returns while the report may still be running, so the arguments are captured by value. Of the
  // output only the pointer is copied: the text must outlive the run, as the literals "E" (sheet)
  // and "P" (print) do.
  static auto report(rt::ui::testing::Driver& driver, rt::DateNum from, rt::DateNum to, std::uint8_t short_list,
                     const char* output) {
    return on_thread(driver, "ReportMateriaalverbruik", [=] {
      ReportMateriaalverbruik(from, to, short_list, output);
    });
  }


};

// A cell that is absent reads as empty text, so comparing with "" accepts both. Where a cell must
// exist, the tests look at the pointer itself.
std::string cell_text(const XlsxSheet& sheet, const std::string& ref) {
  const auto* c = sheet.cell(ref);
  return c == nullptr ? std::string() : c->value;
}

// The sheet of each period: a row per slip and group with that group's accounts, the total
// as a formula, and the journal by account descending, debit and credit as numbers.
TEST_P(MaterialUse, TheSheetHasARowPerSlipAndGroupAndTheJournal) {
  struct Row {
    std::string slip, date, stock, cost, amount;
  };
  struct Entry {
    std::string account, debit, credit;
  };
  struct Case {
    rt::DateNum from, to;
    std::vector<Row> rows;
    std::vector<Entry> journal;
  };
  // Cost accounts are debited and stock accounts credited. In April group 30 puts 6 on both sides
  // of account 3020: the entry nets to nothing but keeps its row, with debit and credit empty.
  for (const Case& c :
       {Case{day(2026, 3, 1), day(2026, 3, 31),
             {{"100", "10-03-2026", "3000", "7000", "15"}, {"101", "31-03-2026", "3010", "7010", "2.5"}},
             {{"7010", "2.5", ""}, {"7000", "15", ""}, {"3010", "", "2.5"}, {"3000", "", "15"}}},
        Case{day(2026, 4, 1), day(2026, 4, 30),
             {{"102", "01-04-2026", "3000", "7000", "50"},
              {"103", "02-04-2026", "3020", "3020", "6"},
              {"103", "02-04-2026", "3010", "7010", "1"}},
             {{"7010", "1", ""}, {"7000", "50", ""}, {"3020", "", ""}, {"3010", "", "1"}, {"3000", "", "50"}}}}) {
    SCOPED_TRACE(c.from);
    rt::ui::testing::Driver driver;
    auto run = report(driver, c.from, c.to, 0, "E");
    // Waits for the report's thread to finish; only then is the sheet there to be read.
    run.result();
    const XlsxSheet sheet = last_sheet();
    std::vector<std::string> titles;
    for (const char* ref : {"A1", "B1", "C1", "D1", "E1", "F1"}) titles.push_back(cell_text(sheet, ref));
    EXPECT_EQ(titles, (std::vector<std::string>{"Pakbon", "Datum", "Klant", "Voorraad", "Kosten", "Kostprijs v.v.p."}));
    EXPECT_TRUE(sheet.cell("A1")->bold);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      const std::string r = std::to_string(i + 2);
      SCOPED_TRACE(r);
      EXPECT_EQ(cell_text(sheet, "A" + r), c.rows[i].slip);
      EXPECT_EQ(cell_text(sheet, "B" + r), c.rows[i].date);
      EXPECT_EQ(cell_text(sheet, "D" + r), c.rows[i].stock);
      EXPECT_EQ(cell_text(sheet, "E" + r), c.rows[i].cost);
      ASSERT_NE(sheet.cell("F" + r), nullptr);
      EXPECT_EQ(sheet.cell("F" + r)->type, "n");
      // Compared as numbers, so the way the sheet writes its decimals does not matter.
      EXPECT_EQ(std::stod(cell_text(sheet, "F" + r)), std::stod(c.rows[i].amount));
    }
    // Row 1 holds the titles and the data starts at row 2. With March's two rows the total stands
    // in row 4 and its formula is SUM(F2:F3).
    const std::string total = std::to_string(c.rows.size() + 2);
    EXPECT_EQ(cell_text(sheet, "E" + total), "Totaal");
    EXPECT_EQ(sheet.cell("F" + total)->formula, "SUM(F2:F" + std::to_string(c.rows.size() + 1) + ")");
    EXPECT_TRUE(sheet.cell("E" + total)->bold);
    // One row is left free below the total: for March the total is in row 4, the journal's titles
    // in row 6 and its entries from row 7 on.
    const int titles_row = static_cast<int>(c.rows.size()) + 4;
    const std::string t = std::to_string(titles_row);
    EXPECT_EQ(cell_text(sheet, "B" + t), "Rekening");
    EXPECT_EQ(cell_text(sheet, "E" + t), "Credit");
    EXPECT_TRUE(sheet.cell("B" + t)->bold);
    for (std::size_t i = 0; i < c.journal.size(); ++i) {
      const std::string r = std::to_string(titles_row + 1 + static_cast<int>(i));
      SCOPED_TRACE(r);
      EXPECT_EQ(cell_text(sheet, "B" + r), c.journal[i].account);
      for (const auto& [column, expected] : {std::pair{"D", c.journal[i].debit}, {"E", c.journal[i].credit}}) {
        if (expected.empty()) {
          EXPECT_EQ(cell_text(sheet, column + r), "");
        } else {
          EXPECT_EQ(sheet.cell(column + r)->type, "n");
          EXPECT_EQ(std::stod(cell_text(sheet, column + r)), std::stod(expected));
        }
      }
    }
    // The row after the last expected entry must be empty, which catches an account too many in
    // the journal.
    EXPECT_EQ(cell_text(sheet, "B" + std::to_string(titles_row + 1 + static_cast<int>(c.journal.size()))), "");
  }
}

// The full list printed: the period, each slip with its lines and subtotal, the total and the
// journal with the accounts' names; the short list a line per slip; an empty period says so.
TEST_P(MaterialUse, ThePrintedListFullAndShort) {
  for (const std::uint8_t short_list : {0, 1}) {
    // Cast because a std::uint8_t would be streamed as a character.
    SCOPED_TRACE(static_cast<int>(short_list));
    const fs::path file = folder_ / ("verbruik" + std::to_string(short_list) + ".pdf");
    {
      // The inner block ends the driver and then the front end before the PDF is read below.
      const ovcodes::testing::PdfFrontEnd front_end(file);
      rt::ui::testing::Driver driver;
      auto run = report(driver, day(2026, 3, 1), day(2026, 3, 31), short_list, "P");
      ovcodes::testing::save_preview_as_pdf(driver, "Afdrukvoorbeeld Materiaalverbruik");
      run.result();
    }
    const std::string text = ovcodes::testing::pdf_text(file);
    for (const char* expected : {"Materiaalverbruik", "Tijdvak: 1-03-2026 t/m 31-03-2026", "Pakbon", "Datum", "Klant",
                                 "Magazijnprijs in", "100", "101", "15,00", "2,50", "Totaal", "17,50", "Grootboekrekening",
                                 "Debet", "Credit", "Voorraad meststoffen", "Kosten meststoffen"})
      EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
    // The line without a warehouse, slip 102 from the day after the period and slip 104 from
    // before it.
    for (const char* absent : {"99,00", "50,00", "7,00"}) EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    // The journal by account, descending.
    const std::size_t journal = text.find("Grootboekrekening");
    // Searched from the journal's heading on, since the full list already prints account numbers
    // with the slips. A missing account gives npos, the largest value: it either breaks the
    // ascending order or ends up last, where the second condition catches it.
    std::vector<std::size_t> at;
    for (const char* account : {"7010", "7000", "3010", "3000"}) at.push_back(text.find(account, journal));
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end()) && at.back() != std::string::npos);
    if (short_list == 0) {
      for (const char* expected : {"Subtotaal", "Regel 1", "Regel 2", "10,00", "5,00", "Voorraad", "Kosten", "007000"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    } else {
      // Slip 100 appears only as 15,00 here, so its line amount 10,00 must be gone.
      for (const char* absent : {"Subtotaal", "Regel 1", "10,00"}) EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    }
  }
  // No slip is dated in January 2025, so a message comes instead of a preview; it has to be
  // answered before the run can end.
  rt::ui::testing::Driver driver;
  auto run = report(driver, day(2025, 1, 1), day(2025, 1, 31), 1, "P");
  Screen box = run.screen();
  ASSERT_EQ(box.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(box.caption(), "Geen items");
  box.answer(rt::MessageAnswer::Ok);
  run.result();
}

// The options window: the previous month, the end following a changed start, the short list
// forced on by the sheet and left on after it; the output kept.
TEST_P(MaterialUse, TheOptionsWindowsPeriodAndShortList) {
  GLO::BOEKINGSDATUM = day(2024, 3, 20);
  rt::ui::testing::Driver driver;
  // The table managers belong to the thread, so they are set up and taken down inside it, around
  // the window.
  auto run = driver.start("PresetMateriaalVerbruik", [] {
    ovbase::init_thread_managers(ovlogic::testing::program_errors());
    PresetMateriaalVerbruik();
    ovbase::kill_thread_managers();
    return 0;
  });
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Materiaalverbruik");
  EXPECT_EQ(rt::stripped(s.value("?LOC:Van")), "1-02-2024");
  EXPECT_EQ(rt::stripped(s.value("?LOC:Tot")), "29-02-2024");
  EXPECT_EQ(s.value("?LOC:Verkort"), "1");
  // Unticked first, so that the 1 read after choosing Excel can only come from the sheet forcing
  // it. Going back to the printer frees the box but does not restore the unticked state.
  s.check("?LOC:Verkort", false);
  s.choose("?Uitvoer", "Excel");
  EXPECT_EQ(s.value("?LOC:Verkort"), "1");
  EXPECT_FALSE(s.enabled("?LOC:Verkort"));
  s.choose("?Uitvoer", "Printer");
  EXPECT_TRUE(s.enabled("?LOC:Verkort"));
  EXPECT_EQ(s.value("?LOC:Verkort"), "1");
  // The end moves to the last day of the month typed, while the start keeps its day: 15 to 31
  // March 2026.
  s.type("?LOC:Van", "15-03-2026");
  EXPECT_EQ(rt::stripped(s.value("?LOC:Tot")), "31-03-2026");
  s.choose("?Uitvoer", "Excel");
  s.press("?OK");
  run.result();
  const XlsxSheet sheet = last_sheet();
  // Slip 100 of 10 March now falls before the start, which makes 101 the first row under the
  // titles.
  EXPECT_EQ(cell_text(sheet, "A2"), "101") << "from the 15th on";
  EXPECT_EQ(rt::default_ini().get("Uitvoer", "Materiaalverbruik", ""), "E");
}

// Runs each TEST_P above once per store: false is sqlite, true is postgres. The plain period test
// needs no store and runs once.
INSTANTIATE_TEST_SUITE_P(Drivers, MaterialUse, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::stock::testing::material_use
