// What debtors owe and how they pay, on a small ledger on both stores: the ageing at the edges
// of its columns (30, 31, 60, 61, 90, 91 days), a credit item, two debtors of one name, a
// territory, printed and as a sheet; the payment behaviour's halfway end of a payment in parts,
// a credit note, a missing document, two book years, the short list and the sheet; the
// statement window's controls per output, its refusal of a creditor and its sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovcodes/tests/finance_fixture.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovcodes/tests/report_support.h"
#include "ovledger/ovledger.h"
#include "ovledger/receivables/receivable_reports.h"
#include "ovbase/procedures.h"
#include "ovlogic/open_items.h"
#include "ovlogic/settings.h"
#include "ovlogic/work_files.h"
#include "runtime/core/date.h"
#include "runtime/core/default_ini.h"
#include "runtime/core/text.h"
#include "runtime/office/desktop_open.h"
#include "runtime/report/devices.h"
#include "tests/xlsx_reader.h"

namespace ovledger::testing {
namespace receivable_reports_test {

using ovcodes::testing::KeptDevices;
using ovcodes::testing::KeptFiles;
using rt::ui::testing::Screen;
using Texts = std::vector<std::string>;

rt::DateNum day(int year, int month, int d) { return rt::make_date(year, month, d); }
const rt::DateNum reference = day(2026, 6, 30);

Texts after(const Texts& texts, const std::string& first, std::size_t n) {
  const auto it = std::find(texts.begin(), texts.end(), first);
  if (it == texts.end()) return {"(" + first + " not printed)"};
  return Texts(it, std::min(texts.end(), it + static_cast<std::ptrdiff_t>(n)));
}
bool has(const Texts& texts, const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); }

struct Booking {
  std::int32_t document;
  rt::DateNum date;
  std::int32_t relation, invoice;
  const char* amount;
  std::int32_t account = 1300;
  rt::DateNum document_date = 0;  // the document's own date where it differs from the line's
  std::int32_t origin = -1;       // the line's document (-1: its own entry)
};

// Debtors Bakker (1001, Noord) and Bakker (1002, Zuid) of one name, Jansen (1003), Aarts
// (1004), creditor Groothandel (2001). The open items at 30 June 2026 have the ages of the
// column edges; the paid invoices of January and February make the payment behaviour.
class ReceivableReports : public ovcodes::testing::FinanceTest {
protected:
  void SetUp() override {
    FinanceTest::SetUp();
    Ovledger::load();
    Ovledger::INIT(&ovcodes::testing::program_errors(), &ovcodes::testing::program_settings());
    GLO::ADMINMUNT = "E";
    GLO::BOEKJAAR = 2026;
    GLO::BOEKINGSDATUM = reference;
    previous_opener_ = rt::office::set_document_opener(documents_);
    previous_devices_ = rt::report::set_devices(devices_);
  }
  void TearDown() override {
    rt::report::set_devices(previous_devices_);
    rt::office::set_document_opener(previous_opener_);
    GLO::ADMINMUNT = "";
    GLO::TIKKIEACTIEF = 0;
    BST::OPENPOSTEN.clear();
    Ovledger::KILL();
    Ovledger::unload();
    FinanceTest::TearDown();
  }

  void world() {
    for (auto [number, kind, account] : {std::tuple{10, "D", 1300}, std::tuple{20, "C", 1600}})
      ovcodes::testing::raw_insert(Access::GROEP, [&] {
        GRP.NUMMER = static_cast<std::int16_t>(number);
        GRP.SOORT = kind;
        GRP.REKENING = account;
      });
    struct Relation {
      std::int32_t number;
      const char *kind, *name, *territory;
      int group;
    };
    for (const Relation& r : {Relation{1001, "D", "Bakker", "N1", 10}, Relation{1002, "D", "Bakker", "Z1", 10},
                              Relation{1003, "D", "Jansen", "", 10}, Relation{1004, "D", "Aarts", "", 10},
                              Relation{2001, "C", "Groothandel", "", 20}})
      ovcodes::testing::raw_insert(Access::RELATIE, [&] {
        REL.NUMMER = r.number;
        REL.SOORT = r.kind;
        REL.NAAM = r.name;
        REL.RAYON = r.territory;
        REL.GROEP = static_cast<std::int16_t>(r.group);
        REL.PLAATS = "Sneek";
      });
    for (auto [code, name] : {std::pair{"N1", "Noord"}, std::pair{"Z1", "Zuid"}})
      ovcodes::testing::raw_insert(Access::RAYON, [&] {
        RAY.CODE = code;
        RAY.NAAM = name;
      });
    const rt::DateNum ref = reference;
    const Booking bookings[] = {
        // Open at 30 June: 30, 61 and 91 days old for 1001; 31, 90 days and a credit of 60 for
        // 1002; 10 days for 1003.
        {1, ref - 30, 1001, 501, "100.00"},
        {2, ref - 61, 1001, 503, "300.00"},
        {3, ref - 91, 1001, 505, "500.00"},
        {4, ref - 31, 1002, 502, "200.00"},
        {5, ref - 90, 1002, 504, "400.00"},
        {6, ref - 60, 1002, 506, "-50.00"},
        {7, ref - 10, 1003, 507, "70.00"},
        // Paid: 601 dated by its document of 5 January, paid on days 10 and 30 after it (end
        // day 20); 603 paid on days 10 and 15 (end 10 + 2.5, day 13); 1003 averages 16.5: 17.
        {10, day(2026, 1, 10), 1003, 601, "100.00", 1300, day(2026, 1, 5)},
        {11, day(2026, 1, 15), 1003, 601, "-50.00"},
        {12, day(2026, 2, 4), 1003, 601, "-50.00"},
        {13, day(2026, 1, 5), 1003, 603, "100.00"},
        {14, day(2026, 1, 15), 1003, 603, "-60.00"},
        {15, day(2026, 1, 20), 1003, 603, "-40.00"},
        // A credit note pays 604 in 10 days; 605's document is not there: it counts for nothing.
        {16, day(2026, 2, 1), 1002, 604, "100.00"},
        {17, day(2026, 2, 11), 1002, 604, "-100.00"},
        {18, day(2026, 2, 1), 1002, 605, "100.00", 1300, 0, 999},
        {19, day(2026, 2, 3), 1002, 605, "-100.00"},
        // An invoice of December 2025 paid in January 2026: 20 days, counted with the year before;
        // in 2026 alone an open credit, 172 days old at 30 June.
        {20, day(2025, 12, 20), 1004, 701, "100.00"},
        {21, day(2026, 1, 9), 1004, 701, "-100.00"},
        // A purchase invoice of the creditor, paid in part after 12 days.
        {22, day(2026, 3, 1), 2001, 801, "-242.00", 1600},
        {23, day(2026, 3, 13), 2001, 801, "200.00", 1600},
    };
    for (const Booking& b : bookings) {
      const std::int16_t year = static_cast<std::int16_t>(rt::year_of(b.date));
      ovcodes::testing::raw_insert(Access::DAGBOEKJOURNAAL, [&] {
        DBJ.ID = b.document;
        DBJ.BOEKJAAR = year;
        DBJ.DAGBOEK = 1;
        DBJ.STUKNUMMER = 100 + b.document;
        DBJ.VALUTA = "EUR";
        DBJ.DATUM = b.document_date != 0 ? b.document_date : b.date;
        DBJ.PERIODE = static_cast<std::uint8_t>(rt::month_of(b.date));
        DBJ.RELATIE = b.relation;
      });
      for (int line = 1; line <= 2; ++line)
        ovcodes::testing::raw_insert(Access::GROOTBOEKJOURNAAL, [&] {
          const rt::Decimal amount = *rt::Decimal::parse(b.amount);
          GBJ.ID = b.document;
          GBJ.REGEL = rt::Decimal(line);
          GBJ.BOEKJAAR = year;
          GBJ.DATUM = b.date;
          GBJ.PERIODE = static_cast<std::uint8_t>(rt::month_of(b.date));
          GBJ.REKENING = line == 1 ? b.account : 8000;
          GBJ.RELATIE = line == 1 ? b.relation : 0;
          GBJ.FACTUUR = line == 1 ? b.invoice : 0;
          GBJ.ORGID = line == 1 ? (b.origin >= 0 ? b.origin : b.document) : 0;
          GBJ.BEDRAG = line == 1 ? amount : -amount;
          GBJ.BEDRAGVV = GBJ.BEDRAG.value();
        });
    }
  }

  // The open items of `kind` at the reference date in this thread's work table, as the
  // window leaves them for its report.
  void gather(const char* kind) {
    work_ = Ovlogic::GETTEMPFILENAME(1);
    BST::OPENPOSTEN = work_;
    Ovlogic::PROCESSOPENPOSTEN(kind, std::to_string(reference), work_);
    BST::OPENPOSTEN = work_;
  }

  template <class F>
  Texts printed(const std::string& caption, F report) {
    return ovcodes::testing::preview_texts(*driver_, "Afdrukvoorbeeld " + caption, report);
  }
  template <class F>
  std::optional<rt::office::testing::XlsxSheet> sheet(F report) {
    return ovcodes::testing::opened_sheet(*driver_, *documents_, report);
  }

  void ageing();
  void payment_behaviour();
  void statement_window();
  void options_windows();

  std::string work_;
  std::shared_ptr<KeptFiles> documents_ = std::make_shared<KeptFiles>();
  std::shared_ptr<KeptDevices> devices_ = std::make_shared<KeptDevices>();
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
  std::shared_ptr<rt::report::Devices> previous_devices_;
};

TEST(ReceivableRules, TheAgeColumnsTakeTheirLimitItselfAndTheDayAfterItTheNext) {
  struct Case {
    std::int32_t age;
    int column;
  };
  for (const Case& c : {Case{0, 1}, Case{30, 1}, Case{31, 2}, Case{60, 2}, Case{61, 3}, Case{90, 3}, Case{91, 4},
                        Case{-5, 1}, Case{4000, 4}}) {
    SCOPED_TRACE(c.age);
    EXPECT_EQ(receivables::age_column(c.age, 30, 60, 90), c.column);
  }
  // Other limits move the edges with them.
  EXPECT_EQ(receivables::age_column(15, 14, 28, 56), 2);
  EXPECT_EQ(receivables::age_column(14, 14, 28, 56), 1);
}

TEST(ReceivableRules, APaymentInPartsMovesTheEndHalfwayAndAveragesRoundHalfAwayFromZero) {
  using receivables::average_days;
  using receivables::payment_end;
  const rt::DateNum start = day(2026, 1, 5);
  // 10 and 30 days give 20; then 40 gives 30; 10 and 15 give 13 (2.5 rounded up); a payment
  // before the end so far pulls it back, rounded away from it too.
  EXPECT_EQ(payment_end(0, start + 10), start + 10);
  EXPECT_EQ(payment_end(start + 10, start + 30), start + 20);
  EXPECT_EQ(payment_end(start + 20, start + 40), start + 30);
  EXPECT_EQ(payment_end(start + 10, start + 15), start + 13);
  EXPECT_EQ(payment_end(start + 10, start + 5), start + 7);
  struct Case {
    std::int64_t sum, count, average;
  };
  for (const Case& c : {Case{33, 2, 17}, Case{32, 2, 16}, Case{-33, 2, -17}, Case{10, 3, 3}, Case{5, 0, 0},
                        Case{40000 * 3, 3, 40000}}) {
    SCOPED_TRACE(c.sum);
    EXPECT_EQ(average_days(c.sum, c.count), c.average);
  }
}

void ReceivableReports::ageing() {
  world();
  gather("D");
  // A line per relation: 1001 100 | - | 300 | 500; 1002 - | 150 (200 - 50) | 400 | -; 1003 70;
  // 1004's credit of 2026 in column 4. The two of one name each keep their own line.
  const Texts page = printed("Openstaandeposten", [this] { BST::OPENPOSTEN = work_; ReportOuderdomsanalyse("D", reference, 30, 60, 90, "N", ""); });
  EXPECT_TRUE(has(page, "Ouderdomsanalyse debiteuren"));
  EXPECT_TRUE(has(page, "Peildatum: 30-06-2026"));
  for (const char* title : {"=< 30 dagen", "> 30 dagen", "> 60 dagen", "> 90 dagen", "Totaal E"})
    EXPECT_TRUE(has(page, title)) << title;
  EXPECT_EQ(after(page, "1001", 6), (Texts{"1001", "Bakker", "100,00", "300,00", "500,00", "900,00"}));
  EXPECT_EQ(after(page, "1002", 5), (Texts{"1002", "Bakker", "150,00", "400,00", "550,00"}));
  EXPECT_EQ(after(page, "1003", 4), (Texts{"1003", "Jansen", "70,00", "70,00"}));
  EXPECT_EQ(after(page, "1004", 4), (Texts{"1004", "Aarts", "-100,00", "-100,00"}));
  EXPECT_EQ(after(page, "Totaal:", 7), (Texts{"Totaal:", "E", "170,00", "150,00", "700,00", "400,00", "1.420,00"}));
  // The items print no line of their own.
  EXPECT_FALSE(has(page, "501"));
  // By name Aarts first, then the Bakkers by relation, then Jansen.
  const auto at = [&page](const char* t) { return std::find(page.begin(), page.end(), t) - page.begin(); };
  EXPECT_LT(at("1004"), at("1001"));
  EXPECT_LT(at("1001"), at("1002"));
  EXPECT_LT(at("1002"), at("1003"));

  // As PDF: the page's own title is the report's, a line per relation read as one.
  const std::filesystem::path pdf = folder_ / "ouderdom.pdf";
  {
    const ovcodes::testing::PdfFrontEnd front_end(pdf);
    auto run = driver_->start("Report", [this] {
      BST::OPENPOSTEN = work_;
      ReportOuderdomsanalyse("D", reference, 30, 60, 90, "U", "");
      return 0;
    });
    ovcodes::testing::save_preview_as_pdf(*driver_, "Afdrukvoorbeeld Openstaandeposten");
    (void)run.result();
  }
  ASSERT_TRUE(std::filesystem::exists(pdf));
  const std::string text = ovcodes::testing::pdf_text(pdf);
  for (const char* t : {"Ouderdomsanalyse debiteuren", "Peildatum: 30-06-2026", "blad: 1", "Totaal:"})
    EXPECT_NE(text.find(t), std::string::npos) << t << "\n" << text;
  EXPECT_NE(text.find("1.420,00"), std::string::npos) << text;

  // A territory: only its debtors, and its name in the header.
  const Texts north = printed("Openstaandeposten", [this] { BST::OPENPOSTEN = work_; ReportOuderdomsanalyse("D", reference, 30, 60, 90, "U", "N1"); });
  EXPECT_TRUE(has(north, "Rayon/verkoper: Noord"));
  EXPECT_TRUE(has(north, "1001"));
  EXPECT_FALSE(has(north, "1002"));

  // The sheet: a row per item, its balance as a number in its column only, the territory of
  // the debtor, the sums and the total of the four.
  const auto s = sheet([this] { BST::OPENPOSTEN = work_; ExcelOuderdomsanalyse("D", reference, 30, 60, 90, "U", ""); });
  ASSERT_TRUE(s.has_value());
  const auto rows = ovcodes::testing::sheet_cells(*s, 11, 14);
  EXPECT_EQ(rows[0], (Texts{"Debiteur", "Naam", "Adres", "Postcode", "Plaats", "Telefoon", "Factuur", "Datum", "Oud",
                            "<= 30 dagen", "> 30 dagen", "> 60 dagen", "> 90 dagen", "Rayon/verkoper"}));
  const std::string d = std::to_string(reference);
  struct Row {
    const char *invoice, *age;
    int column;
    const char *amount, *territory;
  };
  const std::vector<Row> expected = {{"501", "30", 9, "100", "Noord"},  {"503", "61", 11, "300", "Noord"},
                                     {"505", "91", 12, "500", "Noord"},  {"502", "31", 10, "200", "Zuid"},
                                     {"504", "90", 11, "400", "Zuid"},   {"506", "60", 10, "-50", "Zuid"},
                                     {"507", "10", 9, "70", "-"},        {"701", "172", 12, "-100", "-"}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].invoice);
    const Texts& r = rows[i + 1];
    EXPECT_EQ(r[6], expected[i].invoice);
    EXPECT_EQ(r[8], expected[i].age);
    for (int c = 9; c <= 12; ++c) EXPECT_EQ(r[static_cast<std::size_t>(c)], c == expected[i].column ? expected[i].amount : "-");
    EXPECT_EQ(r[13], expected[i].territory);
  }
  EXPECT_EQ(rows[9][7], "Totaal");
  ASSERT_NE(s->cell("J10"), nullptr);
  EXPECT_EQ(s->cell("J10")->formula, "SUM(J2:J9)");
  EXPECT_EQ(s->cell("M10")->formula, "SUM(M2:M9)");
  EXPECT_EQ(rows[10][7], "Totaal generaal");
  ASSERT_NE(s->cell("M11"), nullptr);
  EXPECT_EQ(s->cell("M11")->formula, "SUM(J10:M10)");

  // Creditors: their own first column, no territory column, and a territory narrows nothing.
  ovlogic::OpenItemsFile(work_).remove();
  gather("C");
  const auto c = sheet([this] { BST::OPENPOSTEN = work_; ExcelOuderdomsanalyse("C", reference, 30, 60, 90, "U", "N1"); });
  ASSERT_TRUE(c.has_value());
  const auto creditor = ovcodes::testing::sheet_cells(*c, 2, 14);
  EXPECT_EQ(creditor[0][0], "Crediteur");
  EXPECT_EQ(creditor[0][13], "-");
  EXPECT_EQ(creditor[1][0], "2001");
  EXPECT_EQ(creditor[1][8], "121");
  EXPECT_EQ(creditor[1][12], "-42");
  ovlogic::OpenItemsFile(work_).remove();
}

TEST_F(ReceivableReports, TheAgeingPutsEachItemInTheColumnOfItsAgeAndSumsPerRelation) { ageing(); }

TEST_F(ReceivableReports, TheAgeingIsTheSameOnTheDataServer) {
  if (!use_data_server()) return;
  ageing();
}

void ReceivableReports::payment_behaviour() {
  world();
  // 1002: the credit note's 10 days (605 without its document adds nothing); 1003: 20 and 13,
  // 16.5 rounded to 17; over both 13.5 rounded to 14. 1004's payment of 2026 alone counts not.
  const Texts page = printed("Saldilijst", [] { ReportBetalingsgedrag("D", 2026, 0, 0, 0, "P"); });
  EXPECT_TRUE(has(page, "Betalingsgedrag debiteuren"));
  EXPECT_TRUE(has(page, "Periode: 2026"));
  EXPECT_EQ(after(page, "1002", 7), (Texts{"1002", "Bakker", "604", "01-02-2026", "11-02-2026", "10 dgn", "10 dgn"}));
  EXPECT_FALSE(has(page, "605"));
  EXPECT_EQ(after(page, "1003", 7), (Texts{"1003", "Jansen", "601", "05-01-2026", "25-01-2026", "20 dgn", "20 dgn"}));
  // The relation's second invoice without its number and name again.
  EXPECT_EQ(after(page, "603", 5), (Texts{"603", "05-01-2026", "18-01-2026", "13 dgn", "17 dgn"}));
  EXPECT_EQ(after(page, "Gemiddeld:", 2), (Texts{"Gemiddeld:", "14 dgn"}));
  EXPECT_FALSE(has(page, "1004"));
  EXPECT_FALSE(has(page, "1001"));

  // As PDF: the days with their unit, the overall average under the relations.
  const std::filesystem::path pdf = folder_ / "betalingsgedrag.pdf";
  {
    const ovcodes::testing::PdfFrontEnd front_end(pdf);
    auto run = driver_->start("Report", [] {
      ReportBetalingsgedrag("D", 2026, 0, 0, 0, "P");
      return 0;
    });
    ovcodes::testing::save_preview_as_pdf(*driver_, "Afdrukvoorbeeld Saldilijst");
    (void)run.result();
  }
  const std::string text = ovcodes::testing::pdf_text(pdf);
  for (const char* t : {"Betalingsgedrag debiteuren", "Periode: 2026", "13 dgn", "17 dgn", "Gemiddeld:", "14 dgn"})
    EXPECT_NE(text.find(t), std::string::npos) << t << "\n" << text;

  // One relation with the year before: 701 of December paid in January counts, 20 days.
  const auto s = sheet([] { ReportBetalingsgedrag("D", 2026, 1, 1004, 0, "E"); });
  ASSERT_TRUE(s.has_value());
  const auto rows = ovcodes::testing::sheet_cells(*s, 3, 7);
  EXPECT_EQ(rows[0], (Texts{"Debiteur", "Naam", "Factuur", "Startdatum", "Einddatum", "Termijn", "gemiddeld"}));
  EXPECT_EQ(Texts(rows[1].begin(), rows[1].begin() + 3), (Texts{"1004", "Aarts", "701"}));
  EXPECT_EQ(Texts(rows[1].begin() + 5, rows[1].end()), (Texts{"20", "20"}));
  // The dates as dates, 20 days apart.
  ASSERT_NE(s->cell("D2"), nullptr);
  ASSERT_NE(s->cell("E2"), nullptr);
  EXPECT_EQ(std::stol(s->cell("E2")->value) - std::stol(s->cell("D2")->value), 20);
  EXPECT_EQ(rows[2][5], "Gemiddeld");
  EXPECT_EQ(rows[2][6], "20");

  // The short list: a line per relation; the creditor's payment turned like a debtor's.
  const auto short_list = sheet([] { ReportBetalingsgedrag("D", 2026, 0, 0, 1, "E"); });
  ASSERT_TRUE(short_list.has_value());
  EXPECT_EQ(ovcodes::testing::sheet_cells(*short_list, 4, 3),
            (std::vector<Texts>{{"Debiteur", "Naam", "Termijn"},
                                {"1002", "Bakker", "10"},
                                {"1003", "Jansen", "17"},
                                {"-", "Gemiddeld", "14"}}));
  const Texts creditors = printed("Saldilijst", [] { ReportBetalingsgedrag("C", 2026, 0, 0, 1, "P"); });
  EXPECT_TRUE(has(creditors, "Betalingsgedrag crediteuren"));
  EXPECT_EQ(after(creditors, "2001", 3), (Texts{"2001", "Groothandel", "12 dgn"}));
  // A year without lines: no sheet.
  EXPECT_FALSE(sheet([] { ReportBetalingsgedrag("D", 2024, 0, 0, 0, "E"); }).has_value());
}

TEST_F(ReceivableReports, ThePaymentBehaviourTakesTheHalfwayEndOfEachInvoiceAndAveragesPerRelation) {
  payment_behaviour();
}

TEST_F(ReceivableReports, ThePaymentBehaviourIsTheSameOnTheDataServer) {
  if (!use_data_server()) return;
  payment_behaviour();
}

void ReceivableReports::statement_window() {
  world();
  GLO::TIKKIEACTIEF = 1;
  ovcodes::testing::raw_insert(Access::RELATIE, [] {
    REL.NUMMER = 1005;
    REL.SOORT = "D";
    REL.NAAM = "De Vries";
    REL.EMAIL = "boekhouding@devries.nl";
    REL.BETAALVERZOEKAANMANING = 1;
  });
  auto run = driver_->start("PresetRekeningoverzicht", [] {
    PresetRekeningoverzicht();
    return 0;
  });
  Screen w = run.screen();
  EXPECT_EQ(w.caption(), "Afdrukken rekeningoverzicht");
  w.type("?LOC:Relatie", "1005");
  EXPECT_EQ(rt::stripped(w.text("?REL:Naam")), "De Vries");
  // Per output: preview, copy, printer, layout, the mail's controls, the payment request.
  struct State {
    const char* output;
    bool preview, copy, printer, layout, mail, payment;
  };
  for (const State& s : {State{"Excel", false, false, false, false, false, false},
                         State{"E-mail", false, false, false, false, true, true},
                         State{"Printer", true, true, true, true, false, false},
                         State{"E-mail", false, true, false, true, true, true}}) {
    SCOPED_TRACE(s.output);
    w.choose("?Uitvoer", s.output);
    EXPECT_EQ(w.enabled("?LOC:VoorbeeldOpScherm"), s.preview);
    EXPECT_EQ(w.enabled("?LOC:Kopie"), s.copy);
    EXPECT_EQ(w.enabled("?LOC:PRINTER"), s.printer);
    EXPECT_EQ(w.enabled("?BUTTON:PRINTER"), s.printer);
    EXPECT_EQ(w.enabled("?LAY:Omschrijving"), s.layout);
    EXPECT_EQ(!w.hidden("?LOC:EMAIL"), s.mail);
    EXPECT_EQ(!w.hidden("?GLO:SENDBYOUTLOOK"), s.mail);
    EXPECT_EQ(!w.hidden("?LOC:Betaalverzoek"), s.payment);
    if (s.mail) {
      EXPECT_EQ(rt::stripped(w.value("?LOC:EMAIL")), "boekhouding@devries.nl");
    }
    // The debtor asks for payment requests with its statements.
    if (s.payment) {
      EXPECT_EQ(rt::stripped(w.value("?LOC:Betaalverzoek")), "1");
    }
    if (!s.preview) {
      EXPECT_EQ(rt::stripped(w.value("?LOC:VoorbeeldOpScherm")), "0");
    }
  }
  // A creditor is refused at OK, the debtor entry selected again.
  w.type("?LOC:Relatie", "2001");
  w.press("?OK");
  Screen box = run.screen();
  EXPECT_EQ(box.message().text, "U heeft een ongeldige debiteur opgegeven.");
  box.answer(rt::MessageAnswer::Ok);
  EXPECT_EQ(w.focus(), "?LOC:Relatie");
  // A debtor's sheet: its open items from row 4 under the heading, the sums under them.
  w.type("?LOC:Relatie", "1001");
  w.choose("?Uitvoer", "Excel");
  w.press("?OK");
  run.result();
  EXPECT_TRUE(BST::OPENPOSTEN.empty());
  const auto opened = documents_->opened();
  ASSERT_EQ(opened.size(), 1u);
  const auto s = rt::office::testing::read_xlsx(opened.back()).at(0);
  const auto rows = ovcodes::testing::sheet_cells(s, 7, 8);
  EXPECT_EQ(rows[0][0], "Rekeningoverzicht debiteur: 1001 Bakker per 30-06-2026");
  EXPECT_EQ(rows[2], (Texts{"Factuur", "Datum", "Vervaldatum", "Oud", "Vervallen", "Debet", "Credit", "Saldo"}));
  EXPECT_EQ(rows[3][0], "501");
  EXPECT_EQ(rows[3][7], "100");
  EXPECT_EQ(rows[5][0], "505");
  EXPECT_EQ(rows[6][4], "Totaal");
  ASSERT_NE(s.cell("H7"), nullptr);
  EXPECT_EQ(s.cell("H7")->formula, "SUM(H4:H6)");

  // The statement itself is the document library's: a stand-in records each call and answers
  // as told. Paper with its copy: the copy without preview, address or payment request.
  std::vector<std::vector<std::string>> calls;
  std::uint8_t answer = 1;
  struct Finder {
    ~Finder() { ovbase::set_procedure_finder(nullptr); }
  } const uninstalled_after;
  // The debtor lookup answers with `chosen`, or is cancelled where it is 0.
  std::int32_t chosen = 0;
  std::vector<std::string> looked_up;
  ovbase::set_procedure_finder([&](std::string_view name) -> ovbase::NamedProcedure {
    if (name == "SelectRelatie")
      return [&](const std::vector<std::string>& a) {
        looked_up.push_back(a.empty() ? std::string() : a[0]);
        REL.clear();
        REL.NUMMER = chosen;
        GLOBALRESPONSE = chosen != 0 ? 1 : 2;
        return rt::ui::Result();
      };
    if (name != "ReportRekeningOverzicht") return {};
    return [&calls, &answer](const std::vector<std::string>& a) {
      calls.push_back(a);
      return rt::ui::Result::of_byte(answer);
    };
  });
  {
    // A number that names no relation opens the debtors' lookup: its choice is taken, a cancel
    // leaves the focus on the number.
    auto run = driver_->start("PresetRekeningoverzicht", [] {
      PresetRekeningoverzicht();
      return 0;
    });
    Screen l = run.screen();
    chosen = 1005;
    l.type("?LOC:Relatie", "4444");
    EXPECT_EQ(rt::stripped(l.value("?LOC:Relatie")), "1005");
    EXPECT_EQ(rt::stripped(l.text("?REL:Naam")), "De Vries");
    chosen = 0;
    l.type("?LOC:Relatie", "4445");
    EXPECT_EQ(l.focus(), "?LOC:Relatie");
    EXPECT_EQ(rt::stripped(l.text("?REL:Naam")), "");
    EXPECT_EQ(looked_up, (std::vector<std::string>{"D", "D"}));
    l.press("?Annuleren");
    run.result();
  }
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "LayoutRekeningoverzicht", "3"), 0);
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "LayoutRekeningoverzichtEmail", "4"), 0);
  const std::string date = std::to_string(reference);
  struct Case {
    const char* name;
    const char* output;
    std::uint8_t answer;
    std::vector<std::vector<std::string>> calls;
    bool closes;
    std::uint8_t payments = 1;  // GLO:TIKKIEACTIEF
  };
  const std::vector<Case> cases = {
      {"paper with a copy", "Printer", 1,
       {{"3", "0", "0", "1", "0", date, "", "1005", "0"}, {"3", "1", "0", "1", "0", date, "", "1005"}}, true},
      // A mail in the mail layout to the debtor's address, with the payment request it asks.
      {"a mail with a copy", "E-mail", 1,
       {{"4", "0", "0", "1", "0", date, "boekhouding@devries.nl", "1005", "1"}, {"4", "1", "0", "1", "0", date, "", "1005"}},
       true},
      // Payment requests switched off: no box, and the statement is asked for none.
      {"a mail without payment requests", "E-mail", 1,
       {{"4", "0", "0", "1", "0", date, "boekhouding@devries.nl", "1005", "0"}, {"4", "1", "0", "1", "0", date, "", "1005"}},
       true, 0},
      // Not produced: no copy, the window stays open.
      {"cancelled", "Printer", 0, {{"3", "0", "0", "1", "0", date, "", "1005", "0"}}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    calls.clear();
    answer = k.answer;
    GLO::TIKKIEACTIEF = k.payments;
    auto paper = driver_->start("PresetRekeningoverzicht", [] {
      PresetRekeningoverzicht();
      return 0;
    });
    Screen p = paper.screen();
    EXPECT_EQ(p.value("?Uitvoer"), "P");
    EXPECT_EQ(p.value("?LAY:Omschrijving"), "3");
    p.type("?LOC:Relatie", "1005");
    p.check("?LOC:VoorbeeldOpScherm", false);
    p.check("?LOC:Kopie", true);
    p.check("?LOC:Vervallen", true);
    p.choose("?Uitvoer", k.output);
    EXPECT_EQ(p.hidden("?LOC:Betaalverzoek"), k.output != std::string("E-mail") || k.payments == 0);
    p.press("?OK");
    if (!k.closes) {
      EXPECT_EQ(p.caption(), "Afdrukken rekeningoverzicht");
      p.press("?Annuleren");
    }
    paper.result();
    EXPECT_EQ(calls, k.calls);
  }
}

TEST_F(ReceivableReports, TheStatementWindowFollowsItsOutputAndRefusesACreditor) { statement_window(); }

TEST_F(ReceivableReports, TheStatementWindowIsTheSameOnTheDataServer) {
  if (!use_data_server()) return;
  statement_window();
}

// The ageing window keeps its limits increasing, offers a territory to debtors only, and keeps
// output and order; the payment-behaviour window's relation and previous year only for one
// relation, with the words of its kind.
void ReceivableReports::options_windows() {
  world();
  (void)rt::default_ini().put("Uitvoer", "Ouderdomsanalyse", "P");
  (void)rt::default_ini().put("Sortering", "Ouderdomsanalyse", "U");
  auto run = driver_->start("PresetOuderdomsanalyse", [] {
    PresetOuderdomsanalyse("D");
    return 0;
  });
  Screen w = run.screen();
  EXPECT_EQ(w.caption(), "Afdrukken ouderdomsanalyse debiteuren");
  struct Range {
    const char* spin;
    int low, high;
  };
  const auto ranges = [&w](std::initializer_list<Range> expected) {
    for (const Range& r : expected) {
      SCOPED_TRACE(r.spin);
      EXPECT_EQ(w.control(r.spin).low, r.low);
      EXPECT_EQ(w.control(r.spin).high, r.high);
    }
  };
  ranges({{"?LOC:Kolom2", 0, 59}, {"?LOC:Kolom3", 31, 89}, {"?LOC:Kolom4", 61, 9999}});
  w.type("?LOC:Kolom3", "45");
  ranges({{"?LOC:Kolom2", 0, 44}, {"?LOC:Kolom3", 31, 89}, {"?LOC:Kolom4", 46, 9999}});
  w.type("?LOC:Rayon", "N1");
  EXPECT_EQ(rt::stripped(w.text("?RAY:Naam")), "Noord");
  w.choose("?LOC:Sorteer", "Naam");
  w.choose("?Uitvoer", "Excel");
  w.press("?OK");
  run.result();
  EXPECT_EQ(rt::default_ini().get("Uitvoer", "Ouderdomsanalyse", ""), "E");
  EXPECT_EQ(rt::default_ini().get("Sortering", "Ouderdomsanalyse", ""), "N");
  auto opened = documents_->opened();
  ASSERT_EQ(opened.size(), 1u);
  // Noord's items only; 503 at 61 days is in column 3 of 45 days and over.
  const auto rows = ovcodes::testing::sheet_cells(rt::office::testing::read_xlsx(opened.back()).at(0), 5, 13);
  EXPECT_EQ(rows[0][11], "> 45 dagen");
  EXPECT_EQ((Texts{rows[1][6], rows[2][6], rows[3][6], rows[4][7]}), (Texts{"501", "503", "505", "Totaal"}));
  EXPECT_EQ(rows[2][11], "300");
  documents_->clear();

  auto creditors = driver_->start("PresetOuderdomsanalyse", [] {
    PresetOuderdomsanalyse("C");
    return 0;
  });
  Screen c = creditors.screen();
  EXPECT_EQ(c.caption(), "Afdrukken ouderdomsanalyse crediteuren");
  EXPECT_EQ(c.value("?Uitvoer"), "E");
  EXPECT_EQ(c.value("?LOC:Sorteer"), "N");
  EXPECT_ANY_THROW((void)c.control("?LOC:Rayon"));
  c.press("?Annuleren");
  creditors.result();

  (void)rt::default_ini().put("Uitvoer", "Betalingsgedrag", "P");
  auto behaviour = driver_->start("PresetBetalingsgedrag", [] {
    PresetBetalingsgedrag("C");
    return 0;
  });
  Screen b = behaviour.screen();
  EXPECT_EQ(b.caption(), "Betalingsgedrag crediteuren");
  EXPECT_EQ(b.text("?LOC:RelatieFilter"), "Slechts één crediteur afdrukken");
  EXPECT_EQ(b.tooltip("?Button:Relatie"), "Selecteer een crediteur");
  for (const char* control : {"?LOC:Relatie", "?Button:Relatie", "?LOC:BoekjaarVorig"}) EXPECT_FALSE(b.enabled(control)) << control;
  b.check("?LOC:RelatieFilter", true);
  for (const char* control : {"?LOC:Relatie", "?Button:Relatie", "?LOC:BoekjaarVorig"}) EXPECT_TRUE(b.enabled(control)) << control;
  b.type("?LOC:Relatie", "2001");
  EXPECT_EQ(rt::stripped(b.text("?REL:Naam")), "Groothandel");
  // Unticking forgets the relation and the year before.
  b.check("?LOC:BoekjaarVorig", true);
  b.check("?LOC:RelatieFilter", false);
  EXPECT_EQ(rt::stripped(b.value("?LOC:BoekjaarVorig")), "0");
  EXPECT_EQ(rt::stripped(b.text("?REL:Naam")), "");
  b.check("?LOC:RelatieFilter", true);
  b.type("?LOC:Relatie", "2001");
  b.check("?LOC:Verkort", true);
  b.choose("?Uitvoer", "Excel");
  b.press("?OK");
  behaviour.result();
  EXPECT_EQ(rt::default_ini().get("Uitvoer", "Betalingsgedrag", ""), "E");
  opened = documents_->opened();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(ovcodes::testing::sheet_cells(rt::office::testing::read_xlsx(opened.back()).at(0), 2, 3),
            (std::vector<Texts>{{"Crediteur", "Naam", "Termijn"}, {"2001", "Groothandel", "12"}}));
  for (const char* key : {"Ouderdomsanalyse", "Betalingsgedrag"}) (void)rt::default_ini().put("Uitvoer", key, "P");
  (void)rt::default_ini().put("Sortering", "Ouderdomsanalyse", "U");
}

TEST_F(ReceivableReports, TheOptionsWindowsKeepTheirLimitsChoicesAndKinds) { options_windows(); }

TEST_F(ReceivableReports, TheOptionsWindowsAreTheSameOnTheDataServer) {
  if (!use_data_server()) return;
  options_windows();
}

}  // namespace receivable_reports_test
}  // namespace ovledger::testing
