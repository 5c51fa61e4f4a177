// The warehouse price check through the headless driver, on both stores: the figures of each
// article (the supplier's net price per stock unit, in the base currency, the margin and its
// percentage) in the sheet, which articles each choice lists in which order, the printed
// report as a PDF, and its options window with the output it keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/report_support.h"
#include "ovlogic/windows.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "ovtrade/stock/tests/stock_report_world.h"
#include "ovtrade/stock/price_check.h"
#include "runtime/core/default_ini.h"
#include "runtime/office/desktop_open.h"
#include "runtime/ui/driver.h"
#include "tests/recording_opener.h"
#include "tests/xlsx_reader.h"

namespace ovtrade::stock::price_check_testing {
namespace {

namespace fs = std::filesystem;
using orders::testing::bolts;
using orders::testing::drill;
using ovlogic::testing::dec;
using ovlogic::testing::supplier;
using rt::office::testing::read_xlsx;
using rt::office::testing::XlsxSheet;
using rt::ui::testing::Screen;
using testing::StockReportTest;

// Beside the world's bolts (warehouse price 2,50) and drill (100), neither with a supplier:
// articles at the world's supplier, whose prices are in euros, one at a supplier that invoices
// in dollars, one without supplier or warehouse price, one of another group, an expired one.
// Each supplier price is 10,00 less 10 %.
constexpr std::int32_t dollar_supplier = 600;
constexpr const char* equal = "P9";        // 9,00 per unit, warehouse price 9,00; 12,00 in euros
constexpr const char* cent_off = "P901";   // 9,00 per unit, warehouse price 9,01
constexpr const char* by_four = "R4";      // ordered by 4: 2,25 per unit, warehouse price 3,00
constexpr const char* dollars = "V338";    // $, ordered by 4: 3,38, warehouse price 15,00; 20,00 in pounds
constexpr const char* bare = "NUL";        // no supplier, warehouse price 0
constexpr const char* other_group = "A20"; // group 20, no price row at its supplier, warehouse price 1,00
constexpr const char* expired = "OUD";     // expired stock article

class PriceCheck : public StockReportTest {
protected:
  void SetUp() override {
    StockReportTest::SetUp();
    if (IsSkipped()) return;
    GLO::ADMINMUNT = "E";
    if (copied()) return;
    for (const auto& [code, rate, sign] : {std::tuple<const char*, const char*, const char*>{"USD", "1.5", "$"},
                                           {"GBP", "1.1", "P"}}) {
      VAL.clear();
      VAL.CODE = code;
      VAL.KOERS = dec(rate);
      VAL.MUNT = sign;
      seed(*Access::VALUTA);
    }
    REL.clear();
    REL.NUMMER = dollar_supplier;
    REL.NAAM = "Dollarleverancier";
    REL.VALUTA = "USD";
    seed(*Access::RELATIE);
    article_group(20, "Meststoffen");
    struct Seeded {
      const char* code;
      const char* warehouse_price;
      std::int32_t supplier;
      const char* currency;  // of the supplier's price row; empty: none
      std::int32_t ratio;
    };
    for (const Seeded& a : {Seeded{equal, "9", supplier, "EUR", 0}, Seeded{cent_off, "9.01", supplier, "EUR", 0},
                            Seeded{by_four, "3", supplier, "EUR", 4}, Seeded{dollars, "15", dollar_supplier, "USD", 4},
                            Seeded{bare, "0", 0, "", 0}, Seeded{other_group, "1", supplier, "", 0},
                            Seeded{expired, "5", 0, "", 0}}) {
      article(a.code, true, a.warehouse_price, 0);
      ASSERT_EQ(Access::ARTIKEL->open(), rt::Severity::Benign);
      ART.clear();
      ART.CODE = a.code;
      ASSERT_EQ(Access::ARTIKEL->try_fetch(ART.CodeKey), rt::data::Status::Ok);
      ART.LEVERANCIER = a.supplier;
      if (std::string_view(a.code) == other_group) {
        ART.GROEP = 20;
        ART.OMSCHRIJVING = "Zzz kalk";
      }
      if (std::string_view(a.code) == expired) ART.VERVALLEN = 1;
      ASSERT_EQ(Access::ARTIKEL->try_update(), rt::data::Status::Ok);
      Access::ARTIKEL->close();
      if (*a.currency == 0) continue;
      PRI.clear();
      PRI.RELATIE = a.supplier;
      PRI.ARTIKEL = a.code;
      PRI.VALUTA = a.currency;
      PRI.STAFFELS = "G";
      PRI.PRIJS = dec("10");
      PRI.KORTING = dec("10");
      PRI.BESTELVERHOUDING = a.ratio;
      seed(*Access::PRIJSINKOOP);
    }
    for (const auto& [code, currency, price, advised] :
         {std::tuple<const char*, const char*, const char*, const char*>{dollars, "GBP", "20", "25"},
          {equal, "EUR", "12", "0"}}) {
      PRV.clear();
      PRV.ARTIKEL = code;
      PRV.VALUTA = currency;
      PRV.STAFFELS = "G";
      PRV.PRIJS = dec(price);
      PRV.ADVIESPRIJS = dec(advised);
      seed(*Access::PRIJSVERKOOP);
    }
  }
  void TearDown() override {
    GLO::ADMINMUNT = "";
    StockReportTest::TearDown();
  }

  static auto report(rt::ui::testing::Driver& driver, const PriceCheckRun& r, const char* output) {
    return on_thread(driver, "ReportControleMagazijnprijs", [r, output] {
      ReportControleMagazijnprijs(r.group, r.differences, r.currency, r.sort, output);
    });
  }

  static auto options(rt::ui::testing::Driver& driver) {
    return on_thread(driver, "PresetControleMagazijnprijs", [] { PresetControleMagazijnprijs(); });
  }


};

std::string cell_text(const XlsxSheet& sheet, const std::string& ref) {
  const auto* c = sheet.cell(ref);
  return c == nullptr ? std::string() : c->value;
}

// The codes in column A from row 2 down.
std::vector<std::string> codes(const XlsxSheet& sheet) {
  std::vector<std::string> out;
  for (int row = 2; !cell_text(sheet, "A" + std::to_string(row)).empty(); ++row)
    out.push_back(cell_text(sheet, "A" + std::to_string(row)));
  return out;
}

// The margin over the warehouse price in the base currency, divided by the sales price brought
// to the base currency; no sales price, no percentage.
TEST(PriceCheckMargin, TheMarginAndItsPercentageAreInTheBaseCurrency) {
  struct Case {
    const char *sales, *rate, *warehouse, *margin, *percentage;
  };
  for (const Case& c : {Case{"20", "1.1", "15", "7", "31.8"}, Case{"0", "1.1", "15", "-15", "0"},
                        Case{"12", "1", "9", "3", "25"}, Case{"10", "1", "12", "-2", "-20"},
                        Case{"3", "1", "1", "2", "66.7"}}) {
    SCOPED_TRACE(std::string(c.sales) + " at " + c.rate);
    PriceCheckFigures f;
    f.sales = dec(c.sales);
    f.warehouse = dec(c.warehouse);
    price_check_margin(f, dec(c.rate));
    EXPECT_EQ(f.margin, dec(c.margin));
    EXPECT_EQ(f.percentage, dec(c.percentage));
  }
}

// Each article's figures in the sheet with the sales prices in pounds: the net price per stock
// unit over the order ratio and the supplier's rate, rounded once; which articles each choice
// lists and in which order; codes as text and figures as numbers, a zero left empty.
TEST_P(PriceCheck, TheSheetHoldsEachArticlesFiguresForEveryChoice) {
  struct Figures {
    const char *purchase, *warehouse, *sales, *margin, *percentage, *advised;
  };
  const std::map<std::string, Figures> figures = {
      {dollars, {"3.38", "15", "20", "7", "31.8", "25"}}, {equal, {"9", "9", "", "-9", "", ""}},
      {cent_off, {"9", "9.01", "", "-9.01", "", ""}},     {by_four, {"2.25", "3", "", "-3", "", ""}},
      {bare, {"", "", "", "", "", ""}},                   {other_group, {"", "1", "", "-1", "", ""}},
      {bolts, {"", "2.5", "", "-2.5", "", ""}},           {drill, {"", "100", "", "-100", "", ""}},
  };
  struct Case {
    const char* sort;
    std::int16_t group;
    std::uint8_t differences;
    std::vector<std::string> codes;
  };
  for (const Case& c :
       {Case{"C", 0, 0, {other_group, drill, bolts, bare, equal, cent_off, by_four, dollars}},
        Case{"C", 0, 1, {other_group, drill, bolts, cent_off, by_four, dollars}},  // 9,00 against 9,00 and 0 against 0 go
        Case{"G", 0, 0, {drill, bolts, bare, equal, cent_off, by_four, dollars, other_group}},
        Case{"O", 0, 0, {drill, bolts, bare, equal, cent_off, by_four, dollars, other_group}},
        Case{"C", 20, 0, {other_group}}}) {
    SCOPED_TRACE(std::string(c.sort) + " group " + std::to_string(c.group) + " differences " +
                 std::to_string(c.differences));
    rt::ui::testing::Driver driver;
    auto run = report(driver, {.group = c.group, .differences = c.differences, .currency = "GBP", .sort = c.sort}, "E");
    run.result();
    const XlsxSheet sheet = last_sheet();
    EXPECT_EQ(codes(sheet), c.codes);
    std::vector<std::string> titles;
    for (const char* ref : {"A1", "B1", "C1", "D1", "E1", "F1", "G1", "H1", "I1"}) titles.push_back(cell_text(sheet, ref));
    EXPECT_EQ(titles, (std::vector<std::string>{"Artikel", "Omschrijving", "Inkoop", "V.V.P.", "Verkoop", "Marge", "in %",
                                                "", "Advies"}));
    for (std::size_t i = 0; i < c.codes.size(); ++i) {
      const std::string r = std::to_string(i + 2);
      const std::string& code = c.codes[i];
      SCOPED_TRACE(code);
      EXPECT_NE(sheet.cell("A" + r)->type, "n") << "a code is text";
      const Figures& f = figures.at(code);
      const std::vector<std::pair<const char*, const char*>> cells = {
          {"C", f.purchase}, {"D", f.warehouse}, {"E", f.sales}, {"F", f.margin}, {"G", f.percentage}, {"I", f.advised}};
      for (const auto& [column, expected] : cells) {
        SCOPED_TRACE(column);
        const auto* cell = sheet.cell(column + r);
        if (*expected == 0) {
          EXPECT_TRUE(cell == nullptr || cell->value.empty()) << cell->value;
          continue;
        }
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->type, "n");
        EXPECT_DOUBLE_EQ(std::stod(cell->value), std::stod(expected));
      }
      EXPECT_TRUE(cell_text(sheet, "H" + r).empty());
    }
  }
}

// Printed in euros: the page names the currency and its rate, a line per article with its
// figures the Dutch way, a percentage only where there is a sales price; the PDF names the
// trade library and the procedure. A group without articles prints nothing and says so; a
// currency that is not there is refused.
TEST_P(PriceCheck, ThePrintedCheckAndRunsThatPrintNothing) {
  const fs::path file = folder_ / "controle.pdf";
  {
    const ovcodes::testing::PdfFrontEnd front_end(file);
    rt::ui::testing::Driver driver;
    auto run = report(driver, {.group = 10, .currency = "EUR", .sort = "C"}, "P");
    ovcodes::testing::save_preview_as_pdf(driver, "Afdrukvoorbeeld Controle magazijnprijs (v.v.p.)");
    run.result();
  }
  const std::string text = ovcodes::testing::pdf_text(file);
  for (const char* expected : {"Controle magazijnprijs (v.v.p.)", "Valuta: EUR", "Koers: 1,000000", "Groep: 10",
                               "blad: 1", "Artikel", "Omschrijving", "Inkoop in E", "v.v.p. in E", "Verkoop in E",
                               "Marge", "in %", "25,0%", "12,00", "-100,00", "3,38"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
  for (const char* absent : {other_group, expired, "UREN"}) EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  std::istringstream lines(text);
  int seen = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find(by_four) != std::string::npos) {
      ++seen;
      EXPECT_NE(line.find("2,25"), std::string::npos) << line;
      EXPECT_NE(line.find("-3,00"), std::string::npos) << line;
      EXPECT_EQ(line.find('%'), std::string::npos) << "no sales price, no percentage: " << line;
    }
  }
  EXPECT_EQ(seen, 1) << text;
  std::map<std::string, std::string> info;
  std::istringstream info_lines(ovcodes::testing::output_of("pdfinfo '" + file.string() + "' 2>&1"));
  for (std::string line; std::getline(info_lines, line);) {
    const std::size_t colon = line.find(':');
    const std::size_t value = line.find_first_not_of(' ', colon + 1);
    if (colon != std::string::npos && value != std::string::npos) info[line.substr(0, colon)] = line.substr(value);
  }
  EXPECT_EQ(info["Author"], "Ovtrade");
  EXPECT_EQ(info["Subject"], "ReportControleMagazijnprijs");

  struct Refusal {
    std::int16_t group;
    const char* currency;
    const char* caption;
  };
  for (const char* output : {"P", "E"})
    for (const Refusal& r : {Refusal{30, "EUR", "Geen items"}, Refusal{0, "XYZ", "Fout"}}) {
      SCOPED_TRACE(std::string(output) + " " + r.currency);
      rt::ui::testing::Driver driver;
      auto run = report(driver, {.group = r.group, .currency = r.currency, .sort = "C"}, output);
      Screen box = run.screen();
      ASSERT_EQ(box.kind(), rt::ui::WindowKind::Message);
      EXPECT_EQ(box.caption(), r.caption);
      if (std::string(r.caption) == "Geen items")
        EXPECT_EQ(box.message().text, "Er zijn geen gegevens gevonden voor verwerking.");
      else
        EXPECT_NE(box.message().text.find("XYZ"), std::string::npos) << box.message().text;
      box.answer(rt::MessageAnswer::Ok);
      run.result();
    }
  EXPECT_TRUE(opener_->opened().empty());
}

// The options window: the administration's currency among all currencies, code order, all
// groups, every article; "OK" runs the check with the choices made and keeps the output for the
// next time.
TEST_P(PriceCheck, TheOptionsWindowRunsTheCheckAndKeepsItsOutput) {
  rt::ui::testing::Driver driver;
  {
    auto run = options(driver);
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Controle magazijnprijs (v.v.p.)");
    EXPECT_EQ(s.value("?LOC:Valuta"), "EUR");
    EXPECT_EQ(s.control("?LOC:Valuta").choices,
              (std::vector<rt::ui::Choice>{{"EUR", "EUR"}, {"GBP", "GBP"}, {"USD", "USD"}}));
    EXPECT_EQ(s.value("?LOC:Sortering"), "C");
    EXPECT_EQ(s.value("?LOC:Verschillen"), "0");
    EXPECT_EQ(s.value("?Uitvoer"), "P");
    EXPECT_FALSE(s.enabled("?LOC:Groep"));
    s.choose("?LOC:Valuta", "GBP");
    s.check("?LOC:Verschillen", true);
    s.check("?LOC:FilterGroep", true);
    s.choose("?LOC:Groep", "Meststoffen");
    s.choose("?LOC:Sortering", "Groep");
    s.choose("?Uitvoer", "Excel");
    s.press("?OK");
    run.result();
  }
  const XlsxSheet sheet = last_sheet();
  EXPECT_EQ(codes(sheet), std::vector<std::string>{other_group});
  EXPECT_EQ(rt::default_ini().get("Uitvoer", "ControleMagazijnprijs", ""), "E");

  auto again = options(driver);
  Screen s = again.screen();
  EXPECT_EQ(s.value("?Uitvoer"), "E");
  EXPECT_EQ(s.value("?LOC:Valuta"), "EUR") << "the currency is chosen anew each time";
  s.press("?Annuleren");
  again.result();
  EXPECT_TRUE(opener_->opened().empty());
}

INSTANTIATE_TEST_SUITE_P(Drivers, PriceCheck, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::stock::price_check_testing
