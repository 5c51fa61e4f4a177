// The relation form's three lists: the options windows and their rules, the sheets read back
// (codes as text, the agreements' step and margin blocks, the purchase discount that falls
// back to the supplier's group agreement and standard discount), the printed pages, the form's
// buttons that open them, and the form's buffers left as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovcodes/tests/report_support.h"
#include "ovlogic/report_texts.h"
#include "ovmaster/ovmaster.h"
#include "ovmaster/relations/relatie_lijsten.h"
#include "ovmaster/relations/relatie_rapporten.h"
#include "ovmaster/tests/relatie_form_fixture.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/office/desktop_open.h"
#include "runtime/report/devices.h"
#include "runtime/report/preview.h"
#include "tests/report_fixture.h"
#include "tests/xlsx_reader.h"

namespace ovmaster::testing {
namespace {

namespace fs = std::filesystem;
namespace report = rt::report;
using ovcodes::testing::KeptDevices;
using ovcodes::testing::KeptFiles;
using ovcodes::testing::sheet_cells;
using rt::Decimal;
using rt::office::testing::read_xlsx;
using rt::office::testing::XlsxSheet;
using rt::ui::testing::Screen;
using Rows = std::vector<std::vector<std::string>>;

// The parse result is dereferenced without a check, so the text must be a valid number with a
// decimal point, as in "12.50".
Decimal dec(const char* text) { return *Decimal::parse(text); }

// A sheet's cells, numbers as the spreadsheet shows them (9.05, not the file's
// 9.050000000000001), and the column `date` (from 0) of the data rows from `first` left out:
// the rows' date of change is the day they were stored.
Rows cells(const XlsxSheet& sheet, int rows, int columns, int first, int date) {
  Rows out = sheet_cells(sheet, rows, columns);
  // The cell's name is built from a single letter, c = 2 and r = 0 giving "C1", so the loop stops
  // at column Z. The widest sheet read here has 21 columns.
  for (std::size_t r = 0; r < out.size(); ++r)
    for (std::size_t c = 0; c < out[r].size() && c < 26; ++c) {
      const auto* cell = sheet.cell(std::string(1, static_cast<char>('A' + c)) + std::to_string(r + 1));
      // Text cells and absent cells keep what sheet_cells made of them, so a code such as 0012 is
      // not turned into a number here.
      if (cell == nullptr || cell->type != "n") continue;
      char buffer[32];
      // Ten significant digits hide the binary rounding, and %g drops trailing zeros as well:
      // 12.50 is compared as "12.5", 100.00 as "100".
      std::snprintf(buffer, sizeof buffer, "%.10g", std::strtod(cell->value.c_str(), nullptr));
      out[r][c] = buffer;
    }
  // Rows before `first` are titles and keep their text. A "-" is kept too, so a data row that
  // lacks its date still fails the comparison, and a closing row of dashes stays as it is.
  for (std::size_t i = static_cast<std::size_t>(first); i < out.size(); ++i)
    if (!out[i].empty() && out[i][static_cast<std::size_t>(date)] != "-") out[i][static_cast<std::size_t>(date)] = "today";
  return out;
}

// Runs the reports with the document opener and the print devices replaced by ones that keep what
// they are given, so a test can read back the sheet or the printed page. world() stores the data,
// start() runs a report on its own thread, and take_sheet() or printed() collects the result.
class RelatieRapportenTest : public RelatieFormTest {
protected:
  void SetUp() override {
    RelatieFormTest::SetUp();
    // on_data_server_ must be decided before SetUp runs; the derived fixture does so in its
    // constructor. Where use_data_server() answers false the test is skipped, not failed.
    if (on_data_server_ && !use_data_server()) GTEST_SKIP();
    GLO::ADMIN = 1;
    GLO::ADMINVALUTA = "EUR";
    GLO::USERMAP = (folder_ / "jan").string();
    GLO::USERNAME = "Jan Jansen";
    GLO::AANGEVERNAAM = "Jansen Handel B.V.";
    // Both setters hand back what was installed before, which TearDown needs to restore it for the
    // tests that follow.
    previous_opener_ = rt::office::set_document_opener(opener_);
    previous_devices_ = report::set_devices(devices_);
  }
  void TearDown() override {
    // An empty finder takes away the one the button test installs; it is a global setting and
    // would otherwise stay for the next test.
    set_lijst_procedure_finder({});
    RelatieFormTest::TearDown();
    report::set_devices(previous_devices_);
    rt::office::set_document_opener(previous_opener_);
    // The options-window test ends its last round with this entry at 1, so it has to be cleared
    // here.
    GLO::USERBEVOEGDHEID[255] = 0;
    GLO::ADMIN = 0;
    GLO::ADMINVALUTA = "";
    GLO::USERMAP = "";
    GLO::USERNAME = "";
    GLO::AANGEVERNAAM = "";
  }

  // A customer with agreements of every kind, a supplier with purchase prices, and what they
  // name: two article groups, articles (one code with a leading zero), currencies with a rate,
  // with a rate of 0, and one that is not there (JPY).
  void world() {
    seed_codes();
    // Two groups are needed for the purchase discounts: the supplier has an agreement for group 5
    // and none for group 6.
    for (auto [number, name] : {std::pair{5, "Kunstmest"}, std::pair{6, "Zaaizaad"}})
      insert(Access::GROEP, [&] {
        GRP.NUMMER = number;
        GRP.NAAM = name;
        GRP.SOORT = "A";
      });
    // The rates decide the margins: 1 leaves the stock price as it is, 0.5 doubles it (7.50
    // becomes 15.00), and 0 cannot be divided by, so that row shows no margin.
    for (auto [code, sign, rate] : {std::tuple{"EUR", "E", "1"}, std::tuple{"USD", "$", "0.5"}, std::tuple{"GBP", "L", "0"}})
      insert(Access::VALUTA, [&] {
        VAL.CODE = code;
        VAL.NAAM = code;
        VAL.MUNT = sign;
        VAL.KOERS = dec(rate);
      });
    struct Article {
      const char *code, *name;
      int group;
      const char* price;
    };
    // The prices are the cost side of the margins: 12.50 for article 0012 against 10.00 here
    // leaves 2.50.
    for (Article a : {Article{"0012", "Kalkammonsalpeter", 5, "10.00"}, Article{"A2", "Patentkali", 5, "7.50"},
                      Article{"B7", "Grasmengsel", 6, "4.00"}})
      insert(Access::ARTIKEL, [&] {
        ART.CODE = a.code;
        ART.OMSCHRIJVING = a.name;
        ART.GROEP = a.group;
        ART.MAGAZIJNPRIJS = dec(a.price);
      });
    // The default step 2 comes back on the printed agreements as "Standaard staffel: 2".
    add_relation(400, "D", "Boerderij de Hoeve", [] { REL.STAFFEL = 2; });
    // The standard discount of 5 is the last resort for a purchase price with neither a discount
    // of its own nor a group agreement.
    add_relation(500, "C", "Meststoffen B.V.", [] { REL.KORTING = dec("5"); });
    // This customer has one agreement of its own, which must stay out of the lists of relation
    // 400.
    add_relation(600, "D", "Andere klant");

    struct Agreement {
      std::int32_t relation;
      const char *valuta, *artikel;
      int groep;
      const char *prijs, *korting, *staffels;
    };
    // The rows are stored in another order than the sheet shows them, so the expected order proves
    // that the report follows the key and not the order of entry.
    for (Agreement a : {
             Agreement{400, "EUR", "0012", 0, "12.50", "0", "P"},
             Agreement{400, "USD", "A2", 0, "20.00", "0", "G"},
             Agreement{400, "", "", 5, "0", "7.5", "K"},
             Agreement{400, "GBP", "A2", 0, "9.00", "0", "G"},
             Agreement{400, "JPY", "0012", 0, "100.00", "0", "G"},
             Agreement{600, "EUR", "A2", 0, "1.00", "0", "G"},
             // The supplier's agreement for group 5: its purchase prices without a discount of
             // their own get its discount.
             Agreement{500, "", "", 5, "0", "10", "G"},
         })
      insert(Access::PRIJSAFSPRAAK, [&] {
        PRA.RELATIE = a.relation;
        PRA.VALUTA = a.valuta;
        PRA.ARTIKEL = a.artikel;
        PRA.GROEP = a.groep;
        PRA.PRIJS = dec(a.prijs);
        PRA.KORTING = dec(a.korting);
        PRA.STAFFELS = a.staffels;
        // Every agreement gets the same second step, 10 pieces at 12.00 or 10 %, whatever its
        // letter in STAFFELS. What the sheet shows of it then depends on the letter alone: K the
        // discount, P the price, G neither.
        PRA.STAFFEL2 = 10;
        PRA.PRIJS2 = dec("12.00");
        PRA.KORTING2 = dec("10");
      });

    struct Purchase {
      const char *artikel, *prijs, *korting, *staffels;
    };
    // One price for each way to a discount: 0012 has none and falls back to the agreement for
    // group 5, A2 has its own 3, and B7 has none and no group agreement either.
    for (Purchase p : {Purchase{"0012", "10.05", "0", "K"}, Purchase{"A2", "8.00", "3", "P"},
                       Purchase{"B7", "3.33", "0", "G"}})
      insert(Access::PRIJSINKOOP, [&] {
        PRI.RELATIE = 500;
        PRI.ARTIKEL = p.artikel;
        PRI.VALUTA = "EUR";
        PRI.PRIJS = dec(p.prijs);
        PRI.KORTING = dec(p.korting);
        PRI.STAFFELS = p.staffels;
        // The prefix keeps the order code apart from the article code, so the tests can tell the
        // two columns from each other.
        PRI.BESTELCODE = std::string("L-") + p.artikel;
        PRI.BESTELAANTAL = 12;
        // As with the agreements, both a price and a discount are stored with the step and the
        // letter picks one: 4 for K, 9.50 for P, nothing for G.
        PRI.STAFFEL2 = 50;
        PRI.PRIJS2 = dec("9.50");
        PRI.KORTING2 = dec("4");
      });

    // The first pair consists of digits with leading zeros on both sides, which a sheet would
    // spoil if it stored them as numbers.
    for (auto [artikel, klant] : {std::pair{"0012", "00777"}, std::pair{"A2", "KLANT-2"}})
      insert(Access::RELATIEARTIKEL, [&] {
        RLA.RELATIE = 400;
        RLA.ARTIKEL = artikel;
        RLA.ARTIKELRELATIE = klant;
      });
  }

  // A report on a thread of its own, with nothing in its buffers (as a caller by name has).
  template <class Report>
  rt::ui::testing::Run<int> start(const char* name, Report report) {
    // The report is captured by value, because the lambda runs on another thread and may outlive
    // this call. GLOBALRESPONSE is read there too, straight after the report, and becomes the
    // run's result.
    return driver_->start(name, [report] {
      report();
      return int{GLOBALRESPONSE};
    });
  }

  XlsxSheet take_sheet() {
    // The list is copied and then cleared, so a test that runs several reports in turn finds
    // exactly one file each time.
    const std::vector<fs::path> opened = opener_->opened();
    opener_->clear();
    EXPECT_EQ(opened.size(), 1u);
    // EXPECT_EQ does not stop the function; this return keeps opened[0] from being read when there
    // is no file, and the caller goes on with an empty sheet.
    if (opened.size() != 1) return {};
    auto sheets = read_xlsx(opened[0]);
    return sheets.empty() ? XlsxSheet{} : sheets[0];
  }

  // The printed page's texts, without the blanks the pictures pad with, from the first column
  // title on; the preview closed.
  std::vector<std::string> printed(rt::ui::testing::Run<int>& run, std::string_view title,
                                   report::Page* kept = nullptr) {
    // The preview's caption is the fixed word followed by the report's title, so waiting for it
    // also checks that title.
    Screen preview = driver_->wait_for("Afdrukvoorbeeld " + std::string(title));
    // The pages are fetched while the preview is still open. Only the first page is read.
    const auto pages = report::preview_pages(preview.ref().id());
    std::vector<std::string> texts;
    if (pages && pages->count() > 0) {
      // The heading is included in what is returned, and callers look up the column title they
      // start from. Blank texts are dropped, so an empty column leaves no gap and the next
      // column's text moves up.
      for (const std::string& t : report::fixture::reading_order(*pages->page(0)))
        if (!strip(t).empty()) texts.push_back(strip(t));
      // The page is copied, so a caller can still measure its boxes after the preview has closed.
      if (kept) *kept = *pages->page(0);
    }
    // The preview must be closed before the result is asked for: the report ends, with 1, when its
    // preview does.
    preview.press("?Sluiten");
    EXPECT_EQ(run.result(), 1);
    return texts;
  }

  // A member of the fixture, so that the plain test and the data server test can run the same
  // checks against their own store.
  void expect_agreement_sheets();

  // Read by SetUp, so a derived fixture has to set it in its constructor; later is too late.
  bool on_data_server_ = false;
  // Googletest builds a new fixture for each test, so the kept files and pages start empty every
  // time.
  std::shared_ptr<KeptFiles> opener_ = std::make_shared<KeptFiles>();
  std::shared_ptr<KeptDevices> devices_ = std::make_shared<KeptDevices>();

private:
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
  std::shared_ptr<report::Devices> previous_devices_;
};

TEST_F(RelatieRapportenTest, EachOptionsWindowOpensOnThePrinterWithItsSheetOptionsOffAndUnticked) {
  world();
  struct Case {
    // The three options windows take just the relation's number, so one table of function pointers
    // covers them.
    void (*preset)(std::int32_t);
    const char* caption;
    std::vector<std::string> checks;  // the first is the steps', the second the margins'
  };
  for (const Case& c : {Case{PresetRelatieArtikel, "Afdrukken artikelcodes klant", {}},
                        Case{PresetRelatieAfspraken, "Afdrukken prijsafspraken", {"?LOC:Uitgebreid", "?LOC:Marge"}},
                        Case{PresetRelatieInkoopprijzen, "Inkoopprijzen afdrukken", {"?LOC:Staffel"}}}) {
    // At 1 the entry withholds the right and at 0 it grants it, the reverse of what one might
    // expect from its value.
    for (int blocked : {0, 1}) {
      SCOPED_TRACE(std::string(c.caption) + (blocked ? " without right 255" : ""));
      GLO::USERBEVOEGDHEID[255] = static_cast<std::uint8_t>(blocked);
      // The function pointer is copied into the lambda, which runs on the window's own thread and
      // so does not lean on the loop's variable.
      auto run = start(c.caption, [p = c.preset] { p(400); });
      Screen s = run.screen();
      EXPECT_EQ(s.caption(), c.caption);
      EXPECT_EQ(s.value("?Uitvoer"), "P");
      EXPECT_FALSE(s.hidden("?PrinterPicture"));
      EXPECT_TRUE(s.hidden("?ExcelPicture"));
      // The article codes window has no such options; its list is empty and these loops do nothing
      // for it.
      for (const std::string& check : c.checks) {
        EXPECT_FALSE(s.control(check).enabled) << check;
        EXPECT_EQ(s.value(check), "0") << check;
      }
      s.choose("?Uitvoer", "Excel");
      EXPECT_TRUE(s.hidden("?PrinterPicture"));
      EXPECT_FALSE(s.hidden("?ExcelPicture"));
      // With the right withheld, box 0 (the steps) can still be used and box 1 (the margins)
      // cannot. The boxes that are enabled get ticked, so that the return to the printer has
      // something to undo.
      for (std::size_t i = 0; i < c.checks.size(); ++i) {
        // Only the margins need the right.
        const bool may = i == 0 || !blocked;
        EXPECT_EQ(s.control(c.checks[i]).enabled, may) << c.checks[i];
        if (may) s.check(c.checks[i], true);
      }
      s.choose("?Uitvoer", "Printer");
      for (const std::string& check : c.checks) {
        EXPECT_FALSE(s.control(check).enabled) << check;
        EXPECT_EQ(s.value(check), "0") << "back to the printer unticks " << check;
      }
      s.press("?Annuleren");
      EXPECT_EQ(run.result(), 1);
    }
  }
  // All six rounds were cancelled, after Excel had been chosen in each, so choosing it must not
  // write a sheet by itself.
  EXPECT_TRUE(opener_->opened().empty());
}

TEST_F(RelatieRapportenTest, CodesGoIntoTheSheetAsTheTextTheyAre) {
  world();
  // "E" sends the list to a sheet, "P" to the printer with its preview.
  auto run = start("ReportRelatieArtikel", [] { ReportRelatieArtikel(400, "E"); });
  EXPECT_EQ(run.result(), 1);
  const XlsxSheet sheet = take_sheet();
  // Four rows are read although there are two codes: the row of dashes shows that nothing follows
  // them.
  EXPECT_EQ(sheet_cells(sheet, 4, 3), (Rows{{"Artikelcode", "Omschrijving", "Code klant"},
                                             {"0012", "Kalkammonsalpeter", "00777"},
                                             {"A2", "Patentkali", "KLANT-2"},
                                             {"-", "-", "-"}}));
  // In an xlsx file type "s" marks a shared string. As numbers these cells would read 12 and 777,
  // without their leading zeros.
  EXPECT_EQ(sheet.cell("A2")->type, "s");
  EXPECT_EQ(sheet.cell("C2")->type, "s");
}

// Compares the agreements of relation 400 with a table built up for each mix of options. A sheet
// has the relation on row 1, the titles on row 2, and then the five agreements; steps and margins
// are blocks added to the right of the eight fixed columns, in that order.
void RelatieRapportenTest::expect_agreement_sheets() {
  world();
  // Key order: the group agreement (no currency) first, then by currency.
  const std::vector<std::string> titles = {"Artikel", "Groep", "Omschrijving", "Valuta",
                                           "Prijs",   "Korting", "Staffel",    "Laatste mutatie"};
  // A price or discount of 0 is left empty, which sheet_cells gives as "-". The agreement of
  // relation 600 must not appear.
  const Rows own = {
      {"-", "5", "Kunstmest", "-", "-", "7.5", "-", "today"},
      {"0012", "-", "Kalkammonsalpeter", "EUR", "12.5", "-", "-", "today"},
      {"A2", "-", "Patentkali", "GBP", "9", "-", "-", "today"},
      {"0012", "-", "Kalkammonsalpeter", "JPY", "100", "-", "-", "today"},
      {"A2", "-", "Patentkali", "USD", "20", "-", "-", "today"},
  };
  const std::vector<std::string> steps = {"Soort", "Staffel2", "Prijs2", "Korting2", "Staffel3", "Prijs3",
                                          "Korting3", "Staffel4", "Prijs4", "Korting4"};
  // In the order of the rows above, so the first line belongs to the group agreement and the
  // second to article 0012 in euros.
  const Rows step_values = {
      {"K", "10", "-", "10", "-", "-", "-", "-", "-", "-"},  // discount steps
      {"P", "10", "12", "-", "-", "-", "-", "-", "-", "-"},  // price steps
      {"G", "10", "-", "-", "-", "-", "-", "-", "-", "-"},
      {"G", "10", "-", "-", "-", "-", "-", "-", "-", "-"},
      {"G", "10", "-", "-", "-", "-", "-", "-", "-", "-"},
  };
  // The discount agreement, the rate of 0 and the missing currency have no margin; a price in
  // dollars at 0,5 compares with 7,50 / 0,5 = 15,00.
  const Rows margins = {
      {"-", "-", "-"}, {"10", "2.5", "20"}, {"-", "-", "-"}, {"-", "-", "-"}, {"15", "5", "25"},
  };
  // One world serves the four mixes, as the reports do not change it. The case with both options
  // shows that the margins move behind the steps.
  for (auto [staffel, marge] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
    SCOPED_TRACE(std::to_string(staffel) + std::to_string(marge));
    // Structured bindings cannot be captured by name before C++20, hence the copies s and m, which
    // the report's thread then owns.
    auto run = start("ReportRelatieAfspraken", [s = staffel, m = marge] {
      ReportRelatieAfspraken(400, "E", static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(m));
    });
    EXPECT_EQ(run.result(), 1);
    const XlsxSheet sheet = take_sheet();
    Rows expected = {{"-", "Klant", "Boerderij de Hoeve"}, titles};
    // The relation's row fills three cells; it is padded to the eight columns so that it compares
    // with a full row.
    expected[0].resize(titles.size(), "-");
    for (const auto& row : own) expected.push_back(row);
    // Rows 0 and 1 are the relation and the titles, so the agreements' values start at i = 2,
    // which is entry 0 of the table.
    if (staffel)
      for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::vector<std::string> more =
            i == 0 ? std::vector<std::string>(steps.size(), "-") : i == 1 ? steps : step_values[i - 2];
        expected[i].insert(expected[i].end(), more.begin(), more.end());
      }
    // The margin is price less cost, and its percentage is taken of the price: 12.50 - 10.00 =
    // 2.50, which is 20 % of 12.50; in dollars 20.00 - 15.00 = 5.00, which is 25 % of 20.00.
    if (marge)
      for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::vector<std::string> more = i == 0   ? std::vector<std::string>{"-", "-", "-"}
                                              : i == 1 ? std::vector<std::string>{"vvp", "marge", "in %"}
                                                       : margins[i - 2];
        expected[i].insert(expected[i].end(), more.begin(), more.end());
      }
    // One more row, of dashes, is read to show that the list ends after the fifth agreement.
    expected.push_back(std::vector<std::string>(expected[1].size(), "-"));
    // Data starts at row 2 and the date of change is column 7, both from 0. The date keeps its
    // place in the four mixes, since the blocks come after it.
    EXPECT_EQ(cells(sheet, static_cast<int>(expected.size()), static_cast<int>(expected[1].size()), 2, 7), expected);
    // The margin block starts at column 9, or 19 behind the steps.
    if (marge) {
      // S is column 19: eight fixed columns, then ten of steps. Without the steps the block starts
      // at I, column 9.
      EXPECT_EQ(sheet.cell(staffel ? "S2" : "I2")->value, "vvp");
    }
  }
}

TEST_F(RelatieRapportenTest, AgreementsShowTheirStepsAndMarginsWhereAsked) { expect_agreement_sheets(); }

class RelatieRapportenOnDataServer : public RelatieRapportenTest {
protected:
  // Set in the constructor because googletest calls SetUp after it, and the base's SetUp chooses
  // the store by this flag.
  RelatieRapportenOnDataServer() { on_data_server_ = true; }
};

TEST_F(RelatieRapportenOnDataServer, AgreementsShowTheirStepsAndMarginsWhereAsked) { expect_agreement_sheets(); }

TEST_F(RelatieRapportenTest, APurchasePriceWithoutDiscountTakesTheGroupAgreementElseTheStandardDiscount) {
  world();
  auto run = start("ReportRelatieInkoopprijzen", [] { ReportRelatieInkoopprijzen(500, "E", 1); });
  EXPECT_EQ(run.result(), 1);
  const XlsxSheet sheet = take_sheet();
  // The step columns hold one value per step, not a price and a discount: 4 for the K row, 9.5 for
  // the P row, and nothing for G, which still shows its quantity of 50. Steps 3 and 4 were not
  // stored.
  const Rows expected = {
      {"Artikelcode", "Omschrijving", "Bestelcode", "Bestelomschrijving", "Besteleenheid", "Bestelaantal",
       "Bestelverpakking", "Bestelverhouding", "Valuta", "Brutoprijs", "Korting", "Nettoprijs",
       "Datum laatste mutatie", "S", "Staffel2", "Pr./Kort.", "Staffel3", "Pr./Kort.", "Staffel4", "Pr./Kort."},
      // 10,05 less the group's 10 % is 9,045: to the cent 9,05.
      {"0012", "Kalkammonsalpeter", "L-0012", "-", "-", "12", "-", "-", "EUR", "10.05", "10", "9.05", "today", "K",
       "50", "4", "-", "-", "-", "-"},
      // Its own discount.
      {"A2", "Patentkali", "L-A2", "-", "-", "12", "-", "-", "EUR", "8", "3", "7.76", "today", "P", "50", "9.5", "-",
       "-", "-", "-"},
      // No agreement for group 6: the supplier's standard 5 %.
      {"B7", "Grasmengsel", "L-B7", "-", "-", "12", "-", "-", "EUR", "3.33", "5", "3.16", "today", "G", "50", "-", "-",
       "-", "-", "-"},
  };
  // This sheet starts straight with its titles, so the data begins at row 1. The date is column 12
  // from 0.
  EXPECT_EQ(cells(sheet, 4, 20, 1, 12), expected);
  // The rounding by itself, in both directions: 9.045 goes up to 9.05, while 3.33 less 5 % is
  // 3.1635 and goes down to 3.16.
  EXPECT_EQ(netto_inkoopprijs(dec("10.05"), dec("10")), dec("9.05"));
  EXPECT_EQ(netto_inkoopprijs(dec("3.33"), dec("5")), dec("3.16"));
}

TEST_F(RelatieRapportenTest, ThePrintedListsCarryTheRelationItsStandardTermsAndTheirRows) {
  world();
  std::vector<std::string> page;
  {
    // Steps and margins are both asked for, yet the texts checked below hold no trace of them: the
    // printed columns stay the six fixed ones.
    auto run = start("ReportRelatieAfspraken", [] { ReportRelatieAfspraken(400, "P", 1, 1); });
    page = printed(run, "Prijs-, korting-, staffelafspraken");
    EXPECT_NE(std::find(page.begin(), page.end(), "Klant:      400  Boerderij de Hoeve"), page.end());
    EXPECT_NE(std::find(page.begin(), page.end(), "Standaard staffel: 2"), page.end());
    const auto head = std::find(page.begin(), page.end(), "Artikel / Groep");
    ASSERT_NE(head, page.end());
    // Guards the copy of fifteen texts below, which would otherwise run past the end of a short
    // page.
    ASSERT_GE(page.end() - head, 15);
    const std::string today = rt::Picture::parse("@d06-")->format_date(rt::today());
    const std::vector<std::string> body(head, head + 15);
    // Six titles, four texts for the group agreement and five for article 0012. The group row is
    // shorter because it has no price or currency, and the currency is printed by its sign E, not
    // its code.
    EXPECT_EQ(body, (std::vector<std::string>{"Artikel / Groep", "Naam", "Prijs", "Korting", "Staffel",
                                              "Laatste mutatie", "5", "Kunstmest", "7,5%", today, "0012",
                                              "Kalkammonsalpeter", "E", "12,50", today}));
    EXPECT_EQ(page.front(), "Prijs-, korting-, staffelafspraken");
  }
  {
    auto run = start("ReportRelatieInkoopprijzen", [] { ReportRelatieInkoopprijzen(500, "P", 0); });
    report::Page kept;
    page = printed(run, "Inkoopprijzen", &kept);
    EXPECT_NE(std::find(page.begin(), page.end(), "Leverancier:      500  Meststoffen B.V."), page.end());
    EXPECT_NE(std::find(page.begin(), page.end(), "Standaard korting: 5%"), page.end());
    const auto first = std::find(page.begin(), page.end(), "L-0012");
    ASSERT_NE(first, page.end());
    // The search is for the order code, and the row starts one text earlier, at the article code.
    // The eight texts run on to the date, which is stripped because printed() strips the page's
    // texts too.
    EXPECT_EQ(std::vector<std::string>(first - 1, first + 7),
              (std::vector<std::string>{"0012", "L-0012", "Kalkammonsalpeter", "E", "10,05", "10,00%", "9,05",
                                        strip(rt::Picture::parse("@d05-")->format_date(rt::today()))}));
    // Discount and net price stand apart, each right-aligned in a span of its own.
    const auto box_of = [&kept](std::string_view title) {
      for (const report::TextItem& t : report::fixture::texts(kept))
        if (strip(t.text) == title) return t.box;
      return report::Rect{};
    };
    // A column ends at x + width, and that may not pass the start of the next one; this also fixes
    // their order as gross, discount, net.
    const report::Rect korting = box_of("Korting"), netto = box_of("Netto"), bruto = box_of("Bruto");
    EXPECT_LE(bruto.x + bruto.width, korting.x);
    EXPECT_LE(korting.x + korting.width, netto.x);  }
  {
    auto run = start("ReportRelatieArtikel", [] { ReportRelatieArtikel(400, "P"); });
    page = printed(run, "Artikelcode klant");
    const auto head = std::find(page.begin(), page.end(), "Artikel");
    ASSERT_NE(head, page.end());
    EXPECT_EQ(std::vector<std::string>(head, head + 6),
              (std::vector<std::string>{"Artikel", "Omschrijving", "Code klant", "0012", "Kalkammonsalpeter", "00777"}));
    // Relation 400 does have a default step of 2, so its absence here comes from the list and not
    // from the data.
    EXPECT_EQ(std::find(page.begin(), page.end(), "Standaard staffel: 2"), page.end()) << "the codes have no terms";
  }
}

TEST_F(RelatieRapportenTest, TheReportLeavesTheCallersBuffersAsItFoundThem) {
  world();
  // Runs the reports on the thread that filled the buffers, as happens when a form opens them, and
  // not through start(), whose buffers are empty.
  auto run = driver_->start("UpdateRelatie", [] {
    REL.NUMMER = 500;
    // Differs from the stored name "Meststoffen B.V.", so a report that read relation 500 into
    // this buffer and left it there would be noticed.
    REL.NAAM = "Onbewaarde naam";
    REL.KORTING = dec("5");
    PRA.RELATIE = 77;
    PRA.KORTING = dec("33");
    ART.CODE = "XYZ";
    ART.MAGAZIJNPRIJS = dec("1.23");
    PRI.ARTIKEL = "QQ";
    // Between them the two reports need the relation, the agreements, the articles and the
    // purchase prices, the tables whose buffers were filled above.
    ReportRelatieInkoopprijzen(500, "E", 1);
    ReportRelatieAfspraken(400, "E", 1, 1);
    // The values are joined into one text inside the lambda, on the thread whose buffers are
    // meant.
    return REL.NAAM.str() + "|" + std::to_string(REL.NUMMER.value()) + "|" + std::to_string(PRA.RELATIE.value()) + "|" +
           PRA.KORTING.value().to_string() + "|" + ART.CODE.str() + "|" + ART.MAGAZIJNPRIJS.value().to_string() + "|" +
           PRI.ARTIKEL.str();
  });
  EXPECT_EQ(run.result(), "Onbewaarde naam|500|77|33.00|XYZ|1.23|QQ");
  // Shows that both reports really ran to a sheet; unchanged buffers would prove nothing if they
  // had stopped early. take_sheet() does not fit here, as it expects a single file.
  EXPECT_EQ(opener_->opened().size(), 2u);
}

TEST_F(RelatieRapportenTest, TheFormsPrintButtonsOpenTheirOptionsWindows) {
  world();
  // The program finds a library's exports by name.
  set_lijst_procedure_finder([](std::string_view name) -> LijstProcedure {
    const ovbase::Export* e = Ovmaster::find_export(name);
    // An unknown name gives an empty procedure, so the finder itself does not fail on it.
    if (e == nullptr) return {};
    // Captures the pointer to the export, not a copy, and drops whatever the call returns.
    return [e](const std::vector<std::string>& a) { (*e)(a); };
  });
  struct Case {
    const char *kind, *button, *caption;
  };
  for (const Case& c : {Case{"D", "?PRINT:RELATIEARTIKEL", "Afdrukken artikelcodes klant"},
                        Case{"D", "?PRINT:PRIJSAFSPRAAK", "Afdrukken prijsafspraken"},
                        Case{"C", "?PRINT:INKOOPPRIJS", "Inkoopprijzen afdrukken"}}) {
    SCOPED_TRACE(c.button);
    // The supplier's form needs relation 500, the customer's 400; the kind and the number must
    // agree with what world() stored.
    auto run = form(rt::ui::Request::Change, c.kind, *c.kind == 'C' ? 500 : 400);
    Screen f = run.screen();
    ASSERT_TRUE(f.control(c.button).enabled);
    // Kept before the button is pressed, since it is how the loop further down recognises that the
    // form is in front again.
    const std::string form_caption = f.caption();
    f.press(c.button);
    Screen options = driver_->wait_for(c.caption);
    options.choose("?Uitvoer", "Excel");
    options.press("?OK");
    // The report runs on the form's thread; its sheet is there when it ends.
    const auto limit = std::chrono::steady_clock::now() + driver_->timeout();
    // The run has no result until the form closes, so the end of the report can be seen only by
    // its file turning up. If the limit passes first, take_sheet() reports the missing file.
    while (opener_->opened().empty() && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const XlsxSheet sheet = take_sheet();
    // C3 is filled in the three kinds of sheet: the second customer code, the name on the first
    // agreement under its two heading rows, and the second order code.
    EXPECT_NE(sheet.cell("C3"), nullptr) << "the relation's rows";
    // Back on the form once the progress and the options windows have closed.
    do f = run.screen();
    while (f.caption() != form_caption && std::chrono::steady_clock::now() < limit);
    // Pressed only after the form's own caption is back, because f may have held the progress or
    // options window until then.
    f.press("?Annuleren");
    (void)run.result();
  }
}

}  // namespace
}  // namespace ovmaster::testing
