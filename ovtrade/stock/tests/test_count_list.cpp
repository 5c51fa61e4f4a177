// The count list through the headless driver, on both stores: its options window with the
// choices it keeps, the sheet with its cell types, order and formula, the printed list as a PDF
// with one group chosen, and "Geen items" for a selection without articles.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovcodes/tests/report_support.h"
#include "ovlogic/windows.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "ovtrade/stock/tests/stock_report_world.h"
#include "ovtrade/stock/count_list.h"
#include "ovtrade/stock/mutation.h"
#include "runtime/core/default_ini.h"
#include "runtime/office/desktop_open.h"
#include "runtime/ui/driver.h"
#include "tests/recording_opener.h"
#include "tests/xlsx_reader.h"

namespace ovtrade::stock::testing {
namespace {

namespace fs = std::filesystem;
using orders::testing::bolts;
using orders::testing::day;
using orders::testing::drill;
using ovlogic::testing::dec;
using rt::office::testing::read_xlsx;
using rt::office::testing::XlsxSheet;
using rt::ui::testing::Screen;

// Beside the world's warehouses, the main one (the hall) and the outside one, and its bolts
// (12,5 in the hall at "B-2", 3 outside) and drill (none, no row):
// an expired article with stock and one without, both in the hall, and an article of another
// group.
constexpr const char* old_stock = "OUD";     // expired, 4 in the hall at "A-1"
constexpr const char* gone = "WEG";          // expired, no stock
constexpr const char* fertiliser = "MEST";   // group 20, 7 in the hall at "C-9"
constexpr std::uint8_t hall = 1, outside = 2;

class CountList : public StockReportTest {
protected:
  void SetUp() override {
    StockReportTest::SetUp();
    if (IsSkipped()) return;
    GLO::MAGAZIJN = hall;
    if (copied()) return;
    article_group(20, "Meststoffen");
    Access::GROEP->open();
    GRP.clear();
    GRP.NUMMER = 10;
    ASSERT_EQ(Access::GROEP->try_fetch(GRP.NummerKey), rt::data::Status::Ok);
    GRP.NAAM = "IJzerwaren";
    ASSERT_EQ(Access::GROEP->try_update(), rt::data::Status::Ok);
    Access::GROEP->close();
    article(old_stock, true, "1", 0);
    article(gone, true, "1", 0);
    article(fertiliser, true, "1", 0);
    for (const char* expired : {old_stock, gone}) set_article(expired, [] { ART.VERVALLEN = 1; });
    set_article(fertiliser, [] {
      ART.GROEP = 20;
      ART.OMSCHRIJVING = "Aaa kalkammonsalpeter";
    });
    set_article(bolts, [] { ART.OMSCHRIJVING = "Zeskantbout"; });
    set_article(drill, [] { ART.OMSCHRIJVING = "Klopboor"; });
    ASSERT_EQ(Access::REGEL->open(), rt::Severity::Benign);
    ASSERT_EQ(Access::VOORRAAD->open(), rt::Severity::Benign);
    for (const auto& [code, warehouse, quantity] : {std::tuple<const char*, std::uint8_t, const char*>{bolts, hall, "12.5"},
                                                    {bolts, outside, "3"},
                                                    {old_stock, hall, "4"},
                                                    {fertiliser, hall, "7"}})
      ASSERT_EQ(add_mutation_line(code, "Beginvoorraad", dec(quantity), warehouse, day(2026, 1, 1)), LineWrite::Ok);
    for (const auto& [code, location] : {std::pair<const char*, const char*>{bolts, "B-2"}, {old_stock, "A-1"},
                                         {fertiliser, "C-9"}})
      ASSERT_TRUE(set_stock_location(code, hall, location));
    Access::VOORRAAD->close();
    Access::REGEL->close();
  }
  void TearDown() override {
    GLO::MAGAZIJN = 0;
    StockReportTest::TearDown();
  }

  // The report on a thread of its own, as its options window calls it.
  static auto report(rt::ui::testing::Driver& driver, const CountListRun& r, const char* output) {
    return on_thread(driver, "ReportTellijst", [r, output] {
      ReportTellijst(r.warehouse, r.group, r.show_stock, r.formula, r.sort, output);
    });
  }

  static auto options(rt::ui::testing::Driver& driver) {
    return on_thread(driver, "PresetTellijst", [] { PresetTellijst(); });
  }


};

std::string cell_text(const XlsxSheet& sheet, const std::string& ref) {
  const auto* c = sheet.cell(ref);
  return c == nullptr ? std::string() : c->value;
}

// The codes in column A from row 3 down.
std::vector<std::string> codes(const XlsxSheet& sheet) {
  std::vector<std::string> out;
  for (int row = 3; !cell_text(sheet, "A" + std::to_string(row)).empty(); ++row)
    out.push_back(cell_text(sheet, "A" + std::to_string(row)));
  return out;
}

// The sheet's heading, titles and rows; the order each sort letter gives; the expired article
// without stock left out, the current one without stock kept; codes as text, stock as numbers,
// the formula only with the stock shown.
TEST_P(CountList, TheSheetListsTheWarehousesArticlesInTheChosenOrderWithTypedCells) {
  struct Case {
    const char* sort;
    std::int16_t group;
    std::uint8_t show_stock, formula;
    std::vector<std::string> codes;
  };
  const std::vector<std::string> by_code = {drill, bolts, fertiliser, old_stock};
  for (const Case& c : {Case{"C", 0, 1, 1, by_code},
                        Case{"O", 0, 1, 0, {fertiliser, drill, old_stock, bolts}},
                        Case{"L", 0, 0, 1, {drill, old_stock, bolts, fertiliser}},  // no location first
                        Case{"X", 0, 1, 1, by_code},
                        Case{"C", 20, 1, 1, {fertiliser}}}) {
    SCOPED_TRACE(std::string(c.sort) + " " + std::to_string(c.group) + " " + std::to_string(c.show_stock));
    rt::ui::testing::Driver driver;
    auto run = report(driver, {.warehouse = hall, .group = c.group, .show_stock = c.show_stock, .formula = c.formula,
                               .sort = c.sort},
                      "E");
    run.result();
    const XlsxSheet sheet = last_sheet();
    EXPECT_EQ(codes(sheet), c.codes);
    EXPECT_EQ(cell_text(sheet, "A1"), "Tellijst");
    EXPECT_EQ(cell_text(sheet, "B1"), "Hoofdmagazijn (1)");
    EXPECT_EQ(cell_text(sheet, "C1"), c.group == 0 ? "" : "Meststoffen (20)");
    EXPECT_TRUE(sheet.cell("A1")->bold);
    EXPECT_FALSE(sheet.cell("A1")->fill.empty());
    std::vector<std::string> titles;
    for (const char* ref : {"A2", "B2", "C2", "D2", "E2", "F2"}) titles.push_back(cell_text(sheet, ref));
    EXPECT_EQ(titles, (std::vector<std::string>{"Artikel", "Omschrijving", "Locatie", "Voorraad", "Geteld", "Mutatie"}));
    EXPECT_EQ(sheet.cell("E2")->align, "center");
    ASSERT_TRUE(sheet.columns.count(4));
    EXPECT_EQ(sheet.columns.at(4).hidden, c.show_stock == 0);
    for (std::size_t i = 0; i < c.codes.size(); ++i) {
      const std::string r = std::to_string(i + 3);
      const std::string& code = c.codes[i];
      SCOPED_TRACE(code);
      const auto* a = sheet.cell("A" + r);
      EXPECT_NE(a->type, "n") << "a code is text";
      EXPECT_EQ(a->value.find('"'), std::string::npos) << "never in quotes";
      const std::map<std::string, std::string> stock = {{bolts, "12.5"}, {old_stock, "4"}, {fertiliser, "7"}};
      const auto* d = sheet.cell("D" + r);
      if (c.show_stock != 0 && stock.count(code) != 0) {
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->type, "n");
        EXPECT_EQ(std::stod(d->value), std::stod(stock.at(code)));
      } else {
        EXPECT_TRUE(d == nullptr || d->value.empty()) << d->value;
      }
      const auto* f = sheet.cell("F" + r);
      if (c.show_stock != 0 && c.formula != 0) {
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->formula, "SUM(E" + r + "-D" + r + ")");
      } else {
        EXPECT_TRUE(f == nullptr || f->formula.empty());
      }
    }
    if (c.codes.size() > 2 && std::string(c.sort) == "L") {
      EXPECT_EQ(cell_text(sheet, "C3"), "") << "the drill has no row in the warehouse";
      EXPECT_EQ(cell_text(sheet, "C4"), "A-1");
    }
  }
}

// The options window: the warehouse the administration names, the formula only with the stock,
// the group choice; "OK" runs the list with those choices, and the sort order and output come
// back the next time the window opens.
TEST_P(CountList, TheOptionsWindowRunsTheListAndOffersItsChoicesAgain) {
  rt::ui::testing::Driver driver;
  {
    auto run = options(driver);
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Afdrukken tellijst");
    EXPECT_EQ(s.value("?LOC:Magazijn"), "1");
    EXPECT_EQ(s.control("?LOC:Magazijn").choices, (std::vector<rt::ui::Choice>{{"Hoofdmagazijn", "1"}, {"Buitenlocatie", "2"}}));
    EXPECT_EQ(s.value("?LOC:Sortering"), "C");
    EXPECT_EQ(s.value("?Uitvoer"), "P");
    EXPECT_FALSE(s.enabled("?LOC:Formule"));
    EXPECT_FALSE(s.enabled("?LOC:Groep"));
    s.check("?LOC:Voorraad", true);
    ASSERT_TRUE(s.enabled("?LOC:Formule"));
    s.check("?LOC:Formule", true);
    s.check("?LOC:Voorraad", false);
    EXPECT_FALSE(s.enabled("?LOC:Formule"));
    EXPECT_EQ(s.value("?LOC:Formule"), "0") << "without the stock the formula goes off";
    s.check("?LOC:Voorraad", true);
    s.check("?LOC:Formule", true);
    s.check("?LOC:FilterGroep", true);
    s.choose("?LOC:Groep", "Meststoffen");
    s.choose("?LOC:Sortering", "Magazijnlocatie");
    s.choose("?Uitvoer", "Excel");
    EXPECT_FALSE(s.hidden("?ExcelPicture"));
    s.press("?OK");
    run.result();
  }
  const XlsxSheet sheet = last_sheet();
  EXPECT_EQ(codes(sheet), std::vector<std::string>{fertiliser});
  EXPECT_EQ(cell_text(sheet, "C1"), "Meststoffen (20)");
  EXPECT_EQ(sheet.cell("F3")->formula, "SUM(E3-D3)");
  EXPECT_EQ(rt::default_ini().get("Sortering", "Tellijst", ""), "L");
  EXPECT_EQ(rt::default_ini().get("Uitvoer", "Tellijst", ""), "E");

  auto again = options(driver);
  Screen s = again.screen();
  EXPECT_EQ(s.value("?LOC:Sortering"), "L");
  EXPECT_EQ(s.value("?Uitvoer"), "E");
  EXPECT_FALSE(s.hidden("?ExcelPicture"));
  EXPECT_EQ(s.value("?LOC:FilterGroep"), "0") << "the group is chosen anew each time";
  s.press("?Annuleren");
  again.result();
  EXPECT_TRUE(opener_->opened().empty());
}

// Printed with one group: the page names the warehouse and the group, lists the group's
// articles with their locations and stock, and ends in the sign-off boxes; the PDF names the
// trade library and the procedure. A group without articles prints nothing and says so.
TEST_P(CountList, ThePrintedListOfOneGroupAndAGroupWithoutArticles) {
  const fs::path file = folder_ / "tellijst.pdf";
  {
    const ovcodes::testing::PdfFrontEnd front_end(file);
    rt::ui::testing::Driver driver;
    auto run = report(driver, {.warehouse = hall, .group = 10, .show_stock = 1, .sort = "C"}, "P");
    ovcodes::testing::save_preview_as_pdf(driver, "Afdrukvoorbeeld Tellijst");
    run.result();
  }
  const std::string text = ovcodes::testing::pdf_text(file);
  for (const char* expected : {"Tellijst", "Magazijn: 1 Hoofdmagazijn", "Groep: 10 IJzerwaren", "blad: 1", "Artikel", "Omschrijving",
                               "Locatie", "Voorraad", "Geteld", "Zeskantbout", "B-2", "12,5", "OUD", "A-1", "Klopboor",
                               "Geteld door:", "Gemuteerd door:", "/    /"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
  for (const char* absent : {"MEST", "WEG", "Buitenlocatie"}) EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  std::map<std::string, std::string> info;
  std::istringstream lines(ovcodes::testing::output_of("pdfinfo '" + file.string() + "' 2>&1"));
  for (std::string line; std::getline(lines, line);) {
    const std::size_t colon = line.find(':');
    const std::size_t value = line.find_first_not_of(' ', colon + 1);
    if (colon != std::string::npos && value != std::string::npos) info[line.substr(0, colon)] = line.substr(value);
  }
  EXPECT_EQ(info["Author"], "Ovtrade");
  EXPECT_EQ(info["Subject"], "ReportTellijst");
  EXPECT_EQ(info["Keywords"], "ReportTellijst");

  for (const char* output : {"P", "E"}) {
    SCOPED_TRACE(output);
    rt::ui::testing::Driver driver;
    // Group 30 holds no article.
    auto run = report(driver, {.warehouse = hall, .group = 30, .sort = "C"}, output);
    Screen box = run.screen();
    ASSERT_EQ(box.kind(), rt::ui::WindowKind::Message);
    EXPECT_EQ(box.caption(), "Geen items");
    EXPECT_EQ(box.message().text, "Er zijn geen gegevens gevonden voor verwerking.");
    box.answer(rt::MessageAnswer::Ok);
    run.result();
  }
  EXPECT_TRUE(opener_->opened().empty());
}

INSTANTIATE_TEST_SUITE_P(Drivers, CountList, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::stock::testing
