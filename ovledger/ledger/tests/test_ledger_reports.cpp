// The ledger reports: the journal printed and as a sheet (the entry's period decides, line 0
// included, a relation's line, zero as a blank credit, the totals row two rows down), the
// recapitulations (period 0, a line booked in another period than its entry, totals only) and
// their options windows (periods, the opening-balance journal, the kept output, the journal
// that must be given), on both stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovcodes/tests/finance_fixture.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovcodes/tests/report_support.h"
#include "ovcodes/tests/screens_support.h"
#include "ovledger/ledger/ledger_reports.h"
#include "ovledger/ovledger.h"
#include "runtime/core/date.h"
#include "runtime/core/default_ini.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/office/desktop_open.h"
#include "runtime/report/devices.h"
#include "runtime/report/preview.h"
#include "tests/report_fixture.h"
#include "tests/xlsx_reader.h"

namespace ovledger::testing {
namespace ledger_reports_test {

using ovcodes::testing::KeptDevices;
using ovcodes::testing::KeptFiles;
using rt::office::testing::XlsxSheet;
using rt::ui::testing::Screen;
using Texts = std::vector<std::string>;

std::string bare(std::string_view t) {
  t = rt::rtrim(t);
  t.remove_prefix(std::min(t.find_first_not_of(' '), t.size()));
  return std::string(t);
}

struct Line {
  std::int32_t id;
  int line;
  int period;
  std::int32_t account;
  const char* amount;
  std::int32_t relation = 0;
  int cost_centre = 0;
  const char* description = "";
};

struct Entry {
  std::int32_t id;
  int journal;
  std::int32_t document;
  int period;
  std::int32_t invoice = 0;
};

// Memorial journal 6 of 2026: entry 1 (document 10, period 2) with a relation's line and a
// line of period 3; entry 2 (document 11, period 2) with a zero line; entry 3 (document 12,
// period 5); the opening balance entry 4 (period 0) in journal 9.
class LedgerReportsTest : public ovcodes::testing::FinanceTest {
protected:
  void SetUp() override {
    FinanceTest::SetUp();
    Ovledger::load();
    Ovledger::INIT(&ovcodes::testing::program_errors(), &ovcodes::testing::program_settings());
    GLO::ADMINVALUTA = "EUR";
    GLO::ADMINMUNT = "E";
    GLO::BOEKJAAR = 2026;
    previous_opener_ = rt::office::set_document_opener(documents_);
    previous_devices_ = rt::report::set_devices(std::make_shared<KeptDevices>());
  }
  // Stored on the store the test runs on: after use_data_server() where it asks for it.
  void world() {
    accounts({{1600, "Crediteuren"}, {4000, "Kantoorkosten"}, {4100, "Huisvesting"}, {900, "Eigen vermogen"}, {4200, "Reiskosten"},
              {1610, "Crediteuren buitenland"}, {7000, "Inkopen"}, {1700, "Voorbelasting"}});
    journals({{6, "Memoriaal", "M"}, {9, "Openingsbalans", "O"}, {3, "Inkoop", "I"}});
    for (auto [code, sign] : {std::pair{"EUR", "E"}, std::pair{"USD", "$"}})
      ovcodes::testing::raw_insert(Access::VALUTA, [&] {
        VAL.CODE = code;
        VAL.MUNT = sign;
      });
    for (auto [code, name] : {std::pair{1, "BTW hoog"}, std::pair{2, "BTW laag"}})
      ovcodes::testing::raw_insert(Access::BTWCODE, [&] {
        BTW.CODE = static_cast<std::uint8_t>(code);
        BTW.OMSCHRIJVING = name;
      });
    ovcodes::testing::raw_insert(Access::RELATIE, [] {
      REL.NUMMER = 2001;
      REL.SOORT = "C";
      REL.NAAM = "Jansen";
    });
    for (auto [n, name] : {std::pair{1, "Kantoor"}, std::pair{2, "Magazijn"}})
      ovcodes::testing::raw_insert(Access::KOSTENPLAATS, [&] {
        KST.NUMMER = static_cast<std::int16_t>(n);
        KST.NAAM = name;
      });
    for (const Entry& e : {Entry{1, 6, 10, 2, 501}, Entry{2, 6, 11, 2}, Entry{3, 6, 12, 5}, Entry{4, 9, 1, 0},
                          Entry{5, 6, 13, 6}, Entry{6, 3, 20, 4, 9001}, Entry{7, 3, 21, 4, 9002},
                          Entry{8, 3, 22, 4, 9003}, Entry{9, 3, 23, 8, 9004}})
      ovcodes::testing::raw_insert(Access::DAGBOEKJOURNAAL, [&] {
        DBJ.ID = e.id;
        DBJ.BOEKJAAR = 2026;
        DBJ.DAGBOEK = static_cast<std::uint8_t>(e.journal);
        DBJ.STUKNUMMER = e.document;
        DBJ.PERIODE = static_cast<std::uint8_t>(e.period);
        DBJ.DATUM = rt::make_date(2026, e.period == 0 ? 1 : e.period, 10);
        DBJ.FACTUUR = e.invoice;
        const bool dollars = e.id == 5 || e.id == 7;
        DBJ.VALUTA = dollars ? "USD" : "EUR";
        DBJ.KOERS = dollars ? *rt::Decimal::parse("1.1") : rt::Decimal(1);
        DBJ.RELATIE = e.journal == 3 ? 2001 : 0;
      });
    for (const Line& l : {Line{1, 0, 2, 1600, "-121.00", 2001, 0, "Tegenboeking"},
                          Line{1, 1, 2, 4000, "100.00", 0, 1, "Papier"},
                          Line{1, 2, 3, 4100, "21.00", 0, 2, "Later"},
                          Line{2, 0, 2, 4000, "-40.00", 0, 1, "Correctie"},
                          Line{2, 1, 2, 4100, "40.00", 0, 0, "Huur"},
                          Line{2, 2, 2, 4100, "0", 0, 0, "Nul"},
                          Line{3, 0, 5, 4000, "-7.50", 0, 0, "Mei"},
                          Line{3, 1, 5, 4100, "7.50", 0, 0, "Mei"},
                          Line{4, 0, 0, 900, "-500.00", 0, 0, "Begin"},
                          Line{4, 1, 0, 4000, "500.00", 0, 2, "Begin"},
                          Line{5, 0, 6, 1600, "-65.00", 0, 0, "Reis"},
                          Line{5, 1, 6, 4200, "100.00", 0, 0, "Trein"},
                          Line{5, 2, 6, 4200, "-40.00", 0, 0, "Retour"},
                          Line{5, 3, 13, 4200, "5.00", 0, 0, "Afsluiting"},
                          Line{6, 0, 4, 1610, "-121.00"},
                          Line{6, 1, 4, 7000, "100.00"},
                          Line{6, 2, 4, 1700, "21.00"},
                          Line{7, 0, 4, 1610, "-143.10"},
                          Line{7, 1, 4, 7000, "110.00"},
                          Line{7, 2, 4, 1700, "23.10"},
                          Line{7, 3, 4, 7000, "10.00"},
                          Line{8, 0, 4, 1610, "-60.50"},
                          Line{8, 1, 4, 7000, "50.00"},
                          Line{8, 2, 4, 1700, "10.50"},
                          Line{9, 0, 8, 1610, "-10.00"},
                          Line{9, 1, 8, 7000, "10.00"}})
      ovcodes::testing::raw_insert(Access::GROOTBOEKJOURNAAL, [&] {
        GBJ.ID = l.id;
        GBJ.REGEL = rt::Decimal(l.line);
        GBJ.BOEKJAAR = 2026;
        GBJ.PERIODE = static_cast<std::uint8_t>(l.period);
        GBJ.DATUM = rt::make_date(2026, l.period == 0 ? 1 : l.period, 10);
        GBJ.REKENING = l.account;
        GBJ.RELATIE = l.relation;
        GBJ.KOSTENPLAATS = static_cast<std::int16_t>(l.cost_centre);
        GBJ.OMSCHRIJVING = l.description;
        GBJ.BEDRAG = *rt::Decimal::parse(l.amount);
        GBJ.BEDRAGVV = *rt::Decimal::parse(l.amount);
        // The train ticket's VAT and the purchases', in the entries' own currencies: code 2
        // met before code 1.
        struct Vat {
          std::int32_t id;
          int line, code;
          const char* amount;
        };
        for (const Vat& v : {Vat{5, 1, 1, "21.00"}, Vat{6, 1, 2, "21.00"}, Vat{7, 1, 1, "21.00"}, Vat{8, 1, 2, "10.50"}})
          if (l.id == v.id && l.line == v.line) {
            GBJ.BTWCODE = static_cast<std::uint8_t>(v.code);
            GBJ.BTWBEDRAG = *rt::Decimal::parse(v.amount);
          }
        // The dollar entry's own amounts.
        if (l.id == 7 && l.line == 1) GBJ.BEDRAGVV = *rt::Decimal::parse("100.00");
        if (l.id == 7 && l.line == 2) GBJ.BEDRAGVV = *rt::Decimal::parse("21.00");
      });
  }
  void TearDown() override {
    rt::report::set_devices(previous_devices_);
    rt::office::set_document_opener(previous_opener_);
    GLO::ADMINVALUTA = "";
    GLO::ADMINMUNT = "";
    Ovledger::KILL();
    Ovledger::unload();
    FinanceTest::TearDown();
  }

  // The journal in the buffer, as the entries list leaves it.
  static void journal_in_buffer(int number) {
    const rt::OpenGuard use(*Access::DAGBOEK, {.report = false});
    DGB.NUMMER = static_cast<std::uint8_t>(number);
    ASSERT_EQ(Access::DAGBOEK->try_fetch(DGB.NummerKey), rt::data::Status::Ok);
  }

  // The first page of the report's print preview, its texts in reading order.
  template <class F>
  Texts printed(const std::string& title, F report) {
    return ovcodes::testing::preview_texts(*driver_, "Afdrukvoorbeeld " + title, report);
  }

  template <class F>
  std::optional<XlsxSheet> sheet(F report) {
    auto run = driver_->start("Report", [report] {
      report();
      return 0;
    });
    run.result();
    const auto opened = documents_->opened();
    documents_->clear();
    if (opened.empty()) return std::nullopt;
    return rt::office::testing::read_xlsx(opened.back()).at(0);
  }

  void journal_printed_and_sheet();
  void recapitulations();
  void ledger_card();
  void cost_centre_card();
  void entry_print();
  void invoice_book();

  std::shared_ptr<KeptFiles> documents_ = std::make_shared<KeptFiles>();
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
  std::shared_ptr<rt::report::Devices> previous_devices_;
};

Texts after(const Texts& texts, const std::string& first, std::size_t n) {
  const auto it = std::find(texts.begin(), texts.end(), first);
  if (it == texts.end()) return {"(" + first + " not printed)"};
  return Texts(it, std::min(texts.end(), it + static_cast<std::ptrdiff_t>(n)));
}
bool has(const Texts& texts, const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); }

void LedgerReportsTest::journal_printed_and_sheet() {
  world();
  // Periods 2 to 2: entry 3 (period 5) stays out; entry 1's line of period 3 is in, as its
  // entry's period decides.
  const Texts page = printed("Journaal", [] {
    journal_in_buffer(6);
    ReportDagboekJournaal(2026, 2, 2);
  });
  EXPECT_TRUE(has(page, "Dagboek: 6 Memoriaal"));
  EXPECT_TRUE(has(page, "Periode: 2 t/m 2"));
  // Line 0 with its relation: number, name with the account; document fields on the first
  // line of the document only.
  EXPECT_EQ(after(page, "10", 6), (Texts{"10", "501", "2001", "Jansen (1600)", "121,00", "2"}));
  EXPECT_EQ(after(page, "Kantoorkosten", 3), (Texts{"Kantoorkosten", "100,00", "3"}));
  // The next document's first line: its own number and no invoice of the one before.
  EXPECT_EQ(after(page, "11", 4), (Texts{"11", "4000", "Kantoorkosten", "40,00"}));
  EXPECT_TRUE(has(page, "Huisvesting"));
  EXPECT_FALSE(has(page, "12"));
  EXPECT_FALSE(has(page, "7,50"));
  // The zero line is a blank credit; balanced entries give equal totals.
  EXPECT_EQ(std::count(page.begin(), page.end(), "161,00"), 2);

  const auto s = sheet([] {
    journal_in_buffer(6);
    ExcelDagboekJournaal("2026", "2", "2");
  });
  ASSERT_TRUE(s.has_value());
  const auto rows = ovcodes::testing::sheet_cells(*s, 9, 9);
  EXPECT_EQ(rows[0], (Texts{"Periode", "Datum", "Stuknummer", "Factuur", "Rekening", "Naam", "Debet", "Credit",
                            "Kostenplaats"}));
  // Each line with its own names only: a relation's, an account's, a cost centre's or none,
  // whatever the line before named. The zero line writes its zero in the credit column.
  EXPECT_EQ(std::vector<Texts>(rows.begin() + 1, rows.begin() + 7),
            (std::vector<Texts>{{"2", "46063", "10", "-", "2001", "Jansen", "-", "121", "-"},
                                {"2", "46063", "10", "-", "4000", "Kantoorkosten", "100", "-", "Kantoor"},
                                {"3", "46091", "10", "-", "4100", "Huisvesting", "21", "-", "Magazijn"},
                                {"2", "46063", "11", "-", "4000", "Kantoorkosten", "-", "40", "Kantoor"},
                                {"2", "46063", "11", "-", "4100", "Huisvesting", "40", "-", "-"},
                                {"2", "46063", "11", "-", "4100", "Huisvesting", "-", "0", "-"}}));
  // One empty row, then the totals over it.
  EXPECT_EQ(rows[7], Texts(9, "-"));
  EXPECT_EQ(rows[8][5], "Totaal");
  ASSERT_NE(s->cell("G9"), nullptr);
  EXPECT_EQ(s->cell("G9")->formula, "SUM(G2:G8)");
  EXPECT_EQ(s->cell("H9")->formula, "SUM(H2:H8)");
  EXPECT_EQ(s->cell("G3")->number_format, "#,##0.00");

  // No entry in the range: no sheet.
  EXPECT_FALSE(sheet([] {
    journal_in_buffer(6);
    ExcelDagboekJournaal("2026", "7", "12");
  }).has_value());
}

TEST_F(LedgerReportsTest, TheJournalTakesTheEntriesOfItsPeriodsWithAllTheirLinesAndTotalsThem) {
  journal_printed_and_sheet();
}

TEST_F(LedgerReportsTest, TheJournalIsTheSameOnTheDataServer) {
  if (!use_data_server()) return;
  journal_printed_and_sheet();
}

void LedgerReportsTest::recapitulations() {
  world();
  // Periods 0 to 12: the opening balance's lines are in; 1 to 12 leaves them out.
  auto s = sheet([] { ReportRecapitulatieGrootboek(2026, 0, 12, "E"); });
  ASSERT_TRUE(s.has_value());
  auto rows = ovcodes::testing::sheet_cells(*s, 12, 3);
  EXPECT_EQ(rows[1], (Texts{"900", "Eigen vermogen", "0"}));
  s = sheet([] { ReportRecapitulatieGrootboek(2026, 1, 12, "E"); });
  ASSERT_TRUE(s.has_value());
  rows = ovcodes::testing::sheet_cells(*s, 2, 10);
  EXPECT_EQ(rows[0], (Texts{"Rekening", "Naam", "Periode", "Datum", "Dagboek", "Stuknummer", "Omschrijving", "Debet",
                            "Credit", "Saldo"}));
  EXPECT_EQ(rows[1], (Texts{"1600", "Crediteuren", "2", "46063", "Memoriaal", "10", "Tegenboeking", "-", "121", "-121"}));
  // The dollar entry's train ticket: its VAT in the administration's currency, at the entry's
  // rate, from the fields the report reads of the line and the entry.
  rows = ovcodes::testing::sheet_cells(*s, 30, 12);
  const auto train = std::find_if(rows.begin(), rows.end(), [](const Texts& r) { return r[6] == "Trein"; });
  ASSERT_NE(train, rows.end());
  EXPECT_EQ(*train, (Texts{"4200", "Reiskosten", "6", "46183", "Memoriaal", "13", "Trein", "100", "-", "100", "1",
                           "23.1"}));

  // A line of period 3 in an entry of period 2: in the account and cost-centre
  // recapitulations of period 3, not in the journal's.
  s = sheet([] { ReportRecapitulatieGrootboek(2026, 3, 3, "E"); });
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(ovcodes::testing::sheet_cells(*s, 3, 1), (std::vector<Texts>{{"Rekening"}, {"4100"}, {"-"}}));
  s = sheet([] { ReportRecapitulatieGrootboekKostenplaats(2026, 3, 3, 0, "E"); });
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(ovcodes::testing::sheet_cells(*s, 3, 2), (std::vector<Texts>{{"Kostenplaats", "Naam"}, {"2", "Magazijn"}, {"-", "-"}}));
  EXPECT_FALSE(sheet([] { ReportRecapitulatieDagboek(6, 2026, 3, 3, "E"); }).has_value());

  // Per account: the account's group with its sums.
  const Texts page = printed("Recapitulatie grootboek", [] { ReportRecapitulatieGrootboek(2026, 1, 12, "P"); });
  EXPECT_TRUE(has(page, "Boekjaar: 2026"));
  EXPECT_TRUE(has(page, "Huisvesting"));
  // 4100: 21,00 + 40,00 + 0 + 7,50 debit.
  EXPECT_TRUE(has(page, "68,50"));

  // Per cost centre, totals only: one line per cost centre, no detail, no "Totaal".
  const Texts totals = printed("Recapitulatie kostenplaatsen",
                               [] { ReportRecapitulatieGrootboekKostenplaats(2026, 0, 12, 1, "P"); });
  EXPECT_FALSE(has(totals, "Totaal"));
  EXPECT_FALSE(has(totals, "Papier"));
  EXPECT_EQ(after(totals, "Kantoor", 4), (Texts{"Kantoor", "100,00", "40,00", "60,00"}));
  EXPECT_EQ(after(totals, "Magazijn", 4), (Texts{"Magazijn", "521,00", "0,00", "521,00"}));
}

TEST_F(LedgerReportsTest, TheRecapitulationsTakeTheirPeriodAndGroupPerAccountJournalAndCostCentre) {
  recapitulations();
}

TEST_F(LedgerReportsTest, TheRecapitulationsAreTheSameOnTheDataServer) {
  if (!use_data_server()) return;
  recapitulations();
}

TEST_F(LedgerReportsTest, TheJournalWindowOpensOnItsPeriodsAndKeepsTheOutputAfterTheRun) {
  world();
  (void)rt::default_ini().put("Uitvoer", "Dagboekjournaal", "P");
  struct Case {
    int journal, period;
    const char *first, *last;
    bool periods_enabled;
  };
  for (const Case& c : {Case{6, 0, "1", "12", true}, Case{6, 5, "5", "5", true}, Case{9, 5, "0", "0", false}}) {
    SCOPED_TRACE(std::to_string(c.journal) + "/" + std::to_string(c.period));
    const int period = c.period, journal = c.journal;
    auto run = driver_->start("PresetDagboekJournaal", [period, journal] {
      journal_in_buffer(journal);
      PresetDagboekJournaal(2026, static_cast<std::uint8_t>(period));
      return 0;
    });
    Screen w = run.screen();
    EXPECT_EQ(w.caption(), "Afdrukken dagboekjournaal");
    EXPECT_EQ(bare(w.value("?LOC:PeriodeVan")), c.first);
    EXPECT_EQ(bare(w.value("?LOC:PeriodeTot")), c.last);
    EXPECT_EQ(w.enabled("?LOC:PeriodeVan"), c.periods_enabled);
    EXPECT_TRUE(w.hidden("?LOC:Facturenboek"));
    w.press("?Annuleren");
    run.result();
  }
  // Raising the first period raises the last; the sheet's choice is kept after the run.
  auto run = driver_->start("PresetDagboekJournaal", [] {
    journal_in_buffer(6);
    PresetDagboekJournaal(2026, 3);
    return 0;
  });
  Screen w = run.screen();
  w.type("?LOC:PeriodeVan", "5");
  EXPECT_EQ(bare(w.value("?LOC:PeriodeTot")), "5");
  w.choose("?Uitvoer", "Excel");
  w.press("?OK");
  run.result();
  EXPECT_EQ(rt::default_ini().get("Uitvoer", "Dagboekjournaal", "P"), "E");
  EXPECT_EQ(documents_->opened().size(), 1u);
  documents_->clear();
  // A purchase journal offers the invoice book, which then takes the sheet.
  auto purchase = driver_->start("PresetDagboekJournaal", [] {
    journal_in_buffer(3);
    PresetDagboekJournaal(2026, 4);
    return 0;
  });
  Screen p = purchase.screen();
  EXPECT_FALSE(p.hidden("?LOC:Facturenboek"));
  EXPECT_EQ(p.value("?Uitvoer"), "E");
  p.check("?LOC:Facturenboek", true);
  p.press("?OK");
  purchase.result();
  const auto opened = documents_->opened();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(ovcodes::testing::sheet_cells(rt::office::testing::read_xlsx(opened.back()).at(0), 1, 1),
            (std::vector<Texts>{{"Stuknr."}}));
  (void)rt::default_ini().put("Uitvoer", "Dagboekjournaal", "P");
}

TEST_F(LedgerReportsTest, TheJournalRecapitulationAsksForItsJournalAndTheCostCentreTotalsAreForPaperOnly) {
  world();
  auto run = driver_->start("PresetRecapitulatieDagboek", [] {
    PresetRecapitulatieDagboek();
    return 0;
  });
  Screen w = run.screen();
  EXPECT_EQ(bare(w.value("?LOC:PeriodeVan")), "0");
  EXPECT_EQ(bare(w.value("?LOC:PeriodeTot")), "12");
  w.press("?OK");
  Screen box = run.screen();
  EXPECT_EQ(box.message().text, "U bent verplicht een (geldig) dagboek op te geven.");
  box.answer(rt::MessageAnswer::Ok);
  EXPECT_EQ(w.focus(), "?LOC:Dagboek");
  w.press("?Annuleren");
  run.result();

  auto centres = driver_->start("PresetRecapitulatieGrootboekKostenplaats", [] {
    PresetRecapitulatieGrootboekKostenplaats();
    return 0;
  });
  Screen c = centres.screen();
  c.check("?LOC:Verdicht", true);
  c.choose("?Uitvoer", "Excel");
  EXPECT_FALSE(c.enabled("?LOC:Verdicht"));
  EXPECT_EQ(bare(c.value("?LOC:Verdicht")), "0");
  c.choose("?Uitvoer", "Printer");
  EXPECT_TRUE(c.enabled("?LOC:Verdicht"));
  c.press("?Annuleren");
  centres.result();
}

void LedgerReportsTest::ledger_card() {
  world();
  // +100,00 debit and -40,00 credit: "Saldo:" 60,00 "D"; the line of period 13 never.
  const Texts page = printed("Grootboekkaart", [] { ReportGrootboekkaart(4200, 2026, 0, 12, 0, "P", 1); });
  // The account number through the administration's picture.
  EXPECT_TRUE(has(page, "Rekening: 004200 Reiskosten"));
  EXPECT_FALSE(has(page, "Afsluiting"));
  EXPECT_EQ(after(page, "Trein", 2), (Texts{"Trein", "100,00"}));
  EXPECT_EQ(after(page, "Retour", 2), (Texts{"Retour", "40,00"}));
  EXPECT_EQ(after(page, "Saldo:", 2), (Texts{"Saldo:", "60,00"}));
  EXPECT_TRUE(has(page, "D"));
  // The creditors' account: 65,00 + 121,00 credit, a credit balance.
  const Texts credit = printed("Grootboekkaart", [] { ReportGrootboekkaart(1600, 2026, 0, 12, 0, "P", 1); });
  EXPECT_EQ(after(credit, "Saldo:", 2), (Texts{"Saldo:", "186,00"}));
  EXPECT_TRUE(has(credit, "C"));

  // The sheet: the dollar entry's VAT at its rate, 21,00 x 1,1; the closing row's formulas.
  const auto s = sheet([] { ReportGrootboekkaart(4200, 2026, 0, 12, 0, "E", 1); });
  ASSERT_TRUE(s.has_value());
  const auto rows = ovcodes::testing::sheet_cells(*s, 4, 15);
  EXPECT_EQ(rows[0], (Texts{"Rekening", "Naam", "Periode", "Datum", "Stuknummer", "Dagboek", "Omschrijving", "Debet",
                            "Credit", "BTW-code", "BTW-bedrag", "Deb/cred", "Naam", "Code", "Kostenplaats"}));
  EXPECT_EQ(rows[1][7], "100");
  EXPECT_EQ(rows[1][10], "23.1");
  EXPECT_EQ(rows[2][8], "40");
  EXPECT_EQ(rows[3][4], "Saldo");
  ASSERT_NE(s->cell("F4"), nullptr);
  EXPECT_EQ(s->cell("F4")->formula, "SUM(H4-I4)");
  EXPECT_EQ(s->cell("H4")->formula, "SUM(H2:H3)");
  EXPECT_EQ(s->cell("K4")->formula, "SUM(K2:K3)");
  // No line: no sheet.
  EXPECT_FALSE(sheet([] { ReportGrootboekkaart(4200, 2026, 1, 3, 0, "E", 1); }).has_value());
}

TEST_F(LedgerReportsTest, TheLedgerCardListsTheAccountsLinesOfItsPeriodsWithItsBalanceAndSide) { ledger_card(); }

TEST_F(LedgerReportsTest, TheLedgerCardIsTheSameOnTheDataServer) {
  if (!use_data_server()) return;
  ledger_card();
}

TEST_F(LedgerReportsTest, AllLedgerCardsGoToThePrinterOneJobPerAccountWithLinesAfterTheQuestion) {
  world();
  auto run = driver_->start("PresetGrootboekkaart", [] {
    PresetGrootboekkaart("", "", "");
    return 0;
  });
  Screen w = run.screen();
  EXPECT_EQ(w.caption(), "Afdrukken grootboekkaart(en)");
  EXPECT_EQ(bare(w.value("?LOC:AlleRekeningen")), "1");
  EXPECT_FALSE(w.enabled("?LOC:Rekening"));
  EXPECT_EQ(bare(w.value("?LOC:PeriodeVan")), "0");
  EXPECT_EQ(bare(w.value("?LOC:PeriodeTot")), "12");
  w.press("?OK");
  Screen box = run.screen();
  EXPECT_EQ(box.caption(), "Bevestiging");
  box.answer(rt::MessageAnswer::Yes);
  run.result();
  // 900, 1600, 1610, 1700, 4000, 4100, 4200 and 7000 have lines; no other account prints.
  auto devices = std::dynamic_pointer_cast<KeptDevices>(rt::report::devices());
  ASSERT_NE(devices, nullptr);
  EXPECT_EQ(devices->printed.size(), 8u);

  // From a card on a month's tab: that account and month, the account fixed; without an
  // account the window says so.
  auto card = driver_->start("PresetGrootboekkaart", [] {
    PresetGrootboekkaart("4200", "2026", "6");
    return 0;
  });
  Screen c = card.screen();
  EXPECT_TRUE(c.hidden("?LOC:AlleRekeningen"));
  EXPECT_FALSE(c.enabled("?LOC:Rekening"));
  EXPECT_EQ(bare(c.value("?LOC:PeriodeVan")), "6");
  EXPECT_EQ(bare(c.value("?LOC:PeriodeTot")), "6");
  c.press("?Annuleren");
  card.result();
}

void LedgerReportsTest::cost_centre_card() {
  world();
  // Two cost centres on pages of their own, each with its balance; lines without one never.
  auto s = sheet([] { ReportGrootboekKostenplaats(0, 2026, "E"); });
  ASSERT_TRUE(s.has_value());
  auto rows = ovcodes::testing::sheet_cells(*s, 6, 2);
  EXPECT_EQ(rows, (std::vector<Texts>{{"Nummer", "Kostenplaats"}, {"1", "Kantoor"}, {"1", "Kantoor"},
                                      {"2", "Magazijn"}, {"2", "Magazijn"}, {"-", "-"}}));
  // One cost centre: its totals row under its lines.
  s = sheet([] { ReportGrootboekKostenplaats(1, 2026, "E"); });
  ASSERT_TRUE(s.has_value());
  rows = ovcodes::testing::sheet_cells(*s, 4, 11);
  EXPECT_EQ(rows[3][0], "Saldo");
  EXPECT_EQ(s->cell("B4")->formula, "SUM(J4-K4)");
  EXPECT_EQ(s->cell("J4")->formula, "SUM(J2:J3)");
  // Cost centre 1: +100,00 and -40,00 give 60,00; its page shows only its own lines.
  const Texts page = printed("Kostenplaats", [] { ReportGrootboekKostenplaats(1, 2026, "P"); });
  EXPECT_EQ(after(page, "Saldo:", 2), (Texts{"Saldo:", "60,00"}));
  EXPECT_FALSE(has(page, "Later"));
}

TEST_F(LedgerReportsTest, TheCostCentreCardTakesOneOrAllCostCentresOfTheYear) { cost_centre_card(); }

TEST_F(LedgerReportsTest, TheCostCentreCardIsTheSameOnTheDataServer) {
  if (!use_data_server()) return;
  cost_centre_card();
}

// The entry's header, journal and a line of it in the thread's buffers, as the entry form
// leaves them.
void entry_in_buffers(std::int32_t id) {
  const rt::OpenGuard use({*Access::DAGBOEKJOURNAAL, *Access::DAGBOEK}, {.report = false});
  DBJ.ID = id;
  ASSERT_EQ(Access::DAGBOEKJOURNAAL->try_fetch(DBJ.IDkey), rt::data::Status::Ok);
  DGB.NUMMER = DBJ.DAGBOEK.value();
  ASSERT_EQ(Access::DAGBOEK->try_fetch(DGB.NummerKey), rt::data::Status::Ok);
  GBJ.clear();
  GBJ.ID = id;
}

void LedgerReportsTest::entry_print() {
  world();
  // 40,00 on both sides, the zero line blank; the relation's line by the relation.
  const Texts page = printed("Journaalpost", [] {
    entry_in_buffers(2);
    ReportGrootboekJournaal();
  });
  EXPECT_TRUE(has(page, "Dagboek: 6 Memoriaal"));
  EXPECT_TRUE(has(page, "Stuknummer: 11"));
  EXPECT_EQ(after(page, "Correctie", 2), (Texts{"Correctie", "40,00"}));
  EXPECT_EQ(after(page, "Huur", 2), (Texts{"Huur", "40,00"}));
  EXPECT_EQ(std::count(page.begin(), page.end(), "40,00"), 4);

  auto s = sheet([] {
    entry_in_buffers(2);
    ExcelGrootboekJournaal();
  });
  ASSERT_TRUE(s.has_value());
  auto rows = ovcodes::testing::sheet_cells(*s, 6, 13);
  EXPECT_EQ(rows[0], (Texts{"Periode", "Datum", "Stuknr.", "Factuur", "Rekening", "Naam", "Omschrijving", "Debet",
                            "Credit", "Kostenplaats", "-", "-", "-"}));
  EXPECT_EQ(rows[1], (Texts{"2", "46063", "11", "-", "4000", "Kantoorkosten", "Correctie", "-", "40", "Kantoor", "-",
                            "4000", "-"}));
  EXPECT_EQ(rows[3][8], "0");
  EXPECT_EQ(rows[4], Texts(13, "-"));
  EXPECT_EQ(rows[5][6], "Totaal");
  EXPECT_EQ(s->cell("H6")->formula, "SUM(H2:H5)");
  EXPECT_EQ(s->cell("I6")->formula, "SUM(I2:I5)");
  // A relation's line: the relation in columns 5 and 6, the account in 12, its kind in 13.
  s = sheet([] {
    entry_in_buffers(1);
    ExcelGrootboekJournaal();
  });
  ASSERT_TRUE(s.has_value());
  rows = ovcodes::testing::sheet_cells(*s, 2, 13);
  EXPECT_EQ(rows[1][4], "2001");
  EXPECT_EQ(rows[1][5], "Jansen");
  EXPECT_EQ(rows[1][11], "1600");
  EXPECT_EQ(rows[1][12], "C");
}

TEST_F(LedgerReportsTest, TheEntryPrintsItsLinesWithTotalsAndItsSheetByLineNumber) { entry_print(); }

TEST_F(LedgerReportsTest, TheEntryPrintIsTheSameOnTheDataServer) {
  if (!use_data_server()) return;
  entry_print();
}

TEST_F(LedgerReportsTest, TheEntryPrintWindowKeepsItsOutput) {
  world();
  (void)rt::default_ini().put("Uitvoer", "Grootboekjournaal", "P");
  for (const char* expected : {"P", "E"}) {
    auto run = driver_->start("PresetGrootboekJournaal", [] {
      entry_in_buffers(2);
      PresetGrootboekJournaal();
      return 0;
    });
    Screen w = run.screen();
    EXPECT_EQ(w.caption(), "Afdrukken journaalpost");
    EXPECT_EQ(w.value("?Uitvoer"), expected);
    w.choose("?Uitvoer", "Excel");
    w.press("?OK");
    run.result();
  }
  EXPECT_EQ(documents_->opened().size(), 2u);
  (void)rt::default_ini().put("Uitvoer", "Grootboekjournaal", "P");
}

void LedgerReportsTest::invoice_book() {
  world();
  // Periods 4 to 4: entry 23 of period 8 stays out; line 0 never counts.
  const Texts page = printed("Facturenboek", [] {
    journal_in_buffer(3);
    ReportDagboekJournaalInkoop(2026, 4, 4, "P");
  });
  EXPECT_EQ(after(page, "20", 8), (Texts{"20", "10-04-2026", "9001", "2001", "Jansen", "100,00", "21,00", "121,00"}));
  // The dollar entry: its VAT at its rate, 21,00 x 1,1 = 23,10; its dollars beside with the sign.
  EXPECT_EQ(after(page, "21", 10),
            (Texts{"21", "10-04-2026", "9002", "2001", "Jansen", "120,00", "23,10", "143,10", "$", "131,00"}));
  EXPECT_FALSE(has(page, "23"));
  // The totals, then codes ascending: 1 (the dollar line), 2 (100,00 + 50,00), VAT sub-lines
  // without a code left out of the breakdown.
  EXPECT_TRUE(has(page, "270,00"));
  EXPECT_TRUE(has(page, "54,60"));
  EXPECT_TRUE(has(page, "324,60"));
  EXPECT_EQ(after(page, "Code", 1), (Texts{"Code"}));
  EXPECT_TRUE(has(page, "1\n2") || has(page, "1") );
  const auto code_one = std::find(page.begin(), page.end(), "BTW hoog");
  const auto code_two = std::find(page.begin(), page.end(), "BTW laag");
  ASSERT_NE(code_one, page.end());
  ASSERT_NE(code_two, page.end());
  EXPECT_LT(code_one, code_two);
  EXPECT_EQ(after(page, "BTW hoog", 4), (Texts{"BTW hoog", "110,00", "23,10", "133,10"}));
  EXPECT_EQ(after(page, "BTW laag", 4), (Texts{"BTW laag", "150,00", "31,50", "181,50"}));

  const auto s = sheet([] {
    journal_in_buffer(3);
    ReportDagboekJournaalInkoop(2026, 4, 4, "E");
  });
  ASSERT_TRUE(s.has_value());
  const auto rows = ovcodes::testing::sheet_cells(*s, 6, 9);
  EXPECT_EQ(rows[0], (Texts{"Stuknr.", "Datum", "Factuur", "Crediteur", "Naam", "-", "Omzet ex.BTW", "BTW",
                            "Omzet incl.BTW"}));
  EXPECT_EQ(rows[1], (Texts{"20", "46122", "9001", "2001", "Jansen", "E", "100", "21", "121"}));
  EXPECT_EQ(rows[2], (Texts{"21", "46122", "9002", "2001", "Jansen", "E", "120", "23.1", "143.1"}));
  EXPECT_EQ(rows[3], (Texts{"22", "46122", "9003", "2001", "Jansen", "E", "50", "10.5", "60.5"}));
  EXPECT_EQ(rows[4][5], "E");
  EXPECT_EQ(s->cell("G5")->formula, "SUM(G2:G4)");
  EXPECT_EQ(s->cell("I5")->formula, "SUM(I2:I4)");
  EXPECT_EQ(rows[5], Texts(9, "-"));
  // No entry in the range: no sheet.
  EXPECT_FALSE(sheet([] {
                 journal_in_buffer(3);
                 ReportDagboekJournaalInkoop(2026, 1, 2, "E");
               }).has_value());
}

TEST_F(LedgerReportsTest, TheInvoiceBookSumsEachEntryAndSpecifiesTheVatByCode) { invoice_book(); }

TEST_F(LedgerReportsTest, TheInvoiceBookIsTheSameOnTheDataServer) {
  if (!use_data_server()) return;
  invoice_book();
}

// The options windows and the previews as the Qt front end draws them on its offscreen platform;
// the screenshots are kept beside the test program (ovledger_*.png).
class LedgerReportShots : public ovcodes::testing::ScreensOn<LedgerReportsTest> {
protected:
  void save(const Screen& s, const std::string& name) {
    settle();
    EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovledger_" + name + ".png")) << name;
  }
  template <class F>
  void preview(const std::string& title, const std::string& name, F report) {
    auto run = driver_->start("Report", [report] {
      report();
      return 0;
    });
    Screen p = driver_->wait_for("Afdrukvoorbeeld " + title);
    save(p, name);
    p.press("?Sluiten");
    run.result();
  }
};

TEST_F(LedgerReportShots, TheOptionsWindowsAndThePreviews) {
  world();
  auto run = driver_->start("PresetDagboekJournaal", [] {
    journal_in_buffer(3);
    PresetDagboekJournaal(2026, 0);
    return 0;
  });
  Screen s = run.screen();
  save(s, "dagboekjournaal_opties");
  s.press("?Annuleren");
  run.result();
  run = driver_->start("PresetGrootboekkaart", [] {
    PresetGrootboekkaart("", "", "");
    return 0;
  });
  s = run.screen();
  save(s, "grootboekkaart_opties");
  s.press("?Annuleren");
  run.result();
  run = driver_->start("PresetRecapitulatieGrootboekKostenplaats", [] {
    PresetRecapitulatieGrootboekKostenplaats();
    return 0;
  });
  s = run.screen();
  save(s, "recapitulatie_kostenplaatsen_opties");
  s.press("?Annuleren");
  run.result();
  run = driver_->start("PresetGrootboekKostenplaats", [] {
    PresetGrootboekKostenplaats("", "");
    return 0;
  });
  s = run.screen();
  save(s, "kostenplaats_opties");
  s.press("?Annuleren");
  run.result();

  preview("Journaal", "dagboekjournaal_voorbeeld", [] {
    journal_in_buffer(6);
    ReportDagboekJournaal(2026, 0, 12);
  });
  preview("Facturenboek", "facturenboek_voorbeeld", [] {
    journal_in_buffer(3);
    ReportDagboekJournaalInkoop(2026, 0, 12, "P");
  });
  preview("Recapitulatie grootboek", "recapitulatie_grootboek_voorbeeld",
          [] { ReportRecapitulatieGrootboek(2026, 0, 12, "P"); });
  preview("Grootboekkaart", "grootboekkaart_voorbeeld", [] { ReportGrootboekkaart(4200, 2026, 0, 12, 0, "P", 1); });
}

}  // namespace ledger_reports_test
}  // namespace ovledger::testing
