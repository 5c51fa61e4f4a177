// The balances list of the debtors or creditors: a row per relation of the kind with lines in
// the year's periods, debit, credit and balance summed by the store; printed, to a sheet, and
// the window that chooses them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovcodes/tests/finance_fixture.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovcodes/tests/report_support.h"
#include "ovledger/ovledger.h"
#include "ovledger/statements/balances_list.h"
#include "runtime/core/default_ini.h"
#include "runtime/core/thread.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/process_manager.h"
#include "runtime/office/desktop_open.h"
#include "runtime/report/devices.h"
#include "tests/xlsx_reader.h"

namespace ovledger::statements::balances_tests {
namespace {

using rt::office::testing::XlsxSheet;
using rt::ui::testing::Screen;
using Texts = std::vector<std::string>;

// Runs the balances list against the ledger rows of world() and catches what it produces: pages
// through the kept report devices, sheets through the kept document opener. The tests start the
// report as a process on driver_, answer the windows it shows, then read the caught output.
// printed_lists() and sheets() hold the checks shared by the plain tests and those on the data
// server.
class BalancesListTest : public ovcodes::testing::FinanceTest {
protected:
  // The base fixture comes first, then the module is loaded and initialised, and only then are the
  // opener and devices replaced. Both setters return what was in place, which TearDown needs to
  // put back.
  void SetUp() override {
    FinanceTest::SetUp();
    Ovledger::load();
    Ovledger::INIT(&ovcodes::testing::program_errors(), &ovcodes::testing::program_settings());
    GLO::BOEKJAAR = 2026;
    previous_opener_ = rt::office::set_document_opener(documents_);
    previous_devices_ = rt::report::set_devices(std::make_shared<ovcodes::testing::KeptDevices>());
  }
  // Undoes SetUp in reverse, so the replaced devices and opener are restored before the module is
  // shut down and unloaded, and the base fixture goes last.
  void TearDown() override {
    rt::report::set_devices(previous_devices_);
    rt::office::set_document_opener(previous_opener_);
    Ovledger::KILL();
    Ovledger::unload();
    FinanceTest::TearDown();
  }

  // Debtors 100 (an invoice and its payment), 101 (an opening balance and two lines), 103 (a
  // line of zero); 102 booked as a debtor and a creditor now; creditor 200. Beside them lines
  // of relation 0, of a relation without its row and of another year, which no list shows.
  void world() {
    struct Relation {
      std::int32_t number;
      const char* kind;
      const char* name;
    };
    // The kind stored here is the one the lists select on. 102 is "C", so its lines belong to the
    // creditors whatever it was when they were booked; 300 is "P" and falls outside both lists.
    for (const Relation& r : {Relation{100, "D", "Jansen"}, Relation{101, "D", "Pietersen"},
                              Relation{102, "C", "Klaassen"}, Relation{103, "D", "Nulsma"},
                              Relation{200, "C", "Groothandel"}, Relation{300, "P", "Prospect"}})
      ovcodes::testing::raw_insert(Access::RELATIE, [&] {
        REL.NUMMER = r.number;
        REL.SOORT = r.kind;
        REL.NAAM = r.name;
      });
    struct Line {
      std::int16_t year;
      int period;
      std::int32_t relation;
      const char* amount;
    };
    int n = 0;
    // A positive amount counts as debit, a negative one as credit, and period 0 holds the opening
    // balance. The 2025 line would show if the year were ignored: Jansen's debit would be 198.00
    // instead of 121.00.
    for (const Line& l : {Line{2026, 2, 100, "121.00"}, Line{2026, 3, 100, "-121.00"}, Line{2026, 0, 101, "500.00"},
                          Line{2026, 5, 101, "1000.50"}, Line{2026, 6, 101, "-200.25"}, Line{2026, 4, 102, "50.00"},
                          Line{2026, 4, 102, "-300.00"}, Line{2026, 8, 103, "0"}, Line{2026, 7, 200, "-2000.00"},
                          Line{2026, 1, 0, "999.00"}, Line{2026, 1, 999, "5.00"}, Line{2025, 2, 100, "77.00"},
                          Line{2026, 3, 300, "12.00"}})
      ovcodes::testing::raw_insert(Access::GROOTBOEKJOURNAAL, [&] {
        ++n;
        GBJ.ID = n;
        GBJ.REGEL = rt::Decimal(1);
        GBJ.BOEKJAAR = l.year;
        GBJ.PERIODE = static_cast<std::uint8_t>(l.period);
        GBJ.RELATIE = l.relation;
        // Lines of one relation share an invoice number, so Jansen's invoice and payment are both
        // on 5100.
        GBJ.FACTUUR = 5000 + l.relation;
        GBJ.REKENING = 1300;
        GBJ.BEDRAG = *rt::Decimal::parse(l.amount);
      });
  }

  // Runs the report and returns the texts of its preview window, found by its caption: the fixed
  // prefix followed by the list's title.
  Texts printed(const std::string& title, const std::function<void()>& report) {
    return ovcodes::testing::preview_texts(*driver_, "Afdrukvoorbeeld " + title, report);
  }

  // Runs an export to its end and reads the first sheet of the last document opened, or gives
  // nullopt when none was opened. The kept list is copied and then cleared, so a second call in
  // the same test can't pick up the first one's document. An export that stops at a message needs
  // its own run instead, as nothing here answers a window.
  std::optional<XlsxSheet> sheet(const std::function<void()>& report) {
    auto run = driver_->start("ExcelSaldilijst", [report] {
      report();
      return 0;
    });
    run.result();
    const auto opened = documents_->opened();
    documents_->clear();
    if (opened.empty()) return std::nullopt;
    return rt::office::testing::read_xlsx(opened.back()).at(0);
  }

  void printed_lists();
  void sheets();

  // Shared with the runtime as its document opener, and kept here so that the tests can see which
  // documents were opened.
  std::shared_ptr<ovcodes::testing::KeptFiles> documents_ = std::make_shared<ovcodes::testing::KeptFiles>();
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
  std::shared_ptr<rt::report::Devices> previous_devices_;
};

// The texts from `first` on, `n` of them.
Texts after(const Texts& texts, const std::string& first, std::size_t n) {
  const auto it = std::find(texts.begin(), texts.end(), first);
  if (it == texts.end()) return {"(" + first + " not printed)"};
  return Texts(it, std::min(texts.end(), it + static_cast<std::ptrdiff_t>(n)));
}
// Compares whole texts, so "0,00" isn't found in "50,00". The PDF test searches for substrings
// instead.
bool has(const Texts& texts, const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); }

void BalancesListTest::printed_lists() {
  world();
  struct Case {
    const char* kind;
    std::uint8_t from, to;
    const char* title;
    Texts header;  // the period line and the first column's title
    // An amount left blank gives no text, so a row here may run on into the next one to prove the
    // gap. Jansen's ends in "101", the next relation's number, because his balance of zero isn't
    // printed; Nulsma's goes straight from the name to the debit total 1.621,50.
    std::vector<Texts> rows;
    Texts absent;
    // For debtors over periods 0 to 12 the debit is 121.00 + 500.00 + 1000.50 = 1621.50, the
    // credit 121.00 + 200.25 = 321.25 and the balance 1300.25.
    Texts totals;  // the texts after the last row's
  } cases[] = {
      // The invoice and its payment: both sides, no balance; the line of zero is listed blank.
      {"D", 0, 12, "Saldilijst debiteuren", {"Periode: 00 t/m 12", "Debiteur"},
       {{"100", "Jansen", "121,00", "121,00", "101"}, {"101", "Pietersen", "1.500,50", "200,25", "1.300,25", "103"},
        {"103", "Nulsma", "1.621,50"}},
       {"Klaassen", "Groothandel", "Prospect", "999,00", "5,00", "77,00"},
       {"1.621,50", "321,25", "1.300,25"}},
      // The opening balance stays out of periods 1 to 12.
      {"D", 1, 12, "Saldilijst debiteuren", {"Periode: 01 t/m 12", "Debiteur"},
       {{"101", "Pietersen", "1.000,50", "200,25", "800,25"}},
       {"1.500,50"},
       {"1.121,50", "321,25", "800,25"}},
      // The creditors, Klaassen with the lines booked while a debtor.
      {"C", 1, 12, "Saldilijst crediteuren", {"Periode: 01 t/m 12", "Crediteur"},
       {{"102", "Klaassen", "50,00", "300,00", "-250,00", "200"}, {"200", "Groothandel", "2.000,00", "-2.000,00"}},
       {"Jansen", "Pietersen", "Nulsma"},
       {"50,00", "2.300,00", "-2.250,00"}},
      // No line: the header and the totals, 0,00 but for the credit.
      {"C", 9, 12, "Saldilijst crediteuren", {"Periode: 09 t/m 12", "Crediteur"}, {}, {"Klaassen", "Groothandel"},
       {"Saldo", "0,00", "0,00"}},
  };
  // Every case runs on the rows inserted once above, so the reports must leave them unchanged. The
  // trace names the kind and periods of a failing case, such as "D 0-12".
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.from) + "-" + std::to_string(c.to));
    const Texts page = printed(c.title, [&c] { ReportSaldilijst(c.kind, 2026, c.from, c.to); });
    EXPECT_TRUE(has(page, c.title));
    for (const std::string& h : c.header) EXPECT_TRUE(has(page, h)) << h;
    // The relation number locates the row, and the row's length sets how many texts are compared.
    for (const Texts& row : c.rows) EXPECT_EQ(after(page, row.front(), row.size()), row);
    for (const std::string& a : c.absent) EXPECT_FALSE(has(page, a)) << a;
    ASSERT_GE(page.size(), c.totals.size());
    // The totals close the page's lines, before its footer.
    const auto total = std::search(page.begin(), page.end(), c.totals.begin(), c.totals.end());
    // The search wants the totals next to each other and in order. In the last case they start at
    // the heading "Saldo", which shows that no row stands between the header and the totals and
    // that the credit total is blank.
    EXPECT_NE(total, page.end()) << ::testing::PrintToString(page);
  }
}

TEST_F(BalancesListTest, EachRelationOfTheKindWithLinesInThePeriodsIsListedWithItsSidesAndTotals) {
  printed_lists();
}

// Passes without checking anything when use_data_server() returns false. The switch is asked for
// before printed_lists(), so that world() inserts its rows after it.
TEST_F(BalancesListTest, TheListsAreTheSameOnTheDataServer) {
  if (!use_data_server()) return;
  printed_lists();
}

void BalancesListTest::sheets() {
  world();
  const auto s = sheet([] { ExcelSaldilijst("D", 2026, 0, 12); });
  ASSERT_TRUE(s.has_value());
  // Three heading rows come first, so the relations start at row 4 and the totals stand in row 7.
  // "-" marks an empty cell. Formula cells read back as "0" even where the balance isn't zero, as
  // for Pietersen, so their formulas are checked separately below.
  EXPECT_EQ(ovcodes::testing::sheet_cells(*s, 8, 5), (std::vector<Texts>{
                                                          {"Saldilijst debiteuren 2026 (periode: 0 t/m 12)", "-", "-", "-", "-"},
                                                          {"-", "-", "-", "-", "-"},
                                                          {"Debiteur", "Naam", "Debet", "Credit", "Saldo"},
                                                          {"100", "Jansen", "121", "121", "0"},
                                                          {"101", "Pietersen", "1500.5", "200.25", "0"},
                                                          {"103", "Nulsma", "-", "-", "0"},
                                                          {"-", "-", "0", "0", "0"},
                                                          {"-", "-", "-", "-", "-"},
                                                      }));
  // Amounts are numbers in the column's format; the balance and the totals formulas.
  ASSERT_NE(s->cell("C5"), nullptr);
  EXPECT_EQ(s->cell("C5")->type, "n");
  EXPECT_EQ(s->cell("C5")->number_format, "#,##0.00");
  // The totals range follows the number of relations: three rows from row 4 give C4:C6. E7
  // subtracts the two totals instead of adding up the balances above it.
  for (const auto& [cell, formula] : std::vector<std::pair<std::string, std::string>>{
           {"E4", "SUM(C4-D4)"}, {"E6", "SUM(C6-D6)"}, {"C7", "SUM(C4:C6)"}, {"D7", "SUM(D4:D6)"}, {"E7", "SUM(C7-D7)"}}) {
    ASSERT_NE(s->cell(cell), nullptr) << cell;
    EXPECT_EQ(s->cell(cell)->formula, formula) << cell;
  }
  // Starting at period 1 changes nothing in the creditors' amounts, as they have no opening
  // balance. Groothandel has only a credit line, so its debit cell stays empty.
  const auto c = sheet([] { ExcelSaldilijst("C", 2026, 1, 12); });
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(ovcodes::testing::sheet_cells(*c, 5, 4),
            (std::vector<Texts>{{"Saldilijst crediteuren 2026 (periode: 1 t/m 12)", "-", "-", "-"},
                                {"-", "-", "-", "-"},
                                {"Crediteur", "Naam", "Debet", "Credit"},
                                {"102", "Klaassen", "50", "300"},
                                {"200", "Groothandel", "-", "2000"}}));
}

TEST_F(BalancesListTest, TheSheetHasItsHeadingARowPerRelationAndTheFormulasOfItsBalances) { sheets(); }

TEST_F(BalancesListTest, TheSheetsAreTheSameOnTheDataServer) {
  if (!use_data_server()) return;
  sheets();
}

// The creditors' last line is in period 7, so periods 9 to 12 select nothing. The message has to
// be answered before result() is asked for, because the export waits on it.
TEST_F(BalancesListTest, AnEmptySelectionMakesNoSheetAndSaysSo) {
  world();
  auto run = driver_->start("ExcelSaldilijst", [] {
    ExcelSaldilijst("C", 2026, 9, 12);
    return 0;
  });
  Screen box = run.screen();
  EXPECT_EQ(box.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(box.caption(), "Geen items");
  box.answer(rt::MessageAnswer::Ok);
  run.result();
  EXPECT_TRUE(documents_->opened().empty());
}

TEST_F(BalancesListTest, TheCreditorsListReadsBackFromThePdf) {
  world();
  namespace fs = std::filesystem;
  const fs::path file = fs::path(::testing::TempDir()) / "saldilijst_crediteuren.pdf";
  // Removes a file left by an earlier run, so that the exists() check proves this run wrote it.
  fs::remove(file);
  {
    // The PDF front end lives only for this block; the file is read after the report has ended and
    // the front end is gone.
    const ovcodes::testing::PdfFrontEnd front_end(file);
    auto run = driver_->start("ReportSaldilijst", [] {
      ReportSaldilijst("C", 2026, 1, 12);
      return 0;
    });
    ovcodes::testing::save_preview_as_pdf(*driver_, "Afdrukvoorbeeld Saldilijst crediteuren");
    run.result();
  }
  ASSERT_TRUE(fs::exists(file));
  const std::string text = ovcodes::testing::pdf_text(file);
  for (const char* t : {"Saldilijst crediteuren", "Periode: 01 t/m 12", "Crediteur", "blad: 1", "Klaassen", "-250,00",
                        "Groothandel", "2.000,00", "2.300,00", "-2.250,00"})
    EXPECT_NE(text.find(t), std::string::npos) << t << " in\n" << text;
  // The debtors' heading and a debtor's name must be missing, which shows that the kind is applied
  // in the PDF too.
  for (const char* t : {"Debiteur", "Jansen"}) EXPECT_EQ(text.find(t), std::string::npos) << t;
}

TEST_F(BalancesListTest, ACancelledExportFinishesItsSheetAndSaysItIsIncomplete) {
  world();
  // "Annuleren" while the second relation is taken: it is written, then the totals row.
  auto run = driver_->start("ExcelSaldilijst", [] {
    // Builds the report itself instead of calling ExcelSaldilijst, because the test needs to hook
    // into its on_row before it runs.
    std::optional<ovlogic::TableReport> report = balances_list_report("D", 2026, 0, 12, true);
    if (!report) return 0;
    int rows = 0;
    // The original handler is copied into `take` before on_row is replaced, so the wrapper calls
    // that and not itself. It lets the row be taken first and acts only on the second. `rows` is
    // captured by reference and stays valid because run_report() finishes within this same
    // function.
    report->on_row = [take = report->on_row, &rows] {
      take();
      if (++rows != 2) return;
      // The callback runs on the report's own thread, so that thread's active window is the
      // progress window. The cancel is posted as an event on its button, as if a user had pressed
      // it.
      const rt::ui::WindowRef progress = rt::ui::active_window(rt::thread_number());
      const rt::ui::Control* cancel = progress.snapshot()->find(rt::ui::progress_cancel_name);
      ASSERT_NE(cancel, nullptr);
      progress.post(rt::ui::Event{.kind = rt::ui::EventKind::Accepted, .control = cancel->id});
    };
    // Keeps the relations table open for the whole run of the report.
    const rt::OpenGuard relations(*Access::RELATIE, {.report = false});
    ovlogic::run_report(*report, "E", Ovledger::settings());
    return rows;
  });
  Screen told = driver_->wait_for("Saldilijst debiteuren");
  EXPECT_EQ(told.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(told.message().text, "Het exporteren is afgebroken; de saldilijst in het werkblad is niet volledig.");
  told.answer(rt::MessageAnswer::Ok);
  // Two rows taken means the third debtor, 103, was never reached after the cancel.
  EXPECT_EQ(run.result(), 2);
  ASSERT_EQ(documents_->opened().size(), 1u);
  const auto s = rt::office::testing::read_xlsx(documents_->opened().back()).at(0);
  EXPECT_EQ(ovcodes::testing::sheet_cells(s, 6, 2), (std::vector<Texts>{{"Saldilijst debiteuren 2026 (periode: 0 t/m 12)", "-"},
                                                                         {"-", "-"},
                                                                         {"Debiteur", "Naam"},
                                                                         {"100", "Jansen"},
                                                                         {"101", "Pietersen"},
                                                                         {"-", "-"}}));
  ASSERT_NE(s.cell("C6"), nullptr);
  // The totals cover only the rows written, 4 and 5, and so move up to row 6; the full list has
  // them in row 7.
  EXPECT_EQ(s.cell("C6")->formula, "SUM(C4:C5)");
}

TEST_F(BalancesListTest, TheWindowNamesItsKindAndKeepsTheOutputChosen) {
  world();
  (void)rt::default_ini().put("Uitvoer", "Saldilijst", "P");
  // The order matters: the "D" pass starts from the stored "P" and leaves "E" behind, which the
  // "C" pass then expects to find in the window.
  for (const char* kind : {"D", "C"}) {
    SCOPED_TRACE(kind);
    auto run = driver_->start("PresetSaldilijst", [kind] {
      PresetSaldilijst(kind);
      return 0;
    });
    Screen w = run.screen();
    EXPECT_EQ(w.caption(), std::string("Afdrukken saldilijst ") + (kind == std::string("D") ? "debiteuren" : "crediteuren"));
    EXPECT_EQ(w.value("?LOC:Boekjaar"), "2026");
    EXPECT_EQ(w.value("?LOC:PeriodeVan"), "00");
    EXPECT_EQ(w.value("?LOC:PeriodeTot"), "12");
    EXPECT_EQ(w.tooltip("?LOC:Boekjaar"), "Geef hier het boekjaar op");
    EXPECT_EQ(w.tooltip("?Uitvoer"), "Geef hier aan in welke vorm de uitvoer moet worden gepresenteerd");
    EXPECT_EQ(w.tooltip("?OK"), "Begin met genereren van overzicht");
    if (kind == std::string("D")) {
      // To the sheet, from period 5: Pietersen's lines of May and June.
      w.choose("?Uitvoer", "Excel");
      w.type("?LOC:PeriodeVan", "5");
      w.press("?OK");
      run.result();
      ASSERT_EQ(documents_->opened().size(), 1u);
      const auto s = rt::office::testing::read_xlsx(documents_->opened().back()).at(0);
      documents_->clear();
      // Row 4 is the first relation row. Jansen's lines are in periods 2 and 3, so from period 5
      // Pietersen comes first, without the opening balance of 500.00.
      EXPECT_EQ(ovcodes::testing::sheet_cells(s, 4, 4).back(), (Texts{"101", "Pietersen", "1000.5", "200.25"}));
      EXPECT_EQ(rt::default_ini().get("Uitvoer", "Saldilijst", ""), "E");
    } else {
      // The sheet kept from before.
      EXPECT_EQ(w.value("?Uitvoer"), "E");
      // Leaves the window without making a list, which is enough here because only the remembered
      // choice is checked.
      w.press("?Annuleren");
      run.result();
    }
  }
}

}  // namespace
}  // namespace ovledger::statements::balances_tests

#include "ovcodes/tests/screens_support.h"

namespace ovledger::statements::balances_tests {
namespace {

// The window and the preview as the Qt front end draws them on its offscreen platform; the
// screenshots are kept beside the test program (ovledger_saldilijst_*.png).
class BalancesListShots : public ovcodes::testing::ScreensOn<BalancesListTest> {
protected:
  // Lets the drawing settle before the window is captured. A failed save is reported under its
  // name but doesn't stop the test, so the remaining windows are still captured.
  void save(const Screen& s, const std::string& name) {
    settle();
    EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovledger_saldilijst_" + name + ".png")) << name;
  }
};

TEST_F(BalancesListShots, TheWindowAndThePreview) {
  world();
  (void)rt::default_ini().put("Uitvoer", "Saldilijst", "P");
  // With "P" stored beforehand, OK leads to the preview and not to a sheet. The preview must be
  // closed before result(), as the process ends only after it.
  auto run = driver_->start("PresetSaldilijst", [] {
    PresetSaldilijst("D");
    return 0;
  });
  Screen w = run.screen();
  save(w, "opties");
  w.press("?OK");
  Screen p = driver_->wait_for("Afdrukvoorbeeld Saldilijst debiteuren");
  save(p, "voorbeeld");
  p.press("?Sluiten");
  run.result();
}

}  // namespace
}  // namespace ovledger::statements::balances_tests
