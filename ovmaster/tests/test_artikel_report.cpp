// The article list's print options and its report, and the composed products report: the
// options' enable rules by the rights, the group check, the sheets' columns and fill colours,
// expired articles and products left out, the selling price with its group discount, weights,
// and margins only where they were asked for and allowed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovcodes/tests/report_support.h"
#include "ovcodes/tests/screens_support.h"
#include "ovlogic/spreadsheet.h"
#include "ovmaster/articles/artikel_report.h"
#include "ovmaster/articles/product_samenstelling_report.h"
#include "ovmaster/tests/product_world.h"
#include "runtime/core/date.h"
#include "runtime/data/driver.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/office/desktop_open.h"
#include "runtime/office/spreadsheet.h"
#include "runtime/report/devices.h"
#include "runtime/report/preview.h"
#include "tests/report_fixture.h"
#include "tests/xlsx_reader.h"

namespace ovmaster::testing {
namespace {

namespace report = rt::report;
using ovcodes::testing::KeptDevices;
using ovcodes::testing::KeptFiles;
using rt::Decimal;
using rt::office::testing::read_xlsx;
using rt::office::testing::XlsxSheet;
using rt::ui::testing::Screen;

// For literals in these tests only: the text must be a valid number, since the parse result is
// used unchecked.
Decimal dec(const char* text) { return *Decimal::parse(text); }

// A cell's value, "-" where the sheet holds none.
std::string at(const XlsxSheet& s, const std::string& ref) {
  const auto* c = s.cell(ref);
  return c == nullptr ? "-" : c->value;
}
// A missing cell gives -1, a value none of the expected figures has. A cell holding text that is
// no number makes std::stod throw.
double number_at(const XlsxSheet& s, const std::string& ref) {
  const auto* c = s.cell(ref);
  return c == nullptr ? -1 : std::stod(c->value);
}

// Follows a flag in two steps, first to its place in the palette and then to the colour found
// there, so an error in either table shows on its own.
TEST(ArtikelVlagKleur, EachFlagItsPaletteColour) {
  const struct {
    int flag, palette;
    // -1 stands for no colour, which is what flag 0 gets. Flag 9 lies beyond the last one listed
    // and takes the same red as flag 6.
    std::int64_t rgb;
  } cases[] = {{0, 0, -1}, {1, 39, 0xCC99FF}, {2, 33, 0x00CCFF}, {3, 43, 0x99CC00},
               {4, 6, 0xFFFF00}, {5, 46, 0xFF6600}, {6, 3, 0xFF0000}, {9, 3, 0xFF0000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flag);
    EXPECT_EQ(artikel_vlag_kleur(c.flag), c.palette);
    EXPECT_EQ(Ovlogic::classic_palette_colour(c.palette), c.rgb);
  }
}

// A discount on the price itself replaces the group's and is not added to it: 100.00 with 10 and
// 15 gives 90.00, not 75.00 or 76.50. The last case rounds to cents: 33.33 less 12.5 percent is
// 29.16375, so 29.16.
TEST(ProductVerkoopprijs, ThePricesOwnDiscountElseTheGroups) {
  const struct {
    const char *prijs, *korting, *groep, *netto;
  } cases[] = {{"100.00", "0", "15", "85.00"}, {"100.00", "10", "15", "90.00"}, {"100.00", "0", "0", "100.00"},
               {"0", "0", "15", "0.00"}, {"33.33", "0", "12.5", "29.16"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.prijs) + " " + c.korting + " " + c.groep);
    EXPECT_EQ(product_verkoopprijs(dec(c.prijs), dec(c.korting), dec(c.groep)).verkoopprijs, dec(c.netto));
  }
}

// Fixture for both reports. world() fills the tables, sheet() runs a report to a spreadsheet and
// reads the file back, and the expect_ methods hold the checks that run on the local store as well
// as on the data server. The document opener and the report devices are swapped for ones that keep
// what they are given, so nothing opens on the desktop or goes to a printer.
class ArtikelReportTest : public ProductWorldTest {
protected:
  void SetUp() override {
    RelationTest::SetUp();
    if (on_data_server_ && !use_data_server()) GTEST_SKIP();
    GLO::ADMINVALUTA = "EUR";
    GLO::USERMAP = (folder_ / "jan").string();
    GLO::AANGEVERNAAM = "Jansen Handel B.V.";
    // The opener and the devices are shared by the whole process. The previous ones are kept so
    // that TearDown can put them back.
    previous_opener_ = rt::office::set_document_opener(opener_);
    previous_devices_ = report::set_devices(devices_);
  }
  void TearDown() override {
    // In this table 0 means the user has the right and 1 that it is withheld, so setting 0 undoes
    // what the option tests took away.
    for (int right : {200, 255, 404}) GLO::USERBEVOEGDHEID[right] = 0;
    RelationTest::TearDown();
    report::set_devices(previous_devices_);
    rt::office::set_document_opener(previous_opener_);
    GLO::AANGEVERNAAM = "";
  }

  // Groups 1 and 2 of articles, 3 of relations; brand 7; articles A1..A4 (A3 expired) with
  // flags; product P1 of K1 and K2, expired product P9.
  void world() {
    // The 15 on Voer is the group discount behind the selling price of P1. Klanten is of kind "D"
    // and so not an article group, which the options window has to refuse.
    for (auto [nummer, naam, soort, korting] :
         {std::tuple{1, "Voer", "A", "15"}, std::tuple{2, "Zaden", "A", "0"}, std::tuple{3, "Klanten", "D", "0"},
          std::tuple{12, "Kunstmest", "A", "0"}})
      insert(Access::GROEP, [&] {
        GRP.NUMMER = nummer;
        GRP.NAAM = naam;
        GRP.SOORT = soort;
        GRP.AFSPRAAKKORTING = dec(korting);
      });
    insert(Access::MERK, [] {
      MRK.NUMMER = 7;
      MRK.NAAM = "Agrimix";
    });
    struct Article {
      const char *code, *zoek, *name;
      int groep, merk, vlag, vervallen;
      const char *price, *gewicht, *volume;
    };
    // A2 is stored before A1, and the search codes run in another order than the codes (A3, A2,
    // A1, A4), so a list that merely followed storage or the wrong key would show. P1 and P9 are
    // articles too, since a product takes its name and expiry from its article.
    for (Article a : {Article{"A2", "BBB", "Rogge", 2, 0, 4, 0, "1.00", "0", "0"},
                      Article{"A1", "CCC", "Haver", 1, 7, 0, 0, "2.00", "0", "0"},
                      Article{"A3", "AAA", "Gerst", 1, 7, 1, 1, "3.00", "0", "0"},
                      Article{"A4", "DDD", "Spelt", 1, 7, 6, 0, "4.00", "0", "0"},
                      Article{"P1", "P1", "Mengvoer", 1, 0, 0, 0, "0", "0", "0"},
                      Article{"P9", "P9", "Oud mengvoer", 1, 0, 0, 1, "0", "0", "0"},
                      Article{"K1", "K1", "Tarwe", 2, 0, 0, 0, "20.00", "0.5", "0.001"},
                      Article{"K2", "K2", "Mais", 2, 0, 0, 0, "10.00", "0.25", "0"}})
      insert(Access::ARTIKEL, [&] {
        ART.CODE = a.code;
        ART.ZOEKCODE = a.zoek;
        ART.OMSCHRIJVING = a.name;
        ART.GROEP = a.groep;
        ART.MERK = a.merk;
        ART.VLAG = a.vlag;
        ART.VERVALLEN = a.vervallen;
        ART.MAGAZIJNPRIJS = dec(a.price);
        ART.EENHEIDPRIJS = dec("1");
        ART.GEWICHT = dec(a.gewicht);
        ART.VOLUME = dec(a.volume);
      });
    struct Line {
      const char *product, *artikel;
      int regel;
      const char* aantal;
    };
    // One P1 takes two of K1 and two of K2. P9 has a component as well, so only its expiry can
    // keep it out of the report.
    for (Line l : {Line{"P1", "K1", 1, "2"}, Line{"P1", "K2", 2, "2"}, Line{"P9", "K1", 1, "1"}})
      insert(Access::SAMENSTELLING, [&] {
        SAM.PRODUCT = l.product;
        SAM.ARTIKEL = l.artikel;
        SAM.REGEL = l.regel;
        SAM.AANTAL = dec(l.aantal);
      });
    // The price has no discount of its own, so the 15 percent of group 1 applies: 85.00.
    insert(Access::PRIJSVERKOOP, [] {
      PRV.ARTIKEL = "P1";
      PRV.VALUTA = "EUR";
      PRV.PRIJS = dec("100.00");
      PRV.STAFFELS = "G";
    });
  }

  // Runs the report on the driver's thread, waits for it to end and returns the first sheet of the
  // file it handed to the opener. A run that opened no file fails the check and gives an empty
  // sheet, so the caller can go on.
  template <class F>
  XlsxSheet sheet(F report) {
    auto run = driver_->start("Sheet", [report] {
      report();
      return 0;
    });
    run.result();
    // A copy, taken before the list is cleared; the clearing makes the next call count only its
    // own file.
    const auto opened = opener_->opened();
    opener_->clear();
    EXPECT_EQ(opened.size(), 1u);
    if (opened.empty()) return {};
    return read_xlsx(opened[0]).at(0);
  }

  // The columns are kept by number in ascending order, so the last key is the width of the sheet.
  static int columns(const XlsxSheet& s) { return s.columns.empty() ? 0 : s.columns.rbegin()->first; }

  // Invoices and lines as processing leaves them, straight into the store: their own rules
  // (customer, currency, payment terms) are no concern of this report. Every order of the
  // report gives the same dates.
  void expect_last_invoice_dates() {
    // Each article covers one way in which a line can or cannot lead to an invoice. The report
    // runs in every sort order, and its rows are looked up by code, so the order itself plays no
    // part in the outcome.
    world();
    const rt::DateNum early = rt::make_date(2026, 3, 1), late = rt::make_date(2026, 9, 15),
                      credit = rt::make_date(2026, 10, 1), same = rt::make_date(2026, 5, 5),
                      latest = rt::make_date(2026, 12, 1);
    // Invoices 13 and 14 share a day, and 12 is negative as a credit note. Invoice 15 has the
    // latest date of all but only lines of A3 and A25, so its date turning up anywhere means that
    // it leaked to another article.
    const struct {
      int id;
      rt::DateNum datum;
      const char* totaal;
    } invoices[] = {{10, late, "100"}, {11, early, "50"}, {12, credit, "-20"}, {13, same, "10"}, {14, same, "30"},
                    {15, latest, "70"}};
    for (const auto& f : invoices)
      ovcodes::testing::raw_insert(Access::VERKOOPFACTUUR, [&] {
        VKF.ID = f.id;
        VKF.NUMMER = 2026000 + f.id;
        VKF.DATUM = f.datum;
        VKF.TOTAALINCLUSIEF = dec(f.totaal);
      });
    // A line belongs to the document whose field is filled: order, invoice, purchase, repair.
    const struct {
      const char* artikel;
      int order, factuur, inkoop, reparatie;
    } lines[] = {
        {"A1", 1, 11, 0, 0}, {"A1", 2, 10, 0, 0}, {"A1", 3, 0, 0, 0},  // the later of two invoices; an open order
        {"A2", 4, 11, 0, 0}, {"A2", 5, 12, 0, 0},                      // a credit note is an invoice too
        {"A3", 6, 15, 0, 0}, {"A25", 7, 15, 0, 0},                     // expired, and no article: lent to none
        {"A4", 8, 0, 0, 0}, {"A4", 0, 0, 5, 0}, {"A4", 0, 0, 0, 3},    // order, purchase and repair lines only
        {"K1", 9, 99, 0, 0},                                           // its invoice is gone
        {"k2", 10, 10, 0, 0},                                          // the code in other letters
        {"P1", 11, 13, 0, 0}, {"P1", 12, 14, 0, 0},                    // two invoices of one day
    };
    int regel = 0;
    for (const auto& l : lines)
      ovcodes::testing::raw_insert(Access::REGEL, [&] {
        // Numbered apart, so that no two lines of one invoice share a key.
        REG.VERKOOPPAKBONREGEL = ++regel;
        REG.VERKOOPORDER = l.order;
        // A line number is given only together with its document, so a purchase or repair line
        // carries no trace of an order.
        REG.VERKOOPORDERREGEL = dec(l.order != 0 ? "1" : "0");
        REG.ARTIKEL = l.artikel;
        REG.VERKOOPFACTUUR = l.factuur;
        REG.INKOOPID = l.inkoop;
        REG.INKOOPREGEL = dec(l.inkoop != 0 ? "1" : "0");
        REG.REPARATIE = l.reparatie;
        REG.REPARATIEREGEL = dec(l.reparatie != 0 ? "1" : "0");
      });
    const struct {
      const char* code;
      rt::DateNum datum;  // 0: no date
    } expected[] = {{"A1", late}, {"A2", credit}, {"A4", 0}, {"K1", 0}, {"K2", late}, {"P1", same}};
    // A1 takes invoice 10 over 11, and A2 the credit note of October. A4 never was invoiced, and
    // K1 points to invoice 99, which does not exist, so both stay without a date. K2 finds its
    // line although that is spelled "k2".
    for (const char* sort : {"C", "Z", "O", "G"}) {
      SCOPED_TRACE(sort);
      // The arguments, as the checks here use them: sort order, short list, group, brand, last
      // invoice date, and output, with "E" for a sheet and "P" for print. A group or brand of 0
      // means no filter.
      const XlsxSheet s = sheet([sort] { ReportArtikel(sort, 1, 0, 0, 1, "E"); });
      std::map<std::string, int> rows;
      // Row 1 holds the titles. The list ends at the first row without a code in column B.
      for (int r = 2; s.cell("B" + std::to_string(r)); ++r) rows[s.cell("B" + std::to_string(r))->value] = r;
      // A1, A2, A4, K1, K2 and P1; the expired A3 and P9 are missing.
      EXPECT_EQ(rows.size(), 6u);
      for (const auto& e : expected) {
        SCOPED_TRACE(e.code);
        ASSERT_TRUE(rows.contains(e.code));
        const std::string cell = "L" + std::to_string(rows[e.code]);
        if (e.datum == 0) {
          // Without an invoice the cell is absent altogether, not a zero that would show as a
          // date.
          EXPECT_EQ(s.cell(cell), nullptr);
          continue;
        }
        ASSERT_NE(s.cell(cell), nullptr);
        // The date is stored as a serial number with a date format, so the spreadsheet can sort
        // and calculate with it.
        EXPECT_EQ(s.cell(cell)->number_format, "dd-mm-yyyy");
        EXPECT_DOUBLE_EQ(number_at(s, cell), rt::office::date_serial(e.datum));
      }
    }
  }

  // Three runs that differ in list length, filter and order. The column counts tell the variants
  // apart: 11 for the short list, 12 with the last invoice date, 34 for the full list.
  void expect_article_sheets() {
    world();
    // The short list by code: expired A3 left out; the flags filled.
    XlsxSheet s = sheet([] { ReportArtikel("C", 1, 0, 0, 0, "E"); });
    EXPECT_EQ(columns(s), 11);
    EXPECT_EQ(at(s, "B2"), "A1");
    EXPECT_EQ(at(s, "B3"), "A2");
    EXPECT_EQ(at(s, "B4"), "A4");
    EXPECT_EQ(s.cell("A2"), nullptr) << "flag 0: empty and uncoloured";
    EXPECT_EQ(at(s, "A3"), "4");
    ASSERT_NE(s.cell("A4"), nullptr);
    // The fill is the flag's colour with an opaque FF in front: flag 4 gives yellow FFFF00, flag 6
    // red FF0000.
    EXPECT_EQ(s.cell("A3")->fill, "FFFFFF00");
    EXPECT_EQ(s.cell("A4")->fill, "FFFF0000");
    EXPECT_EQ(at(s, "F3"), "Zaden");
    EXPECT_EQ(at(s, "H2"), "Agrimix");

    // Group 1 and brand 7, by search code; with the last invoice date.
    s = sheet([] { ReportArtikel("Z", 1, 1, 7, 1, "E"); });
    EXPECT_EQ(columns(s), 12);
    EXPECT_EQ(at(s, "L1"), "Laatste fact.datum");
    // Search code CCC comes before DDD, so A1 before A4. A3 has the right group and brand but is
    // expired, and P1 is in group 1 without the brand.
    EXPECT_EQ(at(s, "B2"), "A1");
    EXPECT_EQ(at(s, "B3"), "A4");
    EXPECT_EQ(s.cell("B4"), nullptr);

    // The full list: 34 columns; sorted by group, within a group by code.
    s = sheet([] { ReportArtikel("G", 0, 0, 0, 0, "E"); });
    EXPECT_EQ(columns(s), 34);
    std::vector<std::string> codes;
    for (int r = 2; s.cell("B" + std::to_string(r)); ++r) codes.push_back(s.cell("B" + std::to_string(r))->value);
    // Group 1 holds A1, A4 and P1, group 2 holds A2, K1 and K2. Sorted by code alone, A2 would
    // have come second.
    EXPECT_EQ(codes, (std::vector<std::string>{"A1", "A4", "P1", "A2", "K1", "K2"}));
  }

  // Read in SetUp, so it has to be set before that; the derived fixture does so in its
  // constructor, which runs earlier.
  bool on_data_server_ = false;
  std::shared_ptr<KeptFiles> opener_ = std::make_shared<KeptFiles>();
  std::shared_ptr<KeptDevices> devices_ = std::make_shared<KeptDevices>();

private:
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
  std::shared_ptr<report::Devices> previous_devices_;
};

TEST_F(ArtikelReportTest, SheetsOfElevenTwelveAndThirtyFourColumns) { expect_article_sheets(); }

// Runs the same checks with the tables on the data server. Each test is skipped where that server
// cannot be used.
class ArtikelReportOnDataServer : public ArtikelReportTest {
protected:
  ArtikelReportOnDataServer() { on_data_server_ = true; }
};

TEST_F(ArtikelReportOnDataServer, SheetsOfElevenTwelveAndThirtyFourColumns) { expect_article_sheets(); }

TEST_F(ArtikelReportTest, TheLastInvoiceDateIsTheLatestInvoiceOfTheArticle) { expect_last_invoice_dates(); }
TEST_F(ArtikelReportOnDataServer, TheLastInvoiceDateIsTheLatestInvoiceOfTheArticle) { expect_last_invoice_dates(); }

// The lines are read a page at a time: 1,100 lines of one article, of which only the 501st is
// on the later invoice, and after them the one line of the next article.
TEST_F(ArtikelReportTest, TheLastInvoiceDateOverPagesOfLines) {
  world();
  const rt::DateNum early = rt::make_date(2026, 3, 1), late = rt::make_date(2026, 9, 15);
  rt::FileManager& invoices = *Access::VERKOOPFACTUUR;
  rt::FileManager& lines = *Access::REGEL;
  ASSERT_EQ(invoices.open(), rt::Severity::Benign);
  ASSERT_EQ(lines.open(), rt::Severity::Benign);
  {
    // All inserts share one transaction, so the rows arrive together at the commit instead of one
    // by one.
    rt::Transaction t({&invoices, &lines}, std::chrono::seconds(30));
    for (auto [id, datum] : {std::pair{10, late}, std::pair{11, early}}) {
      VKF.clear();
      VKF.ID = id;
      VKF.NUMMER = id;
      VKF.DATUM = datum;
      rt::data::RowId row = 0;
      ASSERT_EQ(invoices.table_store()->insert(VKF, row), rt::data::Status::Ok);
    }
    // The bound is included: 0 to 1099 are the 1,100 lines of A1, and 1100 is the single line of
    // A2.
    for (int i = 0; i <= 1100; ++i) {
      REG.clear();
      REG.VERKOOPORDER = i + 1;
      REG.VERKOOPORDERREGEL = 1;
      REG.VERKOOPPAKBON = i / 900 + 1;
      REG.VERKOOPPAKBONREGEL = i % 900 + 1;
      REG.ARTIKEL = i < 1100 ? "A1" : "A2";
      // Invoice 10 is the later one. For A1 only i = 500 refers to it, far from both ends, so a
      // search that stops after its first or looks only at its last lines would find the earlier
      // date.
      REG.VERKOOPFACTUUR = i == 500 || i == 1100 ? 10 : 11;
      rt::data::RowId row = 0;
      ASSERT_EQ(lines.table_store()->insert(REG, row), rt::data::Status::Ok);
    }
    ASSERT_EQ(t.commit(), rt::data::Status::Ok);
  }
  lines.close();
  invoices.close();
  for (const char* sort : {"C", "O"}) {
    SCOPED_TRACE(sort);
    const XlsxSheet s = sheet([sort] { ReportArtikel(sort, 1, 0, 0, 1, "E"); });
    for (int r = 2; s.cell("B" + std::to_string(r)); ++r) {
      const std::string code = s.cell("B" + std::to_string(r))->value;
      if (code != "A1" && code != "A2") continue;
      SCOPED_TRACE(code);
      // Both articles must show the later date: A1 through its one line in the middle, A2 through
      // a line that comes after all of A1's.
      EXPECT_DOUBLE_EQ(number_at(s, "L" + std::to_string(r)), rt::office::date_serial(late));
    }
  }
}

// The products' articles and prices are read a page at a time beside the products: 150
// products, of which every seventh has no article, the eleventh from the fifth is expired and
// every third has a price (and one in another currency, which counts for nothing).
TEST_F(ArtikelReportTest, ComposedProductsOverPagesOfArticlesAndPrices) {
  rt::FileManager& articles = *Access::ARTIKEL;
  rt::FileManager& lines = *Access::SAMENSTELLING;
  rt::FileManager& prices = *Access::PRIJSVERKOOP;
  // Three digits with leading zeros make the codes sort like the numbers, from P000 to P149.
  const auto code = [](int i) {
    char text[8];
    std::snprintf(text, sizeof text, "P%03d", i);
    return std::string(text);
  };
  for (rt::FileManager* f : {&articles, &lines, &prices}) ASSERT_EQ(f->open(), rt::Severity::Benign);
  {
    rt::Transaction t({&articles, &lines, &prices}, std::chrono::seconds(30));
    rt::data::RowId row = 0;
    ART.clear();
    ART.CODE = "K1";
    ART.OMSCHRIJVING = "Tarwe";
    ASSERT_EQ(articles.table_store()->insert(ART, row), rt::data::Status::Ok);
    for (int i = 0; i < 150; ++i) {
      // Numbers 3, 10, 17 and so on get composition lines but no article, which leaves gaps in the
      // articles read alongside the products.
      if (i % 7 != 3) {
        ART.clear();
        ART.CODE = code(i);
        ART.OMSCHRIJVING = "Product " + std::to_string(i);
        ART.VERVALLEN = i % 11 == 5 ? 1 : 0;
        ASSERT_EQ(articles.table_store()->insert(ART, row), rt::data::Status::Ok);
      }
      SAM.clear();
      SAM.PRODUCT = code(i);
      SAM.ARTIKEL = "K1";
      SAM.REGEL = 1;
      SAM.AANTAL = 1;
      ASSERT_EQ(lines.table_store()->insert(SAM, row), rt::data::Status::Ok);
      if (i % 3 == 0)
        for (const char* valuta : {"EUR", "USD"}) {
          PRV.clear();
          PRV.ARTIKEL = code(i);
          PRV.VALUTA = valuta;
          // Each price in euros is the product's number plus one, so a price that slipped to a
          // neighbouring product shows at once. 999 appears only in dollars and must not turn up
          // in the sheet.
          PRV.PRIJS = std::string(valuta) == "EUR" ? i + 1 : 999;
          PRV.STAFFELS = "G";
          ASSERT_EQ(prices.table_store()->insert(PRV, row), rt::data::Status::Ok);
        }
    }
    ASSERT_EQ(t.commit(), rt::data::Status::Ok);
  }
  for (rt::FileManager* f : {&prices, &lines, &articles}) f->close();

  const XlsxSheet s = sheet([] { ReportProductSamenstelling(1, 0, "E"); });
  // Each product: its row, its component's and its total, where the selling price stands.
  std::map<std::string, std::vector<int>> rows;
  // Component rows have a code in column B and are passed over. What remains for each product is
  // its heading row and its total row, in that order.
  for (int r = 2; s.cell("A" + std::to_string(r)); ++r)
    if (s.cell("B" + std::to_string(r)) == nullptr) rows[s.cell("A" + std::to_string(r))->value].push_back(r);
  for (int i = 0; i < 150; ++i) {
    SCOPED_TRACE(code(i));
    // Being expired is a property of the article, so a product without one cannot be expired.
    // Number 38 meets both conditions (38 % 7 = 3 and 38 % 11 = 5) and must therefore be in the
    // sheet.
    const bool article = i % 7 != 3;
    if (article && i % 11 == 5) {
      EXPECT_FALSE(rows.contains(code(i))) << "expired";
      continue;
    }
    ASSERT_EQ(rows[code(i)].size(), 2u);
    const std::string head = std::to_string(rows[code(i)][0]), total = std::to_string(rows[code(i)][1]);
    // A product without an article is still listed, with no description.
    EXPECT_EQ(at(s, "C" + head), article ? "Product " + std::to_string(i) : "-");
    // These articles have no group, so no discount comes off and the price shows as stored.
    if (i % 3 == 0) EXPECT_DOUBLE_EQ(number_at(s, "H" + total), i + 1);
    else EXPECT_EQ(s.cell("H" + total), nullptr);
  }
}

// Limited to group 1: Haver is printed, Gerst is missing because it is expired, and Rogge because
// it belongs to group 2.
TEST_F(ArtikelReportTest, PrintedShortListLeavesTheExpiredOut) {
  world();
  const std::vector<std::string> page =
      printed("ReportArtikel", "Artikelen", [] { ReportArtikel("C", 1, 1, 0, 0, "P"); });
  EXPECT_NE(std::find(page.begin(), page.end(), "Groep: 1 Voer"), page.end());
  EXPECT_NE(std::find(page.begin(), page.end(), "Haver"), page.end());
  EXPECT_EQ(std::find(page.begin(), page.end(), "Gerst"), page.end());
  EXPECT_EQ(std::find(page.begin(), page.end(), "Rogge"), page.end());
}

// The full list prints the price-list and stock flags as check boxes before their labels.
// The full list's weights, volumes and price units print with the decimal comma of its columns.
TEST_F(ArtikelReportTest, PrintedFullListShowsItsNumbersWithADecimalComma) {
  world();
  const std::vector<std::string> page =
      printed("ReportArtikel", "Artikelen", [] { ReportArtikel("C", 0, 0, 0, 0, "P"); });
  // Counts the texts that were tested, since the loop would also pass on a page without any
  // weights or prices.
  int numbers = 0;
  for (const std::string& t : page)
    if (t.starts_with("Gewicht: ") || t.starts_with("Volume: ") || t.ends_with(" zak")) {
      ++numbers;
      EXPECT_EQ(t.find('.'), std::string::npos) << t;
    }
  EXPECT_GT(numbers, 0);
  // A weight prints with six decimals and a volume with four, also when they are zero.
  EXPECT_NE(std::find(page.begin(), page.end(), "Gewicht: 0,000000 kg"), page.end());
  EXPECT_NE(std::find(page.begin(), page.end(), "Volume: 0,0000 m3"), page.end());
}

TEST_F(ArtikelReportTest, PrintedFullListTicksThePriceListAndStockBoxes) {
  world();
  for (auto [code, prijslijst, voorraad] : {std::tuple{"A1", 1, 0}, std::tuple{"A2", 0, 1}}) {
    const rt::OpenGuard open(*Access::ARTIKEL);
    ART.CODE = code;
    // The stored record is fetched first, so that the update changes the two flags and leaves the
    // other fields as they were.
    ASSERT_EQ(Access::ARTIKEL->try_fetch(ART.CodeKey), rt::data::Status::Ok);
    ART.PRIJSLIJST = prijslijst;
    ART.VOORRAAD = voorraad;
    ASSERT_EQ(Access::ARTIKEL->try_update(), rt::data::Status::Ok);
  }
  const std::vector<std::string> page =
      printed("ReportArtikel", "Artikelen", [] { ReportArtikel("C", 0, 0, 0, 0, "P"); }, true);
  // The mark before each label, article by article in code order: A1, A2, A4 ...
  std::vector<std::string> prijslijst, voorraad;
  // A box and its label are separate texts on the page, the box directly before the label. The
  // count starts at 1 so that there is a text before each one examined.
  for (std::size_t i = 1; i < page.size(); ++i) {
    if (page[i] == "Prijslijst") prijslijst.push_back(page[i - 1]);
    if (page[i] == "Voorraadadministratie") voorraad.push_back(page[i - 1]);
    EXPECT_EQ(page[i].find("[x]"), std::string::npos) << page[i];
  }
  ASSERT_GE(prijslijst.size(), 3u);
  ASSERT_GE(voorraad.size(), 3u);
  // The ballot box with a check for A1's price list, and the empty one for its stock. A2 has them
  // the other way round, so two swapped columns would show.
  EXPECT_EQ(prijslijst[0], "\u2611");
  EXPECT_EQ(voorraad[0], "\u2610");
  EXPECT_EQ(prijslijst[1], "\u2610");
  EXPECT_EQ(voorraad[1], "\u2611");
  // A4 is the third article and was not touched above, so its price list box stays empty.
  EXPECT_EQ(prijslijst[2], "\u2610");
}

// The last invoice date can be asked for only when three things hold together: the user has right
// 200, the list is the short one, and the output is Excel. Each of the other cases lacks one of
// them.
TEST_F(ArtikelReportTest, OptionsFollowTheGroupTheOutputAndRight200) {
  world();
  const struct {
    bool right200;
    bool verkort;
    const char* uitvoer;
    bool laatste;  // enabled
  } cases[] = {
      {true, true, "Printer", false}, {true, true, "Excel", true}, {true, false, "Excel", false},
      {false, true, "Excel", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.uitvoer) + (c.verkort ? " kort" : " volledig") + (c.right200 ? "" : " zonder 200"));
    GLO::USERBEVOEGDHEID[200] = c.right200 ? 0 : 1;
    auto run = driver_->start("PresetArtikel", [] {
      PresetArtikel(12);
      return int{GLOBALRESPONSE};
    });
    Screen s = run.screen();
    // Called with a group, the window opens with the group filter on and that group filled in, its
    // name shown beside it.
    EXPECT_EQ(s.value("?LOC:FILTERGROEP"), "1");
    EXPECT_EQ(strip(s.value("?LOC:GROEP")), "12");
    EXPECT_EQ(strip(s.text("?GRP:NAAM")), "Kunstmest");
    // Before an output is chosen the option is closed in every case, also for a user who has the
    // right.
    EXPECT_FALSE(s.enabled("?LOC:LAATSTEDATUM"));
    // The window starts with the short list ticked, so only the full list needs a click.
    if (!c.verkort) s.check("?LOC:VERKORT", false);
    s.choose("?Uitvoer", c.uitvoer);
    EXPECT_EQ(s.enabled("?LOC:LAATSTEDATUM"), c.laatste);
    EXPECT_FALSE(s.enabled("?LOC:MERK"));
    s.press("?Annuleren");
    run.result();
  }
  // A relation group is refused and cleared.
  auto run = driver_->start("PresetArtikel", [] {
    PresetArtikel(0);
    return int{GLOBALRESPONSE};
  });
  Screen s = run.screen();
  // Called with group 0 the filter is off, and the group field opens only once the filter is
  // ticked.
  EXPECT_FALSE(s.enabled("?LOC:GROEP"));
  s.check("?LOC:FILTERGROEP", true);
  ASSERT_TRUE(s.enabled("?LOC:GROEP"));
  s.type("?LOC:GROEP", "3");
  // Group 3 exists but is of kind "D". The message comes up on leaving the field, before anything
  // is printed.
  Screen message = run.screen();
  EXPECT_EQ(message.message().text, "U heeft een ongeldige groep opgegeven.");
  message.answer(rt::MessageAnswer::Ok);
  s = run.screen();
  EXPECT_EQ(strip(s.value("?LOC:GROEP")), "");
  s.type("?LOC:GROEP", "2");
  EXPECT_EQ(strip(s.text("?GRP:NAAM")), "Zaden");
  s.press("?Annuleren");
  run.result();
}

// Checks the figures on paper first and then the same ones in a sheet, for each combination of the
// price and margin options.
TEST_F(ArtikelReportTest, ComposedProductsWithCostSellingPriceAndMargin) {
  world();
  // P1: 2 x 20.00 + 2 x 10.00 = 60.00 cost; 100.00 less the group's 15 = 85.00; margin 25.00,
  // 29.41%; weights 2 x 0.5 and 2 x 0.25. P9 is expired.
  std::vector<std::string> page = printed("ReportProductSamenstelling", "Productsamenstelling",
                                          [] { ReportProductSamenstelling(1, 1, "P"); });
  auto head = std::find(page.begin(), page.end(), "Artikel");
  ASSERT_NE(head, page.end());
  // The comparison runs from the first column title and leaves out the last two texts of the page.
  // K2 has no volume and its row therefore has one text fewer. The margin is 85.00 - 60.00 =
  // 25.00, and 25 / 85 gives 29.41 percent of the selling price.
  EXPECT_EQ(std::vector<std::string>(head, page.end() - 2),
            (std::vector<std::string>{"Artikel", "Omschrijving", "Aantal", "v.v.p.", "Gewicht KG", "Volume M3",  //
                                      "P1", "Mengvoer",                                                       //
                                      "K1", "Tarwe", "2", "40,00", "1,000000", "0,002",                       //
                                      "K2", "Mais", "2", "20,00", "0,500000",                                 //
                                      "Kostprijs", "60,00", "1,500000", "0,002",                              //
                                      "Verkoopprijs", "100,00", "15,00%", "85,00",                            //
                                      "Marge", "29,41%", "25,00"}));

  // The margin is asked for without the prices. It then has to stay away as well, since it would
  // give away the cost.
  page = printed("ReportProductSamenstelling", "Productsamenstelling", [] { ReportProductSamenstelling(0, 1, "P"); });
  for (const char* absent : {"v.v.p.", "40,00", "Kostprijs", "Marge", "85,00", "Oud mengvoer"})
    EXPECT_EQ(std::find(page.begin(), page.end(), absent), page.end()) << absent;

  // Sheets: 6 columns without prices, 8 with prices alone, 10 with the margin.
  const struct {
    std::uint8_t prijs, marge;
    // The last case asks for the margin alone and gets the same six columns as asking for nothing.
    int columns;
  } sheets[] = {{0, 0, 6}, {1, 0, 8}, {1, 1, 10}, {0, 1, 6}};
  for (const auto& c : sheets) {
    SCOPED_TRACE(c.columns);
    const XlsxSheet s = sheet([c] { ReportProductSamenstelling(c.prijs, c.marge, "E"); });
    EXPECT_EQ(columns(s), c.columns);
    // Product, its two components and its total; nothing of P9.
    EXPECT_EQ(at(s, "C2"), "Mengvoer");
    EXPECT_EQ(at(s, "B3"), "K1");
    // Row 2 is the product, rows 3 and 4 are its components and row 5 its total, which repeats the
    // name.
    EXPECT_EQ(at(s, "C5"), "Mengvoer");
    EXPECT_EQ(s.cell("A6"), nullptr);
    // 2 x 0.5 for K1 and 2 x 0.25 for K2 make 1.5.
    EXPECT_DOUBLE_EQ(number_at(s, "E5"), 1.5);
    if (c.prijs) {
      EXPECT_EQ(s.columns.at(7).number_format, "0.00") << "Kostprijs in two decimals";
      EXPECT_DOUBLE_EQ(number_at(s, "H5"), 85.0);
    }
    if (c.prijs && c.marge) {
      EXPECT_DOUBLE_EQ(number_at(s, "J5"), 29.41);
    }
  }
}

// A sheet that would pass the spreadsheet's last row ends the run with the message and no file.
TEST_F(ArtikelReportTest, AComposedProductsSheetPastItsLastRowEndsWithTheMessageAndNoFile) {
  world();
  // The titles, the product and its first component; the second is one row too many.
  const int previous_limit = ovlogic::set_sheet_row_limit(3);
  auto run = driver_->start("Sheet", [] {
    ReportProductSamenstelling(1, 1, "E");
    return int{GLOBALRESPONSE};
  });
  Screen box = driver_->wait_for("Werkblad");
  // The limit holds for the whole process. It is put back as soon as the box is up and before the
  // checks, so a failing one cannot leave later tests with three rows.
  ovlogic::set_sheet_row_limit(previous_limit);
  ASSERT_EQ(box.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(box.message().text, "Het werkblad kan niet meer dan 3 rijen bevatten; er is geen bestand gemaakt.");
  box.answer(rt::MessageAnswer::Ok);
  // The run cannot finish until the box is answered; its answer is 2, not the 1 of a completed
  // run.
  EXPECT_EQ(run.result(), 2) << "the run stops at the first row too many";
  EXPECT_TRUE(opener_->opened().empty());
}

// Right 404 opens the price option. The margin needs right 404, right 255 and a ticked price
// option; the first three cases take away the tick, nothing and right 255 in turn.
TEST_F(ArtikelReportTest, ComposedProductsOptionsFollowRights404And255) {
  const struct {
    bool r404, r255, prijs_aan;
    bool prijs, marge;  // enabled
  } cases[] = {
      {true, true, false, true, false},  {true, true, true, true, true},   {true, false, true, true, false},
      {false, true, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.r404) + std::to_string(c.r255) + std::to_string(c.prijs_aan));
    // The table is written the other way round: 0 grants the right and 1 withholds it.
    GLO::USERBEVOEGDHEID[404] = c.r404 ? 0 : 1;
    GLO::USERBEVOEGDHEID[255] = c.r255 ? 0 : 1;
    auto run = driver_->start("PresetProductSamenstelling", [] {
      PresetProductSamenstelling();
      return int{GLOBALRESPONSE};
    });
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Afdrukken samengestelde producten");
    // Ticked only in the cases that ask for it, so the first case shows the margin still closed
    // for a user with both rights.
    if (c.prijs_aan) s.check("?LOC:PRIJSINFORMATIE", true);
    EXPECT_EQ(s.enabled("?LOC:PRIJSINFORMATIE"), c.prijs);
    EXPECT_EQ(s.enabled("?LOC:MARGE"), c.marge);
    s.press("?Annuleren");
    run.result();
  }
}

// Both options windows and the composed products preview as the Qt front end draws them,
// offscreen (ovmaster_artikel_*.png beside the test program).
class ArtikelReportScreens : public ovcodes::testing::ScreensOn<ArtikelReportTest> {};

// Follows one path through three windows: the article options, from there the options for composed
// products, and from there the print preview. Each is photographed after the front end has
// settled, and then they are closed in reverse order.
TEST_F(ArtikelReportScreens, OptionsWindowsAndTheComposedProductsPreview) {
  world();
  auto run = driver_->start("PresetArtikel", [] {
    PresetArtikel(1);
    return int{GLOBALRESPONSE};
  });
  Screen s = run.screen();
  s.choose("?Uitvoer", "Excel");
  ASSERT_TRUE(app_->settle());
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovmaster_artikel_preset.png"));
  s.press("?BUTTON:PRODUCTEN");
  // The window is awaited by its caption, since the article options stay open beneath it.
  Screen producten = driver_->wait_for("Afdrukken samengestelde producten");
  producten.check("?LOC:PRIJSINFORMATIE", true);
  producten.check("?LOC:MARGE", true);
  ASSERT_TRUE(app_->settle());
  EXPECT_TRUE(app_->save_screenshot(producten.ref().id(), "ovmaster_artikel_producten_preset.png"));
  producten.press("?OK");
  Screen preview = driver_->wait_for("Afdrukvoorbeeld Productsamenstelling");
  ASSERT_TRUE(app_->settle());
  EXPECT_TRUE(app_->save_screenshot(preview.ref().id(), "ovmaster_artikel_producten_preview.png"));
  preview.press("?Sluiten");
  // With the preview closed the article options are the current window again, and cancelling them
  // ends the run.
  s = run.screen();
  s.press("?Annuleren");
  run.result();
}

}  // namespace
}  // namespace ovmaster::testing
