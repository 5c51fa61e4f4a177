// The annual accounts: the cells a user may name, the year labels, the headings' totals and
// the cells they fill, worked out on figures alone; then the run over a small ledger of three
// years into a template with a sum, and its window, on both stores.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovcodes/tests/finance_fixture.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovledger/ovledger.h"
#include "ovledger/statements/annual_accounts.h"
#include "ovlogic/settings.h"
#include "ovlogic/work_files.h"
#include "runtime/office/spreadsheet.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/process_manager.h"
#include "tests/recording_opener.h"
#include "tests/wait.h"
#include "tests/xlsx_reader.h"

namespace ovledger::statements::annual_tests {
namespace {

namespace fs = std::filesystem;
using rt::Decimal;
using rt::ui::testing::Screen;

Decimal d(const char* text) { return *Decimal::parse(text); }

TEST(AnnualCell, AColumnLetterOfEitherCaseAndARowOfOneOrTwoDigits) {
  struct Case {
    const char* text;
    int row, column;  // 0 0: no cell
  } cases[] = {
      {"B3", 3, 2},   {"d12", 12, 4}, {"b5", 5, 2},  {" Z99 ", 99, 26}, {"A1", 1, 1},
      {"", 0, 0},     {"A0", 0, 0},   {"A100", 0, 0}, {"AA1", 0, 0},   {"3B", 0, 0},
      {"B 3", 0, 0},  {"Ä1", 0, 0},   {"B-1", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto cell = annual_cell(c.text);
    EXPECT_EQ(cell.has_value(), c.row != 0);
    if (cell) {
      EXPECT_EQ(cell->row, c.row);
      EXPECT_EQ(cell->column, c.column);
    }
    EXPECT_EQ(annual_cell_valid(c.text), c.row != 0 || c.text[0] == '\0');
  }
}

TEST(AnnualYearLabel, TheBalanceSheetShowsThePeriodsLastDayTheProfitAndLossTheYear) {
  struct Case {
    bool balance;
    int year, to;
    const char* label;
  } cases[] = {
      {true, 2023, 12, "31-12-2023"}, {true, 2022, 12, "31-12-2022"}, {true, 2023, 6, "30-06-2023"},
      {true, 2022, 6, "30-06-2022"},  {true, 2024, 2, "29-02-2024"},  {true, 2023, 0, "31-12-2022"},
      {false, 2023, 12, "2023"},      {false, 2022, 6, "2022"},
  };
  for (const Case& c : cases) EXPECT_EQ(annual_year_label(c.balance, c.year, c.to), c.label) << c.year << " " << c.to;
}

// The headings add up their accounts of the statement's kinds (revenue reversed), each year
// apart; a heading the table lacks has a name and no cells, an account without a heading
// counts nowhere; the cells get whole units, a heading without a balance cell only its name.
TEST(AnnualTotals, HeadingsAddUpTheirAccountsAndFillTheirOwnCells) {
  const std::map<std::int32_t, AnnualAccount> accounts = {
      {100, {'B', 1}}, {1000, {'B', 2}}, {1100, {'B', 2}}, {1300, {'B', 3}}, {1600, {'B', 0}},
      {4000, {'V', 10}}, {8000, {'W', 11}}, {8100, {'W', 10}},
  };
  const std::map<std::int16_t, AnnualHeading> headings = {
      {1, {"Vaste activa", "A3", "B3", "C3"}},
      {2, {"Liquide middelen", "A4", "B4", "c4"}},
      {10, {"Kosten", "A3", "B3", "C3"}},
      {11, {"Opbrengsten", "A4", "", "C4"}},
      {12, {"Leeg", "A5", "B5", "C5"}},
  };
  const std::vector<AnnualAccountSum> sums = {
      {2025, 100, d("10000.40")}, {2024, 100, d("8000")},     {2025, 1000, d("250.60")}, {2025, 1100, d("-700")},
      {2024, 1000, d("100.50")},  {2025, 1300, d("500")},     {2025, 1600, d("-99")},    {2025, 4000, d("1200.50")},
      {2025, 8000, d("-5100.49")}, {2024, 8000, d("-3000")},  {2025, 8100, d("-0.50")},  {2025, 9999, d("77")},
  };

  const std::vector<HeadingTotal> balance = heading_totals(true, 2025, sums, accounts, headings);
  ASSERT_EQ(balance.size(), 3u);
  EXPECT_EQ(balance[0].heading, 1);
  EXPECT_EQ(balance[0].balance, d("10000.40"));
  EXPECT_EQ(balance[0].previous, d("8000"));
  EXPECT_EQ(balance[1].balance, d("-449.40"));
  EXPECT_EQ(balance[1].previous, d("100.50"));
  EXPECT_EQ(balance[2].name, "Onbekende rubriek");
  EXPECT_EQ(balance[2].balance_cell, "");

  const std::vector<HeadingTotal> result = heading_totals(false, 2025, sums, accounts, headings);
  ASSERT_EQ(result.size(), 2u);
  EXPECT_EQ(result[0].balance, d("1201.00")) << "costs as booked, revenue of the same heading reversed";
  EXPECT_EQ(result[1].balance, d("5100.49"));
  EXPECT_EQ(result[1].previous, d("3000"));

  using Value = std::variant<double, std::string>;
  auto at = [](const AnnualCells& cells) {
    std::map<std::pair<int, int>, Value> out;
    for (const auto& c : cells.cells) out[{c.row, c.column}] = c.value;
    return out;
  };
  const AnnualLabels labels{.company = "De Graaf", .year = "31-12-2025", .previous_year = "31-12-2024",
                            .company_cell = "a1", .year_cell = "B2", .previous_cell = ""};
  const AnnualCells with = annual_cells(balance, labels, true);
  EXPECT_TRUE(with.passed_over.empty());
  EXPECT_EQ(at(with), (std::map<std::pair<int, int>, Value>{
                          {{1, 1}, std::string("De Graaf")},        {{2, 2}, std::string("31-12-2025")},
                          {{3, 1}, std::string("Vaste activa")},    {{3, 2}, 10000.0}, {{3, 3}, 8000.0},
                          {{4, 1}, std::string("Liquide middelen")}, {{4, 2}, -449.0}, {{4, 3}, 101.0}}));
  // Without the year before its cells stay as the template has them; a heading without a
  // balance cell gives its name only; a cell that is none is passed over and named.
  const AnnualCells without = annual_cells(result, {.year = "2025", .year_cell = "B2", .previous_cell = "C99X"}, false);
  EXPECT_EQ(at(without), (std::map<std::pair<int, int>, Value>{{{2, 2}, std::string("2025")},
                                                               {{3, 1}, std::string("Kosten")},
                                                               {{3, 2}, 1201.0},
                                                               {{4, 1}, std::string("Opbrengsten")}}));
  EXPECT_EQ(without.passed_over, std::vector<std::string>{"cel \"C99X\" van het vorige boekjaar"});
  EXPECT_EQ(annual_amount(d("-0.50")), -1.0);
  EXPECT_EQ(annual_amount(d("2.49")), 2.0);
}

// The workbook is named after the template and the year, as a workbook whatever the template
// is, and never over a workbook made before.
TEST(AnnualTarget, TheTemplatesNameAndTheYearNeverOverAnEarlierWorkbook) {
  const fs::path folder = fs::temp_directory_path() / ("ovrim_annual_target_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string source = (folder / "Balans.xltx").string();
  EXPECT_EQ(annual_target(folder.string(), source, 2025), (folder / "Balans 2025.xlsx").string());
  std::ofstream(folder / "Balans 2025.xlsx") << "eerder";
  EXPECT_EQ(annual_target(folder.string(), source, 2025), (folder / "Balans 2025 (2).xlsx").string());
  fs::remove_all(folder);
}

// ---- Over the stores -------------------------------------------------------------------------

class AnnualAccountsTest : public ovcodes::testing::FinanceTest, public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    FinanceTest::SetUp();
    Ovledger::load();
    Ovledger::INIT(&ovcodes::testing::program_errors(), &ovcodes::testing::program_settings());
    GLO::BOEKJAAR = 2025;
    GLO::ADMINNAME = "Handelmaatschappij De Graaf";
    static int runs = 0;
    folder_ = fs::temp_directory_path() / ("ovrim_annual_" + std::to_string(::getpid()) + "_" + std::to_string(++runs));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    previous_opener_ = rt::office::set_document_opener(opener_);
  }
  void TearDown() override {
    rt::office::set_document_opener(previous_opener_);
    GLO::ADMINNAME = "";
    GLO::USERMAP = "";
    Ovledger::KILL();
    Ovledger::unload();
    FinanceTest::TearDown();
    std::error_code ec;
    fs::remove_all(folder_, ec);
    for (const fs::path& file : opener_->opened()) fs::remove(file, ec);
  }
  bool skipped() { return std::string(GetParam()) == "postgres" && !use_data_server(); }

  // Three years of a few accounts under headings, one heading the table lacks, one account
  // without a heading, and a template whose sum adds up the balance cells.
  void world() {
    using ovcodes::testing::raw_insert;
    struct Account {
      std::int32_t number;
      const char* kind;
      std::int16_t heading;
    };
    for (const Account& a : {Account{100, "B", 1}, Account{1000, "B", 2}, Account{1100, "B", 2}, Account{1300, "B", 3},
                             Account{1600, "B", 0}, Account{4000, "V", 10}, Account{8000, "W", 11}})
      raw_insert(Access::SCHEMA, [&] {
        SCH.NUMMER = a.number;
        SCH.NAAM = "Rekening " + std::to_string(a.number);
        SCH.SOORT = a.kind;
        SCH.RUBRIEK = a.heading;
      });
    struct Heading {
      std::int16_t number;
      const char* name;
      const char *name_cell, *balance_cell, *previous_cell;
    };
    for (const Heading& h : {Heading{1, "Vaste activa", "A3", "B3", "C3"}, Heading{2, "Liquide middelen", "a4", "B4", "C4"},
                             Heading{10, "Kosten", "A3", "B3", "C3"}, Heading{11, "Opbrengsten", "A4", "", "C4"}})
      raw_insert(Access::RUBRIEK, [&] {
        RUB.NUMMER = h.number;
        RUB.NAAM = h.name;
        RUB.CELNAAM = h.name_cell;
        RUB.CELSALDO = h.balance_cell;
        RUB.CELVORIGBOEKJAAR = h.previous_cell;
      });
    for (const std::int16_t y : {2024, 2025, 2026})
      raw_insert(Access::BASISJAAR, [&] {
        BAJ.NUMMER = GLO::ADMIN.load();
        BAJ.JAAR = y;
      });
    struct Line {
      int year, period;
      std::int32_t account;
      const char* amount;
    };
    int id = 0;
    for (const Line& l : {Line{2025, 0, 100, "10000.40"}, Line{2025, 3, 1000, "250.60"}, Line{2025, 7, 1100, "-1000"},
                          Line{2025, 12, 1100, "300"}, Line{2025, 5, 1300, "500"}, Line{2025, 2, 1600, "-99"},
                          Line{2025, 3, 4000, "1200.50"}, Line{2025, 6, 8000, "-5000.49"}, Line{2025, 12, 8000, "-100"},
                          Line{2024, 0, 100, "8000"}, Line{2024, 12, 1000, "100"}, Line{2024, 1, 4000, "800"},
                          Line{2024, 1, 8000, "-3000"}, Line{2023, 0, 100, "999"}})
      raw_insert(Access::GROOTBOEKJOURNAAL, [&] {
        GBJ.ID = ++id;
        GBJ.REGEL = Decimal(1);
        GBJ.BOEKJAAR = static_cast<std::int16_t>(l.year);
        GBJ.PERIODE = static_cast<std::uint8_t>(l.period);
        GBJ.REKENING = l.account;
        GBJ.BEDRAG = d(l.amount);
      });
    rt::office::Workbook book;
    rt::office::Sheet& sheet = book.add_sheet("Jaarrekening");
    sheet.set_text(1, 1, "Titel");
    sheet.set_formula(10, 2, "SUM(B3:B9)");
    sheet.set_formula(10, 3, "SUM(C3:C9)");
    book.add_sheet("Toelichting").set_text(1, 1, "Toelichting");
    template_ = folder_ / "Jaarrekening.xlsx";
    ASSERT_TRUE(book.save(template_));
  }

  // Runs the statement on this thread's driver, the messages it shows answered; the texts told.
  std::vector<std::string> run(const std::function<void()>& body) {
    auto r = driver_->start("ProcessJaarrekening", [body] {
      body();
      return 0;
    });
    return answer_messages(r);
  }
  template <class R>
  std::vector<std::string> answer_messages(R& r) {
    std::vector<std::string> told;
    const auto message = [&] {
      try {
        return !r.ended() && r.screen().kind() == rt::ui::WindowKind::Message;
      } catch (const std::exception&) {
        return false;
      }
    };
    while (ovtest::eventually([&] { return r.ended() || message(); }) && message()) {
      Screen box = r.screen();
      told.push_back(box.message().text);
      box.answer(rt::MessageAnswer::Ok);
    }
    r.result();
    return told;
  }

  // The first sheet of the one workbook the run opened, cell by cell: "B3=10000".
  std::map<std::string, std::string> opened_cells() {
    const std::vector<fs::path> opened = opener_->opened();
    EXPECT_EQ(opened.size(), 1u);
    if (opened.size() != 1) return {};
    const std::vector<rt::office::testing::XlsxSheet> sheets = rt::office::testing::read_xlsx(opened[0]);
    EXPECT_EQ(sheets.size(), 2u);
    std::map<std::string, std::string> out;
    for (const auto& [ref, cell] : sheets.at(0).cells)
      out[ref] = cell.formula.empty() ? cell.type + ":" + cell.value : "=" + cell.formula + ":" + cell.value;
    return out;
  }

  fs::path folder_, template_;
  std::shared_ptr<ovtest::RecordingOpener> opener_ = std::make_shared<ovtest::RecordingOpener>();
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
};

// The runs over the years and periods the edge cases name: the balance sheet from period 0 with
// the year before, or up to June; the profit and loss without the year before.
TEST_P(AnnualAccountsTest, TheRunFillsTheTemplatesCellsWithTheHeadingsOfTheYears) {
  if (skipped()) return;
  world();
  const std::string t = template_.string();
  struct Case {
    const char* what;
    std::function<void()> body;
    std::map<std::string, std::string> cells;
  } cases[] = {
      {"balans t/m 12 met vorig jaar", [t] { ProcessJaarrekening("B", 2025, 1, 0, 12, t, "A1", "B2", "C2"); },
       {{"A1", "s:Handelmaatschappij De Graaf"}, {"B2", "s:31-12-2025"}, {"C2", "s:31-12-2024"},
        {"A3", "s:Vaste activa"}, {"B3", "n:10000"}, {"C3", "n:8000"},
        {"A4", "s:Liquide middelen"}, {"B4", "n:-449"}, {"C4", "n:100"},
        {"B10", "=SUM(B3:B9):"}, {"C10", "=SUM(C3:C9):"}}},
      {"balans t/m 6 zonder vorig jaar", [t] { ProcessJaarrekening("B", 2025, 0, 0, 6, t, "", "B2", "C2"); },
       {{"A1", "s:Titel"}, {"B2", "s:30-06-2025"}, {"C2", "s:30-06-2024"},
        {"A3", "s:Vaste activa"}, {"B3", "n:10000"}, {"A4", "s:Liquide middelen"}, {"B4", "n:251"},
        {"B10", "=SUM(B3:B9):"}, {"C10", "=SUM(C3:C9):"}}},
      {"resultaat met vorig jaar", [t] { ProcessJaarrekening("V", 2025, 1, 1, 12, t, "", "B2", "C2"); },
       {{"A1", "s:Titel"}, {"B2", "s:2025"}, {"C2", "s:2024"},
        {"A3", "s:Kosten"}, {"B3", "n:1201"}, {"C3", "n:800"}, {"A4", "s:Opbrengsten"}, {"C4", "n:3000"},
        {"B10", "=SUM(B3:B9):"}, {"C10", "=SUM(C3:C9):"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run(c.body), std::vector<std::string>{});
    EXPECT_EQ(opened_cells(), c.cells);
    for (const fs::path& file : opener_->opened()) {
      EXPECT_NE(file, template_);
      fs::remove(file);
    }
    opener_ = std::make_shared<ovtest::RecordingOpener>();
    rt::office::set_document_opener(opener_);
  }
  // The template is as it was.
  EXPECT_EQ(rt::office::testing::read_xlsx(template_).at(0).cells.size(), 3u);
}

// What cannot run is told, and nothing is written or opened.
TEST_P(AnnualAccountsTest, ARunThatCannotFillTheTemplateSaysWhyAndOpensNothing) {
  if (skipped()) return;
  world();
  const std::string t = template_.string(), old = (folder_ / "oud.xls").string();
  std::ofstream(old) << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  struct Case {
    std::function<void()> body;
    std::string told;
  } cases[] = {
      {[old] { ProcessJaarrekening("B", 2025, 0, 0, 12, old, "", "", ""); },
       "Het sjabloon \"oud.xls\" is in een oudere indeling opgeslagen (.xls). Sla het in het rekenprogramma op als "
       ".xlsx en kies dat bestand."},
      {[t] { ProcessJaarrekening("B", 2025, 0, 0, 12, t, "AA1", "", ""); },
       "De cel \"AA1\" is geen geldige cel: geef een kolomletter (A tot en met Z) en een rijnummer (1 tot en met 99) "
       "op, zoals B3."},
      {[t] { ProcessJaarrekening("V", 2026, 0, 1, 12, t, "", "", ""); },
       "Er zijn in deze periodes geen boekingen op rekeningen met een rubriek; er is geen jaarrekening gemaakt."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.body), std::vector<std::string>{c.told});
    EXPECT_EQ(opener_->opened(), std::vector<fs::path>{});
  }
}

// "Annuleren" of the progress window at each step before the workbook is written: the run stops
// without a word, writes no workbook and opens none.
TEST_P(AnnualAccountsTest, ARunCancelledFromItsProgressWindowWritesNoWorkbook) {
  if (skipped()) return;
  world();
  // The workbook goes to the user's own folder: this test's, where no other test writes.
  GLO::USERMAP = folder_.string();
  const std::string t = template_.string();
  const fs::path target = annual_target(Ovlogic::GETTEMPFOLDER(), t, 2025);
  ASSERT_EQ(target.parent_path(), folder_);
  for (const std::int64_t step : {1, 2, 3}) {
    SCOPED_TRACE(step);
    std::string pressed;
    rt::ui::WorkProgress::set_step_watch([&pressed, step](std::int64_t done, std::int64_t) {
      if (done != step) return;
      for (const rt::ui::WindowRef& w : rt::ui::open_windows()) {
        const auto s = w.snapshot();
        const rt::ui::Control* cancel = s->find(rt::ui::progress_cancel_name);
        if (s->caption != "Exporteren jaarrekening" || cancel == nullptr || cancel->hidden) continue;
        pressed = cancel->tooltip;
        w.post(rt::ui::Event{.kind = rt::ui::EventKind::Accepted, .control = cancel->id});
      }
    });
    const std::vector<std::string> told = run([t] { ProcessJaarrekening("B", 2025, 1, 0, 12, t, "A1", "B2", "C2"); });
    rt::ui::WorkProgress::set_step_watch({});
    EXPECT_EQ(pressed, "Stop verwerking");
    EXPECT_EQ(told, std::vector<std::string>{});
    EXPECT_EQ(opener_->opened(), std::vector<fs::path>{});
    EXPECT_FALSE(fs::exists(target)) << target;
  }
  // Not cancelled, the same run writes that workbook.
  EXPECT_EQ(run([t] { ProcessJaarrekening("B", 2025, 1, 0, 12, t, "A1", "B2", "C2"); }), std::vector<std::string>{});
  EXPECT_EQ(opener_->opened(), std::vector<fs::path>{target});
}

INSTANTIATE_TEST_SUITE_P(Stores, AnnualAccountsTest, ::testing::Values("sqlite", "postgres"));

// ---- The window ------------------------------------------------------------------------------

class AnnualWindowTest : public AnnualAccountsTest {};

// The balance sheet's window: its settings loaded, the first period hidden, the year before
// available above the lowest year only; "OK" refuses a missing template and a bad cell with the
// focus on the field, then keeps the settings and fills the template.
TEST_P(AnnualWindowTest, TheWindowChecksItsFieldsKeepsItsSettingsAndRunsTheStatement) {
  if (skipped()) return;
  world();
  const std::int16_t admin = GLO::ADMIN.load();
  ASSERT_EQ(Ovlogic::PUTBASISVAR(admin, "JaarrekeningBalansBestand", (folder_ / "weg.xlsx").string()), 0);
  ASSERT_EQ(Ovlogic::PUTBASISVAR(admin, "JaarrekeningBalansBJ", "B2"), 0);
  auto r = driver_->start("PresetJaarrekening", [] {
    PresetJaarrekening("B");
    return 0;
  });
  Screen w = r.screen();
  EXPECT_EQ(w.caption(), "Jaarrekening balans");
  EXPECT_TRUE(w.hidden("?LOC:PeriodeVan"));
  EXPECT_TRUE(w.hidden("?LOC:PeriodeVan:Prompt"));
  EXPECT_EQ(w.text("?LOC:PeriodeTot:Prompt"), "T/m &Periode:");
  EXPECT_EQ(w.value("?LOC:Boekjaar"), "2025");
  EXPECT_EQ(w.value("?LOC:PeriodeTot"), "12");
  EXPECT_EQ(w.value("?LOC:CelBoekjaar"), "B2");
  EXPECT_EQ(w.tooltip("?LOC:Boekjaar"), "Geef hier het boekjaar op");
  EXPECT_EQ(w.tooltip("?LOC:BestandKiezen"), "Selecteer een Microsoft Excel document");
  EXPECT_EQ(w.tooltip("?OK"), "Begin met genereren van overzicht");
  EXPECT_EQ(w.tooltip("?Annuleren"), "Annuleer deze actie");

  // The lowest year clears the box and takes it away; the year after gives it back, ticked.
  EXPECT_TRUE(w.enabled("?LOC:VorigBoekjaar"));
  w.type("?LOC:Boekjaar", "2024");
  EXPECT_FALSE(w.enabled("?LOC:VorigBoekjaar"));
  EXPECT_EQ(w.value("?LOC:VorigBoekjaar"), "0");
  w.type("?LOC:Boekjaar", "2025");
  EXPECT_TRUE(w.enabled("?LOC:VorigBoekjaar"));
  EXPECT_EQ(w.value("?LOC:VorigBoekjaar"), "1");

  // A missing template and a cell that is none are refused where they are typed.
  w.press("?OK");
  EXPECT_EQ(r.screen().message().text, "Het door u opgegeven bestand bestaat niet.");
  r.screen().answer(rt::MessageAnswer::Ok);
  EXPECT_EQ(w.focus(), "?LOC:Bestand");
  w.type("?LOC:Bestand", template_.string());
  w.type("?LOC:CelNaam", "a1");
  EXPECT_EQ(w.value("?LOC:CelNaam"), "A1");
  w.type("?LOC:CelVorigBoekjaar", "c100");
  w.press("?OK");
  EXPECT_NE(r.screen().message().text.find("\"C100\" is geen geldige cel"), std::string::npos);
  r.screen().answer(rt::MessageAnswer::Ok);
  EXPECT_EQ(w.focus(), "?LOC:CelVorigBoekjaar");
  EXPECT_EQ(Ovlogic::GETBASISVAR(admin, "JaarrekeningBalansNaam"), "");
  w.type("?LOC:CelVorigBoekjaar", "C2");

  w.press("?OK");
  EXPECT_EQ(answer_messages(r), std::vector<std::string>{});
  EXPECT_EQ(Ovlogic::GETBASISVAR(admin, "JaarrekeningBalansBestand"), template_.string());
  EXPECT_EQ(Ovlogic::GETBASISVAR(admin, "JaarrekeningBalansNaam"), "A1");
  EXPECT_EQ(Ovlogic::GETBASISVAR(admin, "JaarrekeningBalansBJ"), "B2");
  EXPECT_EQ(Ovlogic::GETBASISVAR(admin, "JaarrekeningBalansVBJ"), "C2");
  EXPECT_EQ(Ovlogic::GETBASISVAR(admin, "JaarrekeningResultaatBestand"), "");
  const std::map<std::string, std::string> cells = opened_cells();
  EXPECT_EQ(cells.at("A1"), "s:Handelmaatschappij De Graaf");
  EXPECT_EQ(cells.at("C2"), "s:31-12-2024");
  EXPECT_EQ(cells.at("C3"), "n:8000");
}

// The profit and loss's window shows both periods, and Annuleren keeps nothing.
TEST_P(AnnualWindowTest, TheProfitAndLossWindowShowsBothPeriodsAndCancelKeepsNothing) {
  if (skipped()) return;
  world();
  auto r = driver_->start("PresetJaarrekening", [] {
    PresetJaarrekening("V");
    return 0;
  });
  Screen w = r.screen();
  EXPECT_EQ(w.caption(), "Jaarrekening resultaat");
  EXPECT_FALSE(w.hidden("?LOC:PeriodeVan"));
  EXPECT_EQ(w.text("?LOC:PeriodeTot:Prompt"), "t/m:");
  EXPECT_EQ(w.value("?LOC:PeriodeVan"), "00");
  w.type("?LOC:Bestand", template_.string());
  w.press("?Annuleren");
  r.result();
  EXPECT_EQ(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "JaarrekeningResultaatBestand"), "");
  EXPECT_EQ(opener_->opened(), std::vector<fs::path>{});
}

INSTANTIATE_TEST_SUITE_P(Stores, AnnualWindowTest, ::testing::Values("sqlite", "postgres"));

}  // namespace
}  // namespace ovledger::statements::annual_tests

#include "ovcodes/tests/screens_support.h"

namespace ovledger::statements::annual_tests {
namespace {

// The window as the Qt front end draws it on its offscreen platform, for both statements; the
// screenshots are kept beside the test program (ovledger_jaarrekening_*.png).
class AnnualShots : public ovcodes::testing::ScreensOn<AnnualAccountsTest> {};

TEST_F(AnnualShots, TheWindowOfEitherStatement) {
  world();
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "JaarrekeningBalansBestand", template_.string()), 0);
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "JaarrekeningBalansBJ", "B2"), 0);
  for (const char* kind : {"B", "V"}) {
    auto r = driver_->start("PresetJaarrekening", [kind] {
      PresetJaarrekening(kind);
      return 0;
    });
    Screen w = r.screen();
    settle();
    EXPECT_TRUE(app_->save_screenshot(w.ref().id(), std::string("ovledger_jaarrekening_") +
                                                        (kind[0] == 'B' ? "balans" : "resultaat") + ".png"));
    w.press("?Annuleren");
    r.result();
  }
}

}  // namespace
}  // namespace ovledger::statements::annual_tests
