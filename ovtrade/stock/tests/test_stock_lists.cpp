// The stock lists through the headless driver, on both stores: the matrix of all warehouses
// (selection by sign, the quantities the lines give, titles coloured past column Z, values
// only where asked), the stock list current and historical (the stock and the warehouse price
// of the reference date, the marks of articles no longer kept in stock and their note, the
// expired articles, the price unit), and its options window.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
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
#include "ovlogic/spreadsheet.h"
#include "ovlogic/windows.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "ovtrade/stock/tests/stock_report_world.h"
#include "ovtrade/stock/all_warehouses.h"
#include "ovtrade/stock/stock_list.h"
#include "runtime/core/default_ini.h"
#include "runtime/office/desktop_open.h"
#include "runtime/ui/driver.h"
#include "tests/wait.h"
#include "tests/xlsx_reader.h"

namespace ovtrade::stock::testing {
namespace {

namespace fs = std::filesystem;
using orders::testing::bolts;
using orders::testing::day;
using orders::testing::drill;
using ovlogic::testing::dec;
using rt::office::testing::XlsxSheet;
using rt::ui::testing::Screen;

// A pair of warehouses holding 5 and -5; expired articles with and without stock; one kept in
// stock no longer; two with a price unit of 100, one multiplying; one without lines; one whose
// only line is in warehouse 0.
constexpr const char *pair = "PAAR", *expired_empty = "OUD", *expired_full = "OUDV", *former = "WAS",
                     *per_hundred = "PRIJS", *times_hundred = "PRIJSX", *no_lines = "LEEG", *nowhere = "NUL0";

class StockLists : public StockReportTest {
protected:
  void SetUp() override {
    StockReportTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(Access::ARTIKELMUTATIEMAGAZIJNPRIJS->open(), rt::Severity::Benign);
    GLO::BOEKINGSDATUM = day(2026, 3, 10);
    GLO::ADMINMUNT = "E";
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "Standaardmagazijn", "1");
    if (copied()) return;
    stock_article(pair, "1");
    stock_article(expired_empty, "1", 1);
    stock_article(expired_full, "1", 1);
    stock_article(former, "3", 0, 0);
    stock_article(per_hundred, "12.34", 0, 1, "100");
    stock_article(times_hundred, "12.34", 0, 1, "100", 1);
    stock_article(no_lines, "1");
    stock_article(nowhere, "1");
    // The bolts: 10 in January at 2.00, 2.50 from March, 4 out after it.
    line(bolts, 1, "10", day(2026, 1, 15));
    line(bolts, 1, "-4", day(2026, 3, 5));
    price_change(bolts, day(2026, 3, 1), "2.00", "2.50");
    // The drill: a receipt of 10, a delivery of 3, a mutation of -2; 90.00 from 1 February on,
    // changed again to 100 in March.
    line(drill, 1, "10", day(2026, 1, 10), {.order = 0, .purchase = 1});
    line(drill, 1, "3", day(2026, 1, 12), {.order = 1, .purchase = 0});
    line(drill, 1, "-2", day(2026, 1, 13));
    price_change(drill, day(2026, 2, 1), "100", "90");
    price_change(drill, day(2026, 3, 2), "90", "100");
    line(pair, 1, "5", day(2026, 1, 5));
    line(pair, 2, "-5", day(2026, 1, 5));
    line(expired_empty, 1, "1", day(2026, 1, 5));
    line(expired_empty, 1, "-1", day(2026, 1, 6));
    line(expired_full, 1, "4", day(2026, 1, 5));
    line(former, 1, "7", day(2026, 1, 5));
    line(per_hundred, 1, "3", day(2026, 1, 5));
    line(times_hundred, 1, "3", day(2026, 1, 5));
    line(nowhere, 0, "8", day(2026, 1, 5));
    VRD.clear();
    VRD.ARTIKEL = bolts;
    VRD.MAGAZIJN = 1;
    VRD.LOCATIE = "A-01";
    seed(*Access::VOORRAAD);
  }
  void TearDown() override {
    GLO::USERBEVOEGDHEID[404] = 0;
    GLO::ADMINMUNT = "";
    StockReportTest::TearDown();
  }

  static void stock_article(const char* code, const char* price, int expired = 0, int stock = 1, const char* unit = "0",
                            int multiply = 0) {
    ART.clear();
    ART.CODE = code;
    ART.OMSCHRIJVING = std::string("Omschrijving ") + code;
    ART.GROEP = 10;
    ART.VOORRAAD = stock;
    ART.VERVALLEN = expired;
    ART.MAGAZIJNPRIJS = dec(price);
    ART.EENHEIDPRIJS = dec(unit);
    ART.EENHEIDPRIJSVERMENIGVULDIGING = multiply;
    seed(*Access::ARTIKEL);
  }
  struct Of {
    std::int32_t order, purchase;
  };
  static void line(const char* article, int warehouse, const char* quantity, rt::DateNum moved, Of of = {0, 0}) {
    REG.clear();
    REG.ARTIKEL = article;
    REG.OMSCHRIJVING = article;
    REG.MAGAZIJN = warehouse;
    REG.MAGAZIJNDATUM = moved;
    REG.GELEVERD = dec(quantity);
    REG.VERKOOPORDER = of.order;
    REG.INKOOPID = of.purchase;
    seed(*Access::REGEL);
  }
  static void price_change(const char* article, rt::DateNum date, const char* old_price, const char* new_price) {
    AMM.clear();
    AMM.ARTIKEL = article;
    AMM.DATUM = date;
    AMM.TIJD = 1000 * 360;
    AMM.MAGAZIJNPRIJSOUD = dec(old_price);
    AMM.MAGAZIJNPRIJSNIEUW = dec(new_price);
    seed(*Access::ARTIKELMUTATIEMAGAZIJNPRIJS);
  }

  // Column `column` of the rows from `first` down to the first row without a code.
  static std::vector<std::string> column(const XlsxSheet& s, char column, int first) {
    std::vector<std::string> out;
    for (int row = first;; ++row) {
      const auto* code = s.cell("A" + std::to_string(row));
      if (code == nullptr || code->value.empty()) return out;
      const auto* c = s.cell(column + std::to_string(row));
      out.push_back(c == nullptr ? "-" : c->value);
    }
  }
  static std::string argb(int palette) {
    char text[16];
    std::snprintf(text, sizeof text, "FF%06llX", static_cast<unsigned long long>(Ovlogic::classic_palette_colour(palette)));
    return text;
  }

};

TEST_P(StockLists, TheMatrixTakesArticlesBySignAndShowsTheLinesQuantities) {
  rt::ui::testing::Driver driver;
  const struct {
    std::uint8_t positive, zero, negative;
    std::vector<std::string> codes;
  } cases[] = {
      {1, 0, 0, {drill, bolts, expired_full, pair, per_hundred, times_hundred}},
      {0, 0, 1, {pair}},
      // Any one warehouse at 0 is enough, whatever the others hold.
      {0, 1, 0, {drill, bolts, expired_empty, expired_full, per_hundred, times_hundred}},
      {0, 0, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.positive) + std::to_string(c.zero) + std::to_string(c.negative));
    const std::optional<XlsxSheet> s =
        sheet_of(driver, [&c] { ProcessVoorraadAlleMagazijnen(0, c.positive, c.zero, c.negative, 1); });
    if (c.codes.empty()) {
      EXPECT_FALSE(s) << "nothing taken, no sheet";
      continue;
    }
    ASSERT_TRUE(s);
    EXPECT_EQ(column(*s, 'A', 2), c.codes);
  }

  const std::optional<XlsxSheet> s = sheet_of(driver, [] { ProcessVoorraadAlleMagazijnen(0, 1, 0, 1, 1); });
  ASSERT_TRUE(s);
  // Two warehouses: C and D, the total in E, price, unit and value in F, G and H.
  EXPECT_EQ(s->cell("C1")->value, "Hoofdmagazijn");
  EXPECT_EQ(s->cell("D1")->value, "Buitenlocatie");
  EXPECT_EQ(s->cell("H1")->value, "Waarde");
  EXPECT_EQ(column(*s, 'C', 2), (std::vector<std::string>{"5", "6", "4", "5", "3", "3"}));
  EXPECT_EQ(column(*s, 'D', 2), (std::vector<std::string>{"-", "-", "-", "-5", "-", "-"}));
  // The pair's total is 0: no total, price or value.
  EXPECT_EQ(column(*s, 'E', 2), (std::vector<std::string>{"5", "6", "4", "-", "3", "3"}));
  EXPECT_EQ(column(*s, 'H', 2), (std::vector<std::string>{"500", "15", "4", "-", "0.37", "3702"}));
  for (const char* ref : {"A2", "B2"}) EXPECT_EQ(s->cell(ref)->type, "s") << ref;
  for (const char* ref : {"C2", "E2", "F2", "G2", "H2", "D5"}) EXPECT_EQ(s->cell(ref)->type, "n") << ref;
  // The grand total under the rows, coloured as the titles.
  EXPECT_EQ(s->cell("G8")->value, "Totaal in E");
  EXPECT_DOUBLE_EQ(std::stod(s->cell("H8")->value), 500 + 15 + 4 + 0.37 + 3702);
  for (const char* ref : {"A1", "H1", "G8", "H8"}) {
    EXPECT_EQ(s->cell(ref)->fill, argb(25)) << ref;
    EXPECT_EQ(s->cell(ref)->font_colour, argb(2)) << ref;
  }
  EXPECT_EQ(s->cell("C1")->align, "center");

  // Without values: nothing past the total; with a group of no articles: no sheet.
  const std::optional<XlsxSheet> plain = sheet_of(driver, [] { ProcessVoorraadAlleMagazijnen(0, 1, 0, 1, 0); });
  ASSERT_TRUE(plain);
  EXPECT_EQ(column(*plain, 'F', 2), (std::vector<std::string>(6, "-")));
  EXPECT_EQ(plain->cell("G8"), nullptr);
  EXPECT_FALSE(sheet_of(driver, [] { ProcessVoorraadAlleMagazijnen(99, 1, 1, 1, 1); }));
}

TEST_P(StockLists, TheMatrixTitlesAreColouredPastColumnZ) {
  for (int number = 3; number <= 30; ++number) {
    MAG.clear();
    MAG.NUMMER = number;
    MAG.NAAM = "Magazijn " + std::to_string(number);
    seed(*Access::MAGAZIJN);
  }
  rt::ui::testing::Driver driver;
  const std::optional<XlsxSheet> s = sheet_of(driver, [] { ProcessVoorraadAlleMagazijnen(0, 0, 0, 1, 1); });
  ASSERT_TRUE(s);
  // 30 warehouses from C: the total in AG, the value in AJ.
  EXPECT_EQ(s->cell("AF1")->value, "Magazijn 30");
  EXPECT_EQ(s->cell("AJ1")->value, "Waarde");
  for (const char* ref : {"Z1", "AA1", "AJ1"}) EXPECT_EQ(s->cell(ref)->fill, argb(25)) << ref;
  EXPECT_EQ(s->cell("AK1"), nullptr);
  EXPECT_EQ(s->cell("D2")->value, "-5");
}

TEST_P(StockLists, TheListsSelectAndValueAsOfTheirDate) {
  rt::ui::testing::Driver driver;
  const rt::DateNum february = day(2026, 2, 1);
  const struct {
    const char* what;
    StockListChoice choice;
    std::vector<std::string> codes, quantities, prices, marks;
  } cases[] = {
      {"now, positive and negative", {.warehouse = 1},
       {drill, bolts, expired_full, pair, per_hundred, times_hundred}, {"5", "6", "4", "5", "3", "3"},
       {"100", "2.5", "1", "1", "12.34", "12.34"}, {}},
      // An expired article without stock never, one never moved and one moved only in
      // warehouse 0 at 0.
      {"now, zero", {.warehouse = 1, .positive = false, .zero = true, .negative = false},
       {no_lines, nowhere}, {"0", "0"}, {"1", "1"}, {}},
      {"now, the other warehouse", {.warehouse = 2, .positive = false, .negative = true}, {pair}, {"-5"}, {"1"}, {}},
      // All warehouses together: the pair comes to 0.
      {"now, all warehouses", {.warehouse = 0}, {drill, bolts, expired_full, per_hundred, times_hundred},
       {"5", "6", "4", "3", "3"}, {"100", "2.5", "1", "12.34", "12.34"}, {}},
      // A change on the date counts; a first change after it gives its old price; what is no
      // longer a stock article is marked.
      {"February", {.warehouse = 1, .date = february},
       {drill, bolts, expired_full, pair, per_hundred, times_hundred, former}, {"5", "10", "4", "5", "3", "3", "7"},
       {"90", "2", "1", "1", "12.34", "12.34", "3"}, {"-", "-", "-", "-", "-", "-", "!"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const StockListChoice choice = c.choice;
    const std::optional<XlsxSheet> s = sheet_of(driver, [choice] {
      ReportVoorraad(choice.warehouse, choice.group, choice.positive, choice.zero, choice.negative, 1, "E", choice.date);
    });
    ASSERT_TRUE(s);
    EXPECT_EQ(column(*s, 'A', 4), c.codes);
    EXPECT_EQ(column(*s, 'D', 4), c.quantities);
    EXPECT_EQ(column(*s, 'E', 4), c.prices);
    if (!c.marks.empty()) {
      EXPECT_EQ(column(*s, 'H', 4), c.marks);
    }
  }

  // The sheet: the heading in row 1 and the titles in row 3, codes as text, quantities and
  // amounts as numbers, the value a formula by the multiply flag, the total a formula, the
  // note under the rows of the historical list.
  const std::optional<XlsxSheet> s = sheet_of(driver, [february] { ReportVoorraad(1, 0, 1, 0, 1, 1, "E", february); });
  ASSERT_TRUE(s);
  EXPECT_EQ(s->cell("A1")->value, "Historische voorraadlijst per 01-02-2026");
  EXPECT_EQ(s->cell("B1")->value, "Hoofdmagazijn (1)");
  EXPECT_EQ(s->cell("A2"), nullptr);
  EXPECT_EQ(s->cell("A3")->value, "Artikel");
  EXPECT_TRUE(s->cell("A3")->bold);
  EXPECT_EQ(s->cell("A4")->type, "s");
  EXPECT_EQ(s->cell("C5")->value, "A-01");
  for (const char* ref : {"D4", "E4", "F4"}) EXPECT_EQ(s->cell(ref)->type, "n") << ref;
  EXPECT_EQ(s->cell("G8")->formula, "(D8*E8/F8)");
  EXPECT_EQ(s->cell("G9")->formula, "(D9*E9*F9)");
  EXPECT_EQ(s->cell("G11")->formula, "SUM(G4:G10)");
  EXPECT_EQ(s->cell("F11")->value, "Totaal");
  EXPECT_EQ(s->cell("B11")->value, " ! artikel is geen voorraad artikel meer");
  EXPECT_TRUE(s->cell("F11")->bold);

  // Nothing to list: the notice and no sheet.
  auto run = driver.start("ReportVoorraad", [] {
    ovbase::init_thread_managers(ovlogic::testing::program_errors());
    ReportVoorraad(1, 99, 1, 1, 1, 1, "E", 0);
    ovbase::kill_thread_managers();
    return 0;
  });
  Screen box = run.screen();
  EXPECT_EQ(box.message().title, "Geen items");
  EXPECT_EQ(box.message().text, "Er zijn geen gegevens gevonden voor verwerking.");
  box.answer(rt::MessageAnswer::Ok);
  run.result();
  EXPECT_TRUE(opener_->opened().empty());
}

TEST_P(StockLists, TheHistoricalListPrintsTheOldStockAtTheOldPrice) {
  rt::ui::testing::Driver driver;
  const auto pdf = [&](const char* name, rt::DateNum date, const std::string& caption) {
    const fs::path file = folder_ / name;
    {
      const ovcodes::testing::PdfFrontEnd front_end(file);
      auto run = driver.start("ReportVoorraad", [date] {
        ovbase::init_thread_managers(ovlogic::testing::program_errors());
        ReportVoorraad(1, 0, 1, 0, 1, 1, "P", date);
        ovbase::kill_thread_managers();
        return 0;
      });
      ovcodes::testing::save_preview_as_pdf(driver, "Afdrukvoorbeeld " + caption);
      run.result();
    }
    // The document speaks for the trade library.
    const std::string info = ovcodes::testing::output_of("pdfinfo '" + file.string() + "' 2>&1");
    EXPECT_NE(info.find("Ovtrade"), std::string::npos) << info;
    EXPECT_NE(info.find("ReportVoorraad"), std::string::npos) << info;
    return ovcodes::testing::pdf_text(file);
  };
  const std::string then = pdf("februari.pdf", day(2026, 2, 1), "Historische voorraadlijst per 01-02-2026");
  for (const char* expected : {"Historische voorraadlijst per 01-02-2026", "Magazijn: 1 Hoofdmagazijn", "A-01",
                               "20,00", "450,00", "0,37", "3.702,00", "! artikel is geen voorraad artikel meer"})
    EXPECT_NE(then.find(expected), std::string::npos) << expected << " in\n" << then;
  EXPECT_EQ(then.find("15,00"), std::string::npos) << then;

  const std::string now = pdf("nu.pdf", 0, "Voorraadlijst");
  for (const char* expected : {"Voorraadlijst", "15,00", "500,00"})
    EXPECT_NE(now.find(expected), std::string::npos) << expected << " in\n" << now;
  for (const char* absent : {"Historische", former, "artikel is geen voorraad"})
    EXPECT_EQ(now.find(absent), std::string::npos) << absent << " in\n" << now;
}

TEST_P(StockLists, TheOptionsWindowOffersTheMatrixForTheCurrentSheetOnly) {
  rt::ui::testing::Driver driver;
  const auto open = [&driver](std::string date) {
    return driver.start("PresetVoorraad", [date] {
      ovbase::init_thread_managers(ovlogic::testing::program_errors());
      PresetVoorraad("", date, "");
      ovbase::kill_thread_managers();
      return 0;
    });
  };
  (void)rt::default_ini().put("Uitvoer", "VoorraadTechnisch", "P");
  {
    auto run = open("");
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Afdrukken voorraadlijst");
    EXPECT_TRUE(s.hidden("?LOC:Peildatum"));
    EXPECT_FALSE(s.enabled("?LOC:AlleMagazijnen"));
    EXPECT_EQ(s.value("?LOC:Magazijn"), "1");
    s.choose("?Uitvoer", "Excel");
    EXPECT_TRUE(s.enabled("?LOC:AlleMagazijnen"));
    s.check("?LOC:AlleMagazijnen", true);
    s.press("?OK");
    run.result();
    ASSERT_EQ(opener_->opened().size(), 1u);
    EXPECT_EQ(rt::office::testing::read_xlsx(opener_->opened()[0]).at(0).cell("D1")->value, "Buitenlocatie");
    opener_->clear();
    // The choice is read, never written.
    EXPECT_EQ(rt::default_ini().get("Uitvoer", "VoorraadTechnisch", ""), "P");
  }
  // The historical list from the menu, by a user who may not see values, without a default
  // warehouse: its date, no matrix, no values, all warehouses.
  GLO::USERBEVOEGDHEID[404] = 1;
  Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "Standaardmagazijn", "");
  auto run = open(std::to_string(day(2026, 3, 10)));
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Afdrukken historische voorraadlijst");
  EXPECT_FALSE(s.hidden("?LOC:Peildatum"));
  EXPECT_EQ(s.value("?LOC:Peildatum"), "10-03-2026");
  EXPECT_TRUE(s.hidden("?LOC:AlleMagazijnen"));
  EXPECT_FALSE(s.enabled("?LOC:Waarde"));
  EXPECT_EQ(s.value("?LOC:Waarde"), "0");
  EXPECT_EQ(s.value("?LOC:Magazijn"), "0");
  EXPECT_FALSE(s.enabled("?LOC:Groep"));
  s.check("?LOC:FilterGroep", true);
  EXPECT_TRUE(s.enabled("?LOC:Groep"));
  // Without its date the historical list does not run.
  s.type("?LOC:Peildatum", "");
  s.press("?OK");
  Screen box = run.screen();
  EXPECT_EQ(box.message().text, "Geef een peildatum op.");
  box.answer(rt::MessageAnswer::Ok);
  s = run.screen();
  EXPECT_EQ(s.caption(), "Afdrukken historische voorraadlijst");
  s.press("?Annuleren");
  run.result();
}

INSTANTIATE_TEST_SUITE_P(Drivers, StockLists, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PostgreSQL" : "SQLite"; });

}  // namespace
}  // namespace ovtrade::stock::testing
