// The article total overview through the headless driver, on both stores: the quantities
// invoiced per range of the reference date, the history's averages, prices per stock unit, the
// stock by the one stock rule, the advice and the supplier's terms; its sheet's 27 columns,
// its PDF and its options window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/report_support.h"
#include "ovcodes/tests/screens_support.h"
#include "ovlogic/spreadsheet.h"
#include "ovtrade/analysis/article_overview.h"
#include "ovtrade/stock/tests/stock_report_world.h"
#include "runtime/core/default_ini.h"
#include "runtime/ui/driver.h"
#include "tests/xlsx_reader.h"

namespace ovtrade::analysis::testing {
namespace {

namespace fs = std::filesystem;
using orders::testing::day;
using ovlogic::testing::dec;
using rt::office::testing::XlsxSheet;
using rt::ui::testing::Screen;

constexpr std::int16_t overview_group = 30, other_group = 31;
constexpr std::int32_t seed_supplier = 510, plain_supplier = 520, expired_supplier = 530;
const rt::DateNum may_15 = day(2024, 5, 15), january_2 = day(2024, 1, 2);

class ArticleOverview : public stock::testing::StockReportTest {
protected:
  void SetUp() override {
    StockReportTest::SetUp();
    if (IsSkipped()) return;
    GLO::BOEKINGSDATUM = may_15;
    if (copied()) return;
    article_group(overview_group, "Zaden");
    article_group(other_group, "Overig");
    VAL.clear();
    VAL.CODE = "USD";
    VAL.MUNT = "$";
    VAL.KOERS = dec("0.9");
    seed(*Access::VALUTA);
    supplier(seed_supplier, "Zaadhandel Noord", "USD", 5, "12.50", "250.00", "7.50");
    supplier(plain_supplier, "Kunstmest Zuid", "", 3, "0", "0", "0");
    supplier(expired_supplier, "Vervallen BV", "", 0, "0", "0", "0", true);

    article("OVZ1", overview_group, seed_supplier, "5.00", 10, 25, 2);
    article("OVZ2", overview_group, plain_supplier, "0", 10, 0, 0);
    article("OVZ3", overview_group, 0, "0", 0, 0, 7);
    article("OVZX", overview_group, seed_supplier, "0", 0, 0, 0, true, true);   // expired
    article("OVZN", overview_group, seed_supplier, "0", 0, 0, 0, false);        // not in stock
    article("OVZG", other_group, seed_supplier, "0", 0, 0, 0);

    // OVZ1: 20,00 less 10 % in dollars at 0,9, six stock units to an order unit.
    PRI.clear();
    PRI.RELATIE = seed_supplier;
    PRI.ARTIKEL = "OVZ1";
    PRI.VALUTA = "USD";
    PRI.PRIJS = dec("20.00");
    PRI.KORTING = dec("10");
    PRI.STAFFELS = "G";
    PRI.BESTELVERHOUDING = 6;
    PRI.BESTELAANTAL = 12;
    PRI.BESTELVERPAKKING = 6;
    PRI.LEVERTIJD = 8;
    seed(*Access::PRIJSINKOOP);
    PRV.clear();
    PRV.ARTIKEL = "OVZ1";
    PRV.VALUTA = "EUR";
    PRV.PRIJS = dec("10.00");
    PRV.STAFFELS = "G";
    seed(*Access::PRIJSVERKOOP);

    // The invoice lines: two of 10 pieces in May (cost 40,00 and 60,00, amounts 80,00 and
    // 100,00), one after the reference date; spread over the ranges; one of 31 December 2023
    // in a foreign currency.
    invoice(1, day(2024, 5, 12), "1");
    invoice(2, day(2024, 5, 1), "1");
    invoice(3, day(2024, 5, 16), "1");
    invoice(4, day(2024, 4, 2), "1");
    invoice(5, day(2024, 1, 10), "1");
    invoice(6, day(2023, 7, 3), "1");
    invoice(7, day(2023, 12, 31), "1.5");
    invoice_line(1, "OVZ1", "10", "80.00", "40.00");
    invoice_line(2, "OVZ1", "10", "100.00", "60.00");
    invoice_line(3, "OVZ1", "100", "1000.00", "500.00");
    invoice_line(4, "OVZ2", "1", "10.00", "4.00");
    invoice_line(5, "OVZ2", "2", "20.00", "8.00");
    invoice_line(6, "OVZ2", "4", "40.00", "16.00");
    invoice_line(7, "OVZ3", "3", "10.00", "6.00");

    // The stock: OVZ1 8 in stock (moved after the reference date: it counts all the same), 5
    // sold on an order of status 4, 7 on an order of status 0 that claims nothing; OVZ2 12 on
    // order at a ratio of 6 on a placed order, 5 on one not placed yet.
    stock_line("OVZ1", "8", day(2024, 6, 1));
    sales_order(41, 4);
    sales_order(42, 0);
    order_line(41, "OVZ1", "5");
    order_line(42, "OVZ1", "7");
    purchase_order(7, 4);
    purchase_order(8, 3);
    order_ratio("OVZ2", 6);
    purchase_line(7, "OVZ2", "12");
    purchase_line(8, "OVZ2", "5");
  }
  void TearDown() override {
    GLO::USERBEVOEGDHEID[255] = 0;
    StockReportTest::TearDown();
  }

  static void supplier(std::int32_t number, const char* name, const char* currency, int lead, const char* order_costs,
                       const char* lapse, const char* shipping, bool expired = false) {
    REL.clear();
    REL.NUMMER = number;
    REL.SOORT = "C";
    REL.NAAM = name;
    REL.VALUTA = currency;
    REL.LEVERTIJD = lead;
    REL.ORDERKOSTEN = dec(order_costs);
    REL.ORDERKOSTENVERVALLEN = dec(lapse);
    REL.VERZENDKOSTEN = dec(shipping);
    REL.VERVALLEN = expired ? 1 : 0;
    seed(*Access::RELATIE);
  }
  static void article(const char* code, std::int16_t group, std::int32_t supplier, const char* price,
                      std::int32_t minimum, std::int32_t maximum, int flag, bool stock = true, bool expired = false) {
    ART.clear();
    ART.CODE = code;
    ART.OMSCHRIJVING = std::string(code) == "OVZ3" ? std::string("Aardappelpootgoed") : std::string("Artikel ") + code;
    ART.GROEP = group;
    ART.LEVERANCIER = supplier;
    ART.MAGAZIJNPRIJS = dec(price);
    ART.MINIMUMVOORRAAD = minimum;
    ART.MAXIMUMVOORRAAD = maximum;
    ART.VLAG = flag;
    ART.VOORRAAD = stock ? 1 : 0;
    ART.VERVALLEN = expired ? 1 : 0;
    seed(*Access::ARTIKEL);
  }
  static void invoice(std::int32_t id, rt::DateNum date, const char* rate) {
    VKF.clear();
    VKF.ID = id;
    VKF.NUMMER = 24000 + id;
    VKF.DATUM = date;
    VKF.RELATIE = ovlogic::testing::customer;
    VKF.VALUTA = std::string(rate) == "1" ? "EUR" : "USD";
    VKF.KOERS = dec(rate);
    seed(*Access::VERKOOPFACTUUR);
  }
  static std::int32_t next_line() {
    static std::int32_t number = 0;
    return ++number;
  }
  static void invoice_line(std::int32_t invoice, const char* article, const char* delivered, const char* amount,
                           const char* cost) {
    REG.clear();
    REG.VERKOOPFACTUUR = invoice;
    REG.VERKOOPPAKBONREGEL = next_line();
    REG.ARTIKEL = article;
    REG.GELEVERD = dec(delivered);
    REG.BEDRAG = dec(amount);
    REG.MAGAZIJNPRIJS = dec(cost);
    seed(*Access::REGEL);
  }
  static void stock_line(const char* article, const char* quantity, rt::DateNum moved) {
    REG.clear();
    REG.ARTIKEL = article;
    REG.MAGAZIJN = 1;
    REG.MAGAZIJNDATUM = moved;
    REG.GELEVERD = dec(quantity);
    seed(*Access::REGEL);
  }
  static void order_line(std::int32_t order, const char* article, const char* ordered) {
    REG.clear();
    REG.VERKOOPORDER = order;
    REG.VERKOOPORDERREGEL = next_line();
    REG.ARTIKEL = article;
    REG.MAGAZIJN = 1;
    REG.BESTELD = dec(ordered);
    seed(*Access::REGEL);
  }
  static void purchase_line(std::int32_t order, const char* article, const char* ordered) {
    REG.clear();
    REG.INKOOPID = order;
    REG.INKOOPREGEL = next_line();
    REG.ARTIKEL = article;
    REG.MAGAZIJN = 1;
    REG.BESTELD = dec(ordered);
    seed(*Access::REGEL);
  }

  std::optional<XlsxSheet> overview_sheet(rt::ui::testing::Driver& driver, rt::DateNum date, std::int16_t group,
                                          std::int32_t supplier, std::uint8_t margin, const char* sort = "C") {
    return sheet_of(driver, [=] { ReportArtikelTotaalOverzicht(date, group, supplier, margin, "E", sort); });
  }

  std::string pdf_of(rt::ui::testing::Driver& driver, const char* name, std::function<void()> run) {
    const fs::path file = folder_ / name;
    {
      const ovcodes::testing::PdfFrontEnd front_end(file);
      auto started = on_thread(driver, "ReportArtikelTotaalOverzicht", run);
      ovcodes::testing::save_preview_as_pdf(driver, "Afdrukvoorbeeld Artikeltotaaloverzicht");
      started.result();
    }
    return ovcodes::testing::pdf_text(file);
  }
};

// A cell as the sheet holds it: a number normalised ("2.7"), a text as it stands, "-" empty.
std::string cell_of(const XlsxSheet& s, const std::string& ref) {
  const auto* c = s.cell(ref);
  if (c == nullptr || c->value.empty()) return "-";
  if (c->type == "n") return rt::Decimal::parse(c->value)->normalized().to_string();
  return c->value;
}

// The cells of row `row` in the columns named, joined with "|".
std::string row_of(const XlsxSheet& s, int row, const std::vector<const char*>& columns) {
  std::string out;
  for (const char* column : columns) out += (out.empty() ? "" : "|") + cell_of(s, column + std::to_string(row));
  return out;
}

std::vector<std::string> codes_of(const XlsxSheet& s) {
  std::vector<std::string> out;
  for (int row = 2; s.cell("B" + std::to_string(row)) != nullptr; ++row) out.push_back(cell_of(s, "B" + std::to_string(row)));
  return out;
}

// A colour of the classic palette as the file writes a fill.
std::string argb(int palette) {
  char text[16];
  std::snprintf(text, sizeof text, "FF%06llX", static_cast<unsigned long long>(Ovlogic::classic_palette_colour(palette)));
  return text;
}

const std::vector<const char*> sold_columns = {"I", "J", "K", "L", "M"};
const std::vector<const char*> price_columns = {"D", "E", "F", "G"};
const std::vector<const char*> stock_columns = {"O", "P", "Q", "R", "S", "U", "V", "W"};
const std::vector<const char*> supplier_columns = {"X", "Y", "Z", "AA"};

TEST_P(ArticleOverview, TheSheetHasTheRangesStockAdviceAndTermsOfEachArticle) {
  rt::ui::testing::Driver driver;
  struct Case {
    const char* what;
    rt::DateNum date;
    std::vector<std::string> sold;  // OVZ1, OVZ2, OVZ3: week|month|quarter|year|previous
    std::vector<std::string> titles;
  };
  const Case cases[] = {
      {"15 May 2024", may_15, {"10|20|20|20|-", "-|-|1|3|4", "-|-|-|-|3"},
       {"Week 20", "mei", "2e kwartaal", "2024", "2023"}},
      // The week of 2 January starts on Sunday 31 December: that invoice counts in the week
      // and in the previous year, not in January.
      {"2 January 2024", january_2, {"-|-|-|-|-", "-|-|-|-|4", "3|-|-|-|3"},
       {"Week 1", "januari", "1e kwartaal", "2024", "2023"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<XlsxSheet> s = overview_sheet(driver, c.date, overview_group, 0, 1);
    ASSERT_TRUE(s);
    EXPECT_EQ(codes_of(*s), (std::vector<std::string>{"OVZ1", "OVZ2", "OVZ3"}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(row_of(*s, 2 + i, sold_columns), c.sold[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(row_of(*s, 1, sold_columns),
              c.titles[0] + "|" + c.titles[1] + "|" + c.titles[2] + "|" + c.titles[3] + "|" + c.titles[4]);
  }

  const std::optional<XlsxSheet> s = overview_sheet(driver, may_15, overview_group, 0, 1);
  ASSERT_TRUE(s);
  EXPECT_EQ(row_of(*s, 1, {"A", "B", "C", "D", "E", "F", "G", "H", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X",
                           "Y", "Z", "AA"}),
            "-|Artikel|Omschrijving|Inkoop|V.V.P.|Verkoop|Marge in %|-|-|Technisch|Verkopen|Beschikbaar|Inkopen|"
            "Economisch|-|Minimum|Maximum|Advies|Min.afn.|Afn.per|Levertijd|Leverancier");
  // Inkoop 20,00 - 10 % x 0,9 = 16,20, over 6 units 2,70; sold at 10,00 over a cost of 5,00.
  EXPECT_EQ(row_of(*s, 2, price_columns), "2.7|5|10|50");
  EXPECT_EQ(row_of(*s, 3, price_columns), "-|-|-|-");
  // Technical 8, sold 5 (the order of status 0 claims nothing), advice up to the maximum 25.
  EXPECT_EQ(row_of(*s, 2, stock_columns), "8|5|3|-|3|10|25|22");
  // 12 on order at a ratio of 6; the order not placed yet does not count.
  EXPECT_EQ(row_of(*s, 3, stock_columns), "-|-|-|72|72|10|-|-");
  EXPECT_EQ(row_of(*s, 4, stock_columns), "-|-|-|-|-|-|-|-");
  // The supplier's row overrides the supplier's delivery time; without a row no terms; no
  // supplier, no name.
  EXPECT_EQ(row_of(*s, 2, supplier_columns), "12|6|8|Zaadhandel Noord");
  EXPECT_EQ(row_of(*s, 3, supplier_columns), "-|-|3|Kunstmest Zuid");
  EXPECT_EQ(row_of(*s, 4, supplier_columns), "-|-|-|-");
  // Codes as text, figures as numbers; the flags filled by their colours, flag 7 as the highest.
  EXPECT_EQ(s->cell("B2")->type, "s");
  for (const char* ref : {"D2", "E2", "F2", "G2", "I2", "J2", "O2", "P2", "S2", "U2", "W2", "X2", "Z2"})
    EXPECT_EQ(s->cell(ref)->type, "n") << ref;
  EXPECT_EQ(cell_of(*s, "A2"), "2");
  EXPECT_EQ(s->cell("A2")->fill, argb(33));
  EXPECT_EQ(s->cell("A4")->fill, argb(3));
  EXPECT_EQ(s->cell("A3") == nullptr ? std::string() : s->cell("A3")->fill, "");
  EXPECT_EQ(cell_of(*s, "B6"), "-") << "no costs without a supplier";

  // One supplier: its articles only, and its costs two rows apart under the last.
  const std::optional<XlsxSheet> one = overview_sheet(driver, may_15, 0, seed_supplier, 0);
  ASSERT_TRUE(one);
  const std::vector<std::string> found = codes_of(*one);
  EXPECT_EQ(found, (std::vector<std::string>{"OVZ1", "OVZG"})) << "not the expired nor the one out of stock";
  EXPECT_EQ(cell_of(*one, "B4"), "-");
  EXPECT_EQ(cell_of(*one, "B5").rfind("Orderkosten", 0), 0u) << cell_of(*one, "B5");
  EXPECT_NE(cell_of(*one, "B5").find("12,50"), std::string::npos) << cell_of(*one, "B5");
  EXPECT_EQ(cell_of(*one, "B6"), "-");
  EXPECT_EQ(cell_of(*one, "B7").rfind("Verzendkosten", 0), 0u) << cell_of(*one, "B7");
  // Without margins no sales price nor margin.
  EXPECT_EQ(row_of(*one, 2, price_columns), "2.7|5|-|-");

  // In description order the group's articles come as their descriptions sort; left off, in
  // code order.
  const std::optional<XlsxSheet> sorted = overview_sheet(driver, may_15, overview_group, 0, 1, "O");
  ASSERT_TRUE(sorted);
  EXPECT_EQ(codes_of(*sorted), (std::vector<std::string>{"OVZ3", "OVZ1", "OVZ2"}));
  EXPECT_EQ(row_of(*sorted, 2, sold_columns), "-|-|-|-|3") << "the figures go with their article";
  const std::optional<XlsxSheet> unsorted = overview_sheet(driver, may_15, overview_group, 0, 1, "");
  ASSERT_TRUE(unsorted);
  EXPECT_EQ(codes_of(*unsorted), (std::vector<std::string>{"OVZ1", "OVZ2", "OVZ3"}));

  // No article passes: no sheet at all.
  auto run = on_thread(driver, "ReportArtikelTotaalOverzicht",
                       [] { ReportArtikelTotaalOverzicht(may_15, 99, 0, 1, "E"); });
  Screen box = run.screen();
  EXPECT_EQ(box.caption(), "Geen items");
  box.answer(rt::MessageAnswer::Ok);
  run.result();
  EXPECT_TRUE(opener_->opened().empty());
}

// The history's averages per unit: 180,00 over 20 pieces at a cost of 100,00 gives 9,00, 5,00
// and 44,4 %; the line after the reference date is left out; a foreign invoice at its rate.
TEST_P(ArticleOverview, TheHistoryGivesTheAveragesUpToTheReferenceDate) {
  const std::optional<SalesByArticle> sales = overview_sales(may_15, true);
  ASSERT_TRUE(sales);
  const auto averages = [&](const char* code) {
    const ArticleSales& a = sales->at(rt::nocase_sort_key(code));
    return ovlogic::sales_averages(a.turnover, a.quantity, a.warehouse_value);
  };
  EXPECT_EQ(averages("OVZ1"), (ovlogic::SalesAverages{dec("9.00"), dec("5.00"), dec("44.4")}));
  EXPECT_EQ(averages("OVZ2"), (ovlogic::SalesAverages{dec("10.00"), dec("4.00"), dec("60.0")}));
  EXPECT_EQ(averages("OVZ3"), (ovlogic::SalesAverages{dec("5.00"), dec("2.00"), dec("60.0")}));
  // Without margins the years before the previous one are not read, nor the sums.
  const std::optional<SalesByArticle> plain = overview_sales(may_15, false);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->at(rt::nocase_sort_key("OVZ1")).turnover, dec("0"));
  EXPECT_EQ(plain->at(rt::nocase_sort_key("OVZ1")).sold, sales->at(rt::nocase_sort_key("OVZ1")).sold);
}

// The history asked as one grouped question agrees with the lines walked one by one through
// the same rules, over a seeded world of credits, foreign rates, codes in other cases and
// articles without lines; the seed is printed.
TEST_P(ArticleOverview, TheGroupedHistoryAgreesWithTheLinesWalkedOneByOne) {
  const unsigned seed = ::testing::UnitTest::GetInstance()->random_seed() + 20240515u;
  std::printf("seed %u\n", seed);
  std::mt19937 random(seed);
  const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const char* rates[] = {"1", "1.5", "0.912345", "0"};
  for (int i = 0; i < 40; ++i)
    invoice(100 + i, day(2022, 1, 1) + pick(0, 3 * 365), rates[pick(0, 3)]);
  const char* codes[] = {"RND1", "rnd1", "RND2", "RND3", "OVZ1"};
  for (int i = 0; i < 300; ++i) {
    const std::string delivered = std::to_string(pick(-5, 20)) + "." + std::to_string(pick(0, 99));
    const std::string amount = std::to_string(pick(-300, 3000)) + ".0" + std::to_string(pick(0, 9));
    invoice_line(100 + pick(0, 39), codes[pick(0, 4)], delivered.c_str(), amount.c_str(),
                 std::to_string(pick(0, 999)).c_str());
  }
  for (const rt::DateNum reference : {may_15, january_2, day(2023, 2, 28), day(2021, 6, 1)})
    for (const bool margin : {true, false}) {
      SCOPED_TRACE(std::to_string(reference) + (margin ? " with margins" : " without"));
      const std::optional<SalesByArticle> asked = overview_sales(reference, margin);
      ASSERT_TRUE(asked);
      // The lines one by one, each with its invoice.
      SalesByArticle walked;
      const ovlogic::OverviewRanges ranges = ovlogic::overview_ranges(reference);
      ASSERT_EQ(Access::REGEL->open(), rt::Severity::Benign);
      Access::REGEL->buffer().clear();
      Access::REGEL->set(&REG.FactuurKey);
      while (Access::REGEL->try_next() == rt::data::Status::Ok) {
        if (REG.VERKOOPFACTUUR.value() == 0) continue;
        VKF.clear();
        VKF.ID = REG.VERKOOPFACTUUR.value();
        ASSERT_EQ(Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey), rt::data::Status::Ok);
        if (VKF.DATUM > reference) continue;
        const rt::DateNum date = VKF.DATUM;
        ArticleSales& a = walked[rt::nocase_sort_key(rt::rtrimmed(REG.ARTIKEL.str()))];
        ovlogic::count_sold(a.sold, ranges, date, REG.GELEVERD.value());
        if (!margin) continue;
        a.turnover += ovlogic::in_admin_currency(REG.BEDRAG.value(), VKF.KOERS.value());
        a.quantity += REG.GELEVERD.value();
        a.warehouse_value += REG.MAGAZIJNPRIJS.value();
      }
      Access::REGEL->close();
      // An article whose lines all lie before the previous year is one the question without
      // margins does not read at all.
      for (auto it = walked.begin(); it != walked.end();)
        it = !margin && it->second == ArticleSales{} && asked->count(it->first) == 0 ? walked.erase(it) : std::next(it);
      EXPECT_EQ(asked->size(), walked.size());
      for (const auto& [key, figures] : walked) {
        const auto at = asked->find(key);
        ASSERT_NE(at, asked->end());
        EXPECT_EQ(at->second, figures);
      }
    }
}

TEST_P(ArticleOverview, ThePrintShowsTheHeadingsAveragesAndTheSupplier) {
  rt::ui::testing::Driver driver;
  const std::string text = pdf_of(driver, "overzicht.pdf", [] {
    ReportArtikelTotaalOverzicht(may_15, overview_group, seed_supplier, 1, "P");
  });
  for (const char* expected :
       {"Artikeltotaaloverzicht", "Groep: 30 Zaden", "Peildatum: 15-05-2024", "Leverancier: 510 Zaadhandel Noord",
        "Orderkosten", "Verzendkosten", "Week 20", "mei", "2e kwartaal", "V.v.p.", "Verkoop", "Marge", "Technisch",
        "Economisch", "Levertijd", "OVZ1", "Gemiddeld:", "44,4%", "9,00", "50,0%", "2,70", "8 dgn"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;

  const std::string plain = pdf_of(driver, "zonder.pdf", [] {
    ReportArtikelTotaalOverzicht(may_15, overview_group, 0, 0, "P");
  });
  for (const char* absent : {"Gemiddeld:", "Verkoop", "50,0%", "Leverancier:", "Orderkosten"})
    EXPECT_EQ(plain.find(absent), std::string::npos) << absent << " in\n" << plain;
  for (const char* expected : {"OVZ1", "OVZ2", "OVZ3", "Verkopen", "2,70"})
    EXPECT_NE(plain.find(expected), std::string::npos) << expected << " in\n" << plain;
}

TEST_P(ArticleOverview, TheOptionsWindowPassesWhatIsTickedAndKeepsTheOutput) {
  rt::ui::testing::Driver driver;
  {
    auto run = on_thread(driver, "PresetArtikelTotaalOverzicht", [] { PresetArtikelTotaalOverzicht(); });
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Artikel totaaloverzicht");
    EXPECT_EQ(s.value("?LOC:Datum"), "15-05-2024");
    EXPECT_EQ(s.value("?LOC:Marge"), "1");
    EXPECT_EQ(s.value("?LOC:Sorteer"), "C");
    EXPECT_EQ(s.value("?Uitvoer"), "P");
    EXPECT_EQ(s.tooltip("?LOC:Relatie"), "Selecteer een leverancier");
    for (const char* name : {"?LOC:Relatie:Prompt", "?LOC:Relatie", "?LookupRelatie", "?LOC:Groep"})
      EXPECT_FALSE(s.enabled(name)) << name;
    std::vector<std::string> suppliers;
    for (const rt::ui::Choice& c : s.control("?LOC:Relatie").choices) suppliers.push_back(c.text);
    EXPECT_EQ(suppliers, (std::vector<std::string>{"Zaadhandel Noord", "Kunstmest Zuid"}));
    // A supplier and a group chosen, then their boxes cleared: neither is passed.
    s.check("?LOC:FilterRelatie", true);
    EXPECT_TRUE(s.enabled("?LOC:Relatie"));
    EXPECT_TRUE(s.enabled("?LookupRelatie"));
    s.choose("?LOC:Relatie", "Zaadhandel Noord");
    s.check("?LOC:FilterRelatie", false);
    EXPECT_FALSE(s.enabled("?LOC:Relatie"));
    s.check("?LOC:FilterGroep", true);
    s.choose("?LOC:Groep", "Overig");
    s.check("?LOC:FilterGroep", false);
    s.type("?LOC:Datum", "02-01-2024");
    s.choose("?Uitvoer", "Excel");
    s.press("?OK");
    run.result();
  }
  const XlsxSheet sheet = last_sheet();
  const std::vector<std::string> codes = codes_of(sheet);
  for (const char* code : {"OVZ2", "OVZ3", "OVZG"})
    EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << code;
  EXPECT_EQ(cell_of(sheet, "I1"), "Week 1");
  EXPECT_EQ(rt::default_ini().get("Uitvoer", "VoorraadArtikelTotaalOverzicht", ""), "E");

  // Right 255 blocked: no margins, whatever the box held.
  GLO::USERBEVOEGDHEID[255] = 1;
  auto again = on_thread(driver, "PresetArtikelTotaalOverzicht", [] { PresetArtikelTotaalOverzicht(); });
  Screen s = again.screen();
  EXPECT_EQ(s.value("?Uitvoer"), "E") << "the last output is proposed again";
  EXPECT_EQ(s.value("?LOC:Marge"), "0");
  EXPECT_FALSE(s.enabled("?LOC:Marge"));
  s.check("?LOC:FilterGroep", true);
  s.choose("?LOC:Groep", "Zaden");
  s.press("?OK");
  again.result();
  const XlsxSheet refused = last_sheet();
  EXPECT_EQ(codes_of(refused), (std::vector<std::string>{"OVZ1", "OVZ2", "OVZ3"}));
  EXPECT_EQ(row_of(refused, 2, price_columns), "2.7|5|-|-");
  EXPECT_EQ(cell_of(refused, "F1"), "Verkoop");
}

INSTANTIATE_TEST_SUITE_P(Drivers, ArticleOverview, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::analysis::testing

namespace ovtrade::analysis::testing {
namespace {

// The options window and the preview as the Qt front end draws them, offscreen
// (ovtrade_artikeltotaaloverzicht_*.png beside the test program).
class ArticleOverviewShots : public ovcodes::testing::ScreensOn<ArticleOverview> {};

TEST_P(ArticleOverviewShots, TheOptionsWindowAndThePreview) {
  rt::ui::testing::Driver driver;
  auto run = on_thread(driver, "PresetArtikelTotaalOverzicht", [] { PresetArtikelTotaalOverzicht(); });
  Screen s = run.screen();
  s.check("?LOC:FilterGroep", true);
  s.choose("?LOC:Groep", "Zaden");
  s.check("?LOC:FilterRelatie", true);
  s.choose("?LOC:Relatie", "Zaadhandel Noord");
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_artikeltotaaloverzicht_opties.png"));
  s.check("?LOC:FilterRelatie", false);
  s.press("?OK");
  Screen preview = driver.wait_for("Afdrukvoorbeeld Artikeltotaaloverzicht");
  settle();
  EXPECT_TRUE(app_->save_screenshot(preview.ref().id(), "ovtrade_artikeltotaaloverzicht_voorbeeld.png"));
  preview.press("?Sluiten");
  run.result();
}

INSTANTIATE_TEST_SUITE_P(Embedded, ArticleOverviewShots, ::testing::Values(false),
                         [](const auto&) { return "sqlite"; });

}  // namespace
}  // namespace ovtrade::analysis::testing
