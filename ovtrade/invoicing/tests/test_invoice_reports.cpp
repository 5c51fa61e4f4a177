// The invoice list reports: the to-be-invoiced list (a group per open invoice, the foreign
// invoice in its own currency with its rate, the grand total and the sheet's amounts in the
// administration's), and the invoice book of a period (numbered invoices only, a foreign
// invoice at its own rate, a credit note, the one-time debtor's delivery name, the VAT
// breakdown by code and percentage with a rate change), printed and as sheets with their
// SUM rows, on both stores; the options windows' defaults and customer option.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/procedures.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovcodes/tests/report_support.h"
#include "ovcodes/tests/screens_support.h"
#include "ovlogic/settings.h"
#include "ovtrade/invoicing/invoice_book.h"
#include "ovtrade/invoicing/to_invoice_report.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/date.h"
#include "runtime/office/desktop_open.h"
#include "runtime/report/devices.h"
#include "runtime/report/preview.h"
#include "tests/report_fixture.h"
#include "tests/xlsx_reader.h"

namespace ovtrade::invoicing::testing {
// Named, not anonymous: a batch of the unity build holds several test files.
namespace invoice_reports_tests {

using ovcodes::testing::KeptDevices;
using ovcodes::testing::KeptFiles;
using ovcodes::testing::raw_insert;
using ovtrade::testing::dec;
using ovtrade::testing::strip;
using rt::office::testing::XlsxSheet;
using rt::ui::testing::Screen;
using Texts = std::vector<std::string>;

// The customer numbers come back as text in the expected rows ("1001", "1002"). The number 1999 is
// also stored as the setting that marks the one-time debtor, so the constant and the setting have
// to stay equal.
constexpr std::int32_t jansen = 1001, smith = 1002, passant = 1999;
// Three dates lie inside the March period the book is asked for. feb27 lies just before it, so
// invoice 100 shows that the lower bound is applied.
const rt::DateNum march2 = rt::make_date(2026, 3, 2), march9 = rt::make_date(2026, 3, 9),
                  march20 = rt::make_date(2026, 3, 20), feb27 = rt::make_date(2026, 2, 27);

// One VAT row of an invoice, with its amounts in the invoice's own currency. They are text so that
// dec() makes exact decimals of them.
struct Vat {
  std::uint8_t code;
  const char *percentage, *base, *vat;
};

// A numbered invoice has a number other than 0, and an open one has 0. The address comes last with
// a default, so only the one-time debtor's row has to name one.
struct BookInvoice {
  std::int32_t id, number;
  rt::DateNum date;
  std::int32_t customer;
  const char *currency, *rate, *exclusive, *inclusive;
  std::vector<Vat> vat;
  std::int32_t address = 0;
};

// The amount is given beside quantity, price and discount and is stored as it stands. A changed
// price or discount therefore needs its amount worked out again by hand: 3 x 10.00 less 10 % is
// 27.00.
struct OpenLine {
  std::int32_t invoice;
  int line;
  const char *article, *description, *delivered, *price, *discount, *amount;
};

// Runs the reports against tables filled by world() and its two extensions, and catches what they
// produce. Report devices and the document opener are replaced for the length of a test, so a
// printed report is read from its preview and a sheet from the file that would have been opened.
// The bodies that check the output are members, so that one set of expectations serves both
// stores.
class InvoiceReportsTest : public ovtrade::testing::TradeTest {
protected:
  // The base class goes first, because the user folder is made from its folder_. The opener and
  // devices in force are kept, since they are program-wide and TearDown has to put them back.
  void SetUp() override {
    TradeTest::SetUp();
    GLO::USERMAP = (folder_ / "jan").string();
    GLO::ADMINVALUTA = "EUR";
    GLO::ADMINMUNT = "E";
    previous_opener_ = rt::office::set_document_opener(documents_);
    previous_devices_ = rt::report::set_devices(std::make_shared<KeptDevices>());
  }
  // Besides what SetUp changed, this resets the own-territory switch and the user, which one test
  // sets. Without that, later tests would run with the list limited to a territory.
  void TearDown() override {
    TradeTest::TearDown();
    rt::report::set_devices(previous_devices_);
    rt::office::set_document_opener(previous_opener_);
    GLO::USERMAP = "";
    GLO::ADMINMUNT = "";
    GLO::ADMINVALUTA = "";
    GLO::ALLEENEIGENORDERSFACTUREN = 0;
    GLO::USER = "JAN";
  }

  // Rows that both reports need: two currencies, three customers, a delivery address and two VAT
  // codes. open_world() and book_world() call it before they add their invoices, so a test calls
  // one of those two and not both.
  static void world() {
    // The setting is what makes customer 1999 the one-time debtor. The book then prints the
    // delivery name behind the customer's own.
    Ovlogic::PUTBASISVAR(1, "Eenmaligedebiteur", std::to_string(passant));
    raw_insert(Access::VALUTA, [] {
      VAL.CODE = "EUR";
      VAL.MUNT = "E";
      VAL.KOERS = dec("1");
    });
    // The table's dollar rate, 0.9, differs on purpose from the 1.1 on invoice 102. The expected
    // amounts thus tell which of the two rates a report used.
    raw_insert(Access::VALUTA, [] {
      VAL.CODE = "USD";
      VAL.MUNT = "$";
      VAL.KOERS = dec("0.9");
    });
    for (auto [number, name, vat] : {std::tuple{jansen, "Jansen", "NL001"}, std::tuple{smith, "Smith", "US77"},
                                     std::tuple{passant, "Passant", ""}})
      raw_insert(Access::RELATIE, [&] {
        REL.NUMMER = number;
        REL.SOORT = "D";
        REL.NAAM = name;
        REL.BTWREGNR = vat;
      });
    // Invoice 104 points to this row by customer 1999 and address number 1, and both have to match
    // for the name to be found.
    raw_insert(Access::AFLEVERADRES, [] {
      AFL.RELATIE = passant;
      AFL.NUMMER = 1;
      AFL.NAAM = "Camping De Duinen";
    });
    for (auto [code, name] : {std::pair{1, "Laag"}, std::pair{2, "Hoog"}})
      raw_insert(Access::BTWCODE, [&] {
        BTW.CODE = static_cast<std::uint8_t>(code);
        BTW.OMSCHRIJVING = name;
      });
  }

  // Open invoices 1 (Jansen, euros, two lines, one of them without quantity) and 2 (Smith,
  // dollars), a numbered one that the list leaves out, and a periodic template.
  static void open_world() {
    world();
    struct Open {
      std::int32_t id, customer;
      const char* currency;
      std::uint8_t status;
      std::int32_t number;
      const char* reference;
      const char* region;
    };
    // The regions AB and CD matter only in the territory test, where user ABJAN gets the AB
    // invoices. Invoices 3 and 4 are in AB too, so there it is their number or status that keeps
    // them out.
    for (const Open& o : {Open{1, jansen, "EUR", 0, 0, "Ref Jansen", "AB"}, Open{2, smith, "USD", 0, 0, "Ref Smith", "CD"},
                          Open{3, jansen, "EUR", 9, 44, "Geboekt", "AB"}, Open{4, jansen, "EUR", 5, 0, "Sjabloon", "AB"}})
      raw_insert(Access::VERKOOPFACTUUR, [&] {
        VKF.ID = o.id;
        VKF.RELATIE = o.customer;
        VKF.VALUTA = o.currency;
        VKF.STATUS = o.status;
        VKF.NUMMER = o.number;
        VKF.REFERENTIE = o.reference;
        VKF.RAYON = o.region;
      });
    // Invoices 3 and 4 have lines of their own, so that their absence from the list is due to the
    // invoice and not to a lack of lines.
    for (const OpenLine& l : {OpenLine{1, 1, "A1", "Haver", "2", "12.50", "0", "25.00"},
                              OpenLine{1, 2, "A2", "Rogge", "0", "0", "0", "0"},
                              OpenLine{2, 1, "B1", "Mais", "3", "10.00", "10", "27.00"},
                              OpenLine{3, 1, "C1", "Gerst", "1", "9.00", "0", "9.00"},
                              OpenLine{4, 1, "D1", "Abonnement", "1", "50.00", "0", "50.00"}})
      raw_insert(Access::REGEL, [&] {
        REG.VERKOOPFACTUUR = l.invoice;
        REG.VERKOOPPAKBONREGEL = rt::Decimal(l.line);
        REG.ARTIKEL = l.article;
        REG.OMSCHRIJVING = l.description;
        REG.GELEVERD = dec(l.delivered);
        REG.EENHEID = "kg";
        REG.PRIJS = dec(l.price);
        REG.KORTING = dec(l.discount);
        REG.BEDRAG = dec(l.amount);
      });
  }

  // March 2026: 101 Jansen (21 % and 9 %), 102 Smith in dollars at the invoice's own 1.1, 103 a
  // credit note, 104 the one-time debtor at the new 19 % of code 2; 100 of February and an open
  // invoice stay out.
  static void book_world() {
    world();
    // The totals and the VAT rows are stored separately and need not agree. Invoice 101 has 233.00
    // - 200.00 = 33.00 between its totals but 9.00 + 21.00 = 30.00 in its VAT rows, which shows
    // where a report took its VAT from.
    const std::vector<BookInvoice> book = {
        {10, 101, march2, jansen, "EUR", "1", "200.00", "233.00", {{1, "9", "100.00", "9.00"}, {2, "21", "100.00", "21.00"}}},
        {11, 102, march9, smith, "USD", "1.1", "100.00", "121.00", {{2, "21", "100.00", "21.00"}}},
        {12, 103, march9, jansen, "EUR", "1", "-50.00", "-60.50", {{2, "21", "-50.00", "-10.50"}}},
        {13, 104, march20, passant, "EUR", "1", "10.00", "11.90", {{2, "19", "10.00", "1.90"}}, 1},
        {14, 100, feb27, jansen, "EUR", "1", "80.00", "96.80", {{2, "21", "80.00", "16.80"}}},
        {15, 0, march20, jansen, "EUR", "1", "5.00", "6.05", {}},
    };
    for (const BookInvoice& b : book) {
      raw_insert(Access::VERKOOPFACTUUR, [&] {
        VKF.ID = b.id;
        VKF.NUMMER = b.number;
        // Status follows from the number: 9 once there is one, 0 while the invoice is open.
        // Invoice 15 has a March date, so its missing number is what keeps it out of the book.
        VKF.STATUS = b.number != 0 ? 9 : 0;
        VKF.DATUM = b.date;
        VKF.RELATIE = b.customer;
        VKF.VALUTA = b.currency;
        VKF.KOERS = dec(b.rate);
        VKF.TOTAALEXCLUSIEF = dec(b.exclusive);
        VKF.TOTAALINCLUSIEF = dec(b.inclusive);
        VKF.AFLEVERADRES = b.address;
      });
      // VAT rows hang on the invoice's ID, not on the printed number. Invoice 15 has an empty list
      // and gets none.
      for (const Vat& v : b.vat)
        raw_insert(Access::VERKOOPFACTUURBTW, [&] {
          VKB.FACTUUR = b.id;
          VKB.BTWCODE = v.code;
          VKB.PERCENTAGE = dec(v.percentage);
          VKB.BEDRAG = dec(v.base);
          VKB.BEDRAGBTW = dec(v.vat);
        });
    }
  }

  // The first page of the report's print preview, its texts in reading order.
  template <class F>
  Texts printed(const std::string& title, F report) {
    return ovcodes::testing::preview_texts(*driver_, "Afdrukvoorbeeld " + title, report);
  }

  // Runs a report that makes a sheet and returns the first sheet of the last file handed to the
  // opener, or nothing if no file was opened. The report has to finish, through result(), before
  // the opened files are looked at.
  template <class F>
  std::optional<XlsxSheet> sheet(F report) {
    auto run = driver_->start("Report", [report] {
      report();
      return 0;
    });
    run.result();
    const auto opened = documents_->opened();
    // Emptied after each run. Otherwise a report that makes no sheet would seem to have made the
    // previous one.
    documents_->clear();
    if (opened.empty()) return std::nullopt;
    return rt::office::testing::read_xlsx(opened.back()).at(0);
  }

  // Each of these fills the tables itself, so a test that wants the data server has to switch to
  // it before the call.
  void to_invoice_printed_and_sheet();
  void book_printed_and_sheet();

  // Made together with the fixture object, so it exists when SetUp installs it as the opener.
  std::shared_ptr<KeptFiles> documents_ = std::make_shared<KeptFiles>();
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
  std::shared_ptr<rt::report::Devices> previous_devices_;
};

// Returns up to n texts beginning with the first one equal to the given text, that one included.
// If it is not on the page, the result is a single text saying so, and the failed comparison then
// names what was missing.
Texts after(const Texts& texts, const std::string& first, std::size_t n) {
  const auto it = std::find(texts.begin(), texts.end(), first);
  if (it == texts.end()) return {"(" + first + " not printed)"};
  return Texts(it, std::min(texts.end(), it + static_cast<std::ptrdiff_t>(n)));
}
// Compares whole texts, not parts: "100" is not found in "100,00".
bool has(const Texts& texts, const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); }

void InvoiceReportsTest::to_invoice_printed_and_sheet() {
  open_world();
  // The second argument is the customer, with 0 for all of them. "P" prints and "E" makes the
  // sheet.
  const Texts page = printed("Nog te factureren", [] { report_to_invoice(0, 0, "P"); });
  EXPECT_TRUE(has(page, "Ref Jansen"));
  EXPECT_TRUE(has(page, "Ref Smith"));
  EXPECT_FALSE(has(page, "Gerst"));       // numbered
  EXPECT_FALSE(has(page, "Abonnement"));  // a template
  // On paper the price and amount have two decimals and a comma. The sheet below holds the bare
  // number, 12.5, and leaves the decimals to the cell's format.
  EXPECT_EQ(after(page, "Haver", 5), (Texts{"Haver", "2", "kg", "12,50", "25,00"}));
  // The foreign invoice: its rate, its total in dollars; the grand total in euros
  // (25,00 + 27,00 x 0,9).
  EXPECT_TRUE(has(page, "Koers:"));
  EXPECT_TRUE(has(page, "0,900000"));
  EXPECT_TRUE(has(page, "$"));
  // Exactly one, because the euro invoice prints no rate.
  EXPECT_EQ(std::count(page.begin(), page.end(), "Koers:"), 1);
  EXPECT_TRUE(has(page, "Totaal generaal"));
  EXPECT_TRUE(has(page, "49,30"));

  const auto s = sheet([] { report_to_invoice(0, 0, "E"); });
  ASSERT_TRUE(s.has_value());
  // Five rows: the heading, the three lines of the two open invoices, and the sum row. Nine
  // columns run from A to I.
  const auto rows = ovcodes::testing::sheet_cells(*s, 5, 9);
  EXPECT_EQ(rows[0], (Texts{"Klant", "Naam", "Artikel", "Omschrijving", "Aantal", "Eenheid", "Prijs", "%", "Bedrag"}));
  // A discount or quantity of 0 is the empty text DECIMAALNAARSTRING gives for it.
  EXPECT_EQ(rows[1], (Texts{"1001", "Jansen", "A1", "Haver", "2", "kg", "12.5", "-", "25"}));
  EXPECT_EQ(rows[2][4], "-");
  // Price and amount of the dollar line in euros.
  EXPECT_EQ(rows[3], (Texts{"1002", "Smith", "B1", "Mais", "3", "kg", "9", "10", "24.3"}));
  // In the sum row the label stands in G, the currency sign in H and the sum in I. The formula
  // covers rows 2 to 4, which hold 25 + 0 + 24.3 = 49.3, the same as the printed grand total.
  EXPECT_EQ(rows[4][6], "Totaal");
  EXPECT_EQ(rows[4][7], "E");
  ASSERT_NE(s->cell("I5"), nullptr);
  EXPECT_EQ(s->cell("I5")->formula, "SUM(I2:I4)");
  EXPECT_EQ(s->cell("I2")->number_format, "#,##0.00");
  EXPECT_EQ(s->cell("B2")->type, "s");
}

TEST_F(InvoiceReportsTest, TheToBeInvoicedListGroupsTheOpenInvoicesWithTheirCurrencyAndTheSheetSumsInEuros) {
  to_invoice_printed_and_sheet();
}

TEST_F(InvoiceReportsTest, TheToBeInvoicedListIsTheSameOnTheDataServer) {
  // Where the data server cannot be used, the test ends here as passed, with nothing checked.
  if (!use_data_server()) return;
  to_invoice_printed_and_sheet();
}

// The first column is enough to tell whose lines were taken; its "-" is the sum row, which has no
// customer. The last case combines both limits: customer 1002 is in CD while the user is in AB, so
// no row is left and no file is opened.
TEST_F(InvoiceReportsTest, TheToBeInvoicedListTakesOneCustomerAndTheOwnTerritoryAndMakesNoSheetWithoutRows) {
  open_world();
  auto s = sheet([] { report_to_invoice(0, smith, "E"); });
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(ovcodes::testing::sheet_cells(*s, 3, 1), (std::vector<Texts>{{"Klant"}, {"1002"}, {"-"}}));
  GLO::ALLEENEIGENORDERSFACTUREN = 1;
  GLO::USER = "ABJAN";
  s = sheet([] { report_to_invoice(0, 0, "E"); });
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(ovcodes::testing::sheet_cells(*s, 4, 1), (std::vector<Texts>{{"Klant"}, {"1001"}, {"1001"}, {"-"}}));
  s = sheet([] { report_to_invoice(0, smith, "E"); });
  EXPECT_FALSE(s.has_value());
}

void InvoiceReportsTest::book_printed_and_sheet() {
  book_world();
  const rt::DateNum from = rt::make_date(2026, 3, 1), to = rt::make_date(2026, 3, 31);
  const Texts page = printed("Facturenboek", [from, to] { report_invoice_book(from, to, 0, "P"); });
  EXPECT_TRUE(has(page, "Tijdvak: 01-03-2026 t/m 31-03-2026"));
  // Invoice 100 is the February one. Amounts are printed with decimals, so none of them can be
  // taken for this number.
  EXPECT_FALSE(has(page, "100"));
  // Number, date, customer, name, then the amounts without VAT, of VAT and with VAT. The 33,00 is
  // the difference of the invoice's totals, 233 - 200, and not the 30,00 of its VAT rows.
  EXPECT_EQ(after(page, "101", 7), (Texts{"101", "02-03-2026", "1001", "Jansen", "200,00", "33,00", "233,00"}));
  // The dollar invoice at its own rate 1.1, its dollars beside.
  EXPECT_EQ(after(page, "102", 9),
            (Texts{"102", "09-03-2026", "1002", "Smith", "110,00", "23,10", "133,10", "$", "121,00"}));
  EXPECT_EQ(after(page, "103", 7), (Texts{"103", "09-03-2026", "1001", "Jansen", "-50,00", "-10,50", "-60,50"}));
  EXPECT_TRUE(has(page, "Passant (Camping De Duinen)"));
  // Totals: 200 + 110 - 50 + 10 and so on.
  EXPECT_TRUE(has(page, "270,00"));
  // The total with VAT, in euros: 233.00 + 133.10 - 60.50 + 11.90.
  EXPECT_TRUE(has(page, "317,50"));
  EXPECT_TRUE(has(page, "BTW specificatie"));
  // Code 2 at 21 % (100 + 110 - 50) and at 19 % stay apart; code 1 first.
  bool found19 = false, found21 = false;
  // Looks for the percentage inside each text, because it need not be a text of its own.
  for (const std::string& t : page) {
    if (t.find("19,00%") != std::string::npos) found19 = true;
    if (t.find("21,00%") != std::string::npos) found21 = true;
  }
  EXPECT_TRUE(found19);
  EXPECT_TRUE(found21);

  const auto s = sheet([from, to] { report_invoice_book(from, to, 0, "E"); });
  ASSERT_TRUE(s.has_value());
  const auto rows = ovcodes::testing::sheet_cells(*s, 6, 12);
  EXPECT_EQ(rows[0], (Texts{"Factuur", "Datum", "Debiteur", "Naam", "-", "Omzet ex.BTW", "BTW", "Omzet incl.BTW", "-",
                            "Vreemde valuta", "Koers", "BTW nummer"}));
  // Dates are stored as day numbers, so 46083 is 2 March 2026, and the cell format checked below
  // makes it a date again. The invoice number is a text cell. The currency columns stay empty for
  // a euro invoice.
  EXPECT_EQ(rows[1], (Texts{"101", "46083", "1001", "Jansen", "E", "200", "33", "233", "-", "-", "-", "NL001"}));
  EXPECT_EQ(rows[2], (Texts{"102", "46090", "1002", "Smith", "E", "110", "23.1", "133.1", "$", "121", "1.1", "US77"}));
  EXPECT_EQ(s->cell("B2")->number_format, "dd-mm-yyyy");
  EXPECT_EQ(s->cell("A2")->type, "s");
  ASSERT_NE(s->cell("F6"), nullptr);
  EXPECT_EQ(s->cell("D6")->value, "Totaal");
  // Four invoices fill rows 2 to 5, so the sums stand in row 6. The columns F, G and H are all in
  // euros and can be added up; the dollar total in J gets no check of a sum here.
  EXPECT_EQ(s->cell("F6")->formula, "SUM(F2:F5)");
  EXPECT_EQ(s->cell("G6")->formula, "SUM(G2:G5)");
  EXPECT_EQ(s->cell("H6")->formula, "SUM(H2:H5)");
}

TEST_F(InvoiceReportsTest, TheInvoiceBookListsThePeriodsNumberedInvoicesInEurosWithTheVatBreakdown) {
  book_printed_and_sheet();
}

TEST_F(InvoiceReportsTest, TheInvoiceBookIsTheSameOnTheDataServer) {
  if (!use_data_server()) return;
  book_printed_and_sheet();
}

// Needs no fixture, since these functions work on their arguments alone. The third entry has the
// code and percentage of the first and is added to it: 100 - 50 = 50 and 21 - 10.50 = 10.50. The
// dates cover January, which goes back to December of the year before, and a leap year's February.
TEST(InvoiceBookRules, VatEntriesKeepCodeAndPercentageApartAndThePeriodIsThePreviousMonth) {
  std::vector<VatEntry> entries;
  add_vat(entries, {.code = 2, .percentage = dec("21"), .turnover = dec("100"), .vat = dec("21")});
  add_vat(entries, {.code = 2, .percentage = dec("19"), .turnover = dec("10"), .vat = dec("1.90")});
  add_vat(entries, {.code = 2, .percentage = dec("21"), .turnover = dec("-50"), .vat = dec("-10.50")});
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].turnover, dec("50"));
  EXPECT_EQ(entries[0].vat, dec("10.50"));
  EXPECT_EQ(first_of_previous_month(rt::make_date(2026, 3, 15)), rt::make_date(2026, 2, 1));
  EXPECT_EQ(first_of_previous_month(rt::make_date(2026, 1, 1)), rt::make_date(2025, 12, 1));
  EXPECT_EQ(last_of_month(rt::make_date(2024, 2, 10)), rt::make_date(2024, 2, 29));
}

TEST_F(InvoiceReportsTest, TheBooksWindowProposesThePreviousMonthAndTheCustomerOptionFollowsItsCheck) {
  book_world();
  // The proposal is worked out from this booking date and not from today's: 15 April gives 1 to 31
  // March.
  GLO::BOEKINGSDATUM = rt::make_date(2026, 4, 15);
  auto run = driver_->start("PresetVerkoopFacturen", [] {
    PresetVerkoopFacturen();
    return 0;
  });
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Facturenboek afdrukken");
  EXPECT_EQ(strip(s.value("?LOC:Van")), "01-03-2026");
  EXPECT_EQ(strip(s.value("?LOC:Tot")), "31-03-2026");
  EXPECT_FALSE(s.enabled("?LOC:Relatie"));
  // Typing a start date moves the end date to the last day of that month, so the end need not be
  // typed.
  s.type("?LOC:Van", "10-02-2026");
  EXPECT_EQ(strip(s.value("?LOC:Tot")), "28-02-2026");
  s.check("?LOC:FilterRelatie", true);
  EXPECT_TRUE(s.enabled("?LOC:Relatie"));
  s.type("?LOC:Relatie", "1001");
  EXPECT_EQ(strip(s.text("?REL:Naam")), "Jansen");
  // Clearing the check also empties the customer, so the 1001 typed before does not limit the
  // report.
  s.check("?LOC:FilterRelatie", false);
  EXPECT_EQ(strip(s.value("?LOC:Relatie")), "");
  s.choose("?Uitvoer", "Excel");
  s.press("?OK");
  run.result();
  // The fixture's own TearDown does not reset the booking date, so it is done here.
  GLO::BOEKINGSDATUM = 0;
  // February's invoice of any customer.
  const auto opened = documents_->opened();
  ASSERT_EQ(opened.size(), 1u);
  const auto sheet = rt::office::testing::read_xlsx(opened.back()).at(0);
  // The heading, the one invoice between 10 and 28 February, and the sum row, which is empty in
  // the first column.
  EXPECT_EQ(ovcodes::testing::sheet_cells(sheet, 3, 1), (std::vector<Texts>{{"Factuur"}, {"100"}, {"-"}}));
}

}  // namespace invoice_reports_tests
}  // namespace ovtrade::invoicing::testing
