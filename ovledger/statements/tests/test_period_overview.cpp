// The period overview: its layouts' columns and proposals, the amounts per account and column
// summed by the store, printed upright or landscape and to a sheet, and the window's rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovcodes/tests/finance_fixture.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovcodes/tests/report_support.h"
#include "ovledger/ovledger.h"
#include "ovledger/statements/period_overview.h"
#include "ovlogic/settings.h"
#include "runtime/core/default_ini.h"
#include "runtime/office/desktop_open.h"
#include "runtime/report/devices.h"
#include "tests/xlsx_reader.h"

namespace ovledger::statements::overview_tests {
namespace {

using rt::office::testing::XlsxSheet;
using rt::ui::testing::Screen;
using Texts = std::vector<std::string>;

TEST(PeriodOverviewRules, ColumnsPeriodsAndTheLandscapeProposal) {
  struct Case {
    char layout;
    int from, to;
    bool totals;
    int first, last;  // the periods read
    int width;
    bool landscape;
  } cases[] = {
      {'M', 0, 12, true, 0, 12, 14, true},  // the opening period's column, the totals column last
      {'M', 1, 7, true, 1, 7, 8, false},
      {'M', 1, 8, true, 1, 8, 9, true},
      {'M', 1, 8, false, 1, 8, 8, false},
      {'K', 1, 4, true, 0, 12, 5, false},  // period 0 in the first quarter
      {'K', 2, 3, false, 4, 9, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.layout) + std::to_string(c.from) + "-" + std::to_string(c.to));
    const PeriodSpan span = overview_periods(c.layout, c.from, c.to);
    EXPECT_EQ(span.first, c.first);
    EXPECT_EQ(span.last, c.last);
    EXPECT_EQ(overview_width(c.from, c.to, c.totals), c.width);
    EXPECT_EQ(overview_landscape(c.from, c.to, c.totals), c.landscape);
  }
  // The column of a period, a quarter's months and opening, a year.
  struct Column {
    char layout;
    int from, value, column;
  } columns[] = {{'M', 0, 0, 0},  {'M', 0, 12, 12}, {'M', 3, 5, 2},  {'K', 1, 0, 0},    {'K', 1, 3, 0},
                 {'K', 1, 4, 1},  {'K', 2, 4, 0},   {'K', 2, 9, 1},  {'K', 1, 12, 3},   {'J', 2022, 2023, 1}};
  for (const Column& c : columns)
    EXPECT_EQ(overview_column(c.layout, c.from, c.value), c.column) << c.layout << c.from << " " << c.value;
  // The layouts' spins and proposals; the years within the room for 14 columns.
  const OverviewLayout m = overview_layout('M', 2021, 2026), k = overview_layout('K', 2021, 2026),
                       j = overview_layout('J', 2021, 2026), many = overview_layout('J', 2000, 2026);
  EXPECT_EQ((std::vector<int>{m.low, m.high, m.from, m.to, m.totals}), (std::vector<int>{0, 12, 0, 12, 1}));
  EXPECT_EQ((std::vector<int>{k.low, k.high, k.from, k.to, k.totals}), (std::vector<int>{1, 4, 1, 4, 1}));
  EXPECT_EQ((std::vector<int>{j.low, j.high, j.from, j.to, j.totals}), (std::vector<int>{2021, 2026, 2021, 2026, 0}));
  EXPECT_EQ(many.to, 2013);
  EXPECT_EQ(m.picture, "@n02");
  EXPECT_EQ(k.picture, "@n1");
  EXPECT_EQ(j.picture, "@n04");
}

class PeriodOverviewTest : public ovcodes::testing::FinanceTest {
protected:
  void SetUp() override {
    FinanceTest::SetUp();
    Ovledger::load();
    Ovledger::INIT(&ovcodes::testing::program_errors(), &ovcodes::testing::program_settings());
    GLO::BOEKJAAR = 2026;
    GLO::ADMINNAME = "Testbedrijf";
    previous_opener_ = rt::office::set_document_opener(documents_);
    previous_devices_ = rt::report::set_devices(std::make_shared<ovcodes::testing::KeptDevices>());
  }
  void TearDown() override {
    rt::report::set_devices(previous_devices_);
    rt::office::set_document_opener(previous_opener_);
    GLO::ADMINNAME = "";
    Ovledger::KILL();
    Ovledger::unload();
    FinanceTest::TearDown();
  }

  // Four-digit accounts: Kas with lines in many periods and in the years 2021 to 2024, Bank,
  // Huur, Nul (its lines cancel out), Omzet, and account 9999 that the chart lacks.
  void world(int first_year = 2021) {
    ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "PositiesSchema", "4"), 0);
    for (auto [number, name] : {std::pair{1000, "Kas"}, std::pair{1100, "Bank"}, std::pair{4000, "Huur"},
                                std::pair{4100, "Nul"}, std::pair{8000, "Omzet"}})
      ovcodes::testing::raw_insert(Access::SCHEMA, [&] {
        SCH.NUMMER = number;
        SCH.NAAM = name;
        SCH.SOORT = number < 4000 ? "B" : "V";
      });
    struct Line {
      std::int16_t year;
      int period;
      std::int32_t account;
      const char* amount;
    };
    int n = 0;
    for (const Line& l : {Line{2026, 0, 1000, "100.00"}, Line{2026, 1, 1000, "10.00"}, Line{2026, 3, 1000, "30.00"},
                          Line{2026, 4, 1000, "40.00"}, Line{2026, 9, 1000, "90.00"}, Line{2026, 12, 1000, "120.00"},
                          Line{2026, 2, 1100, "-20.00"}, Line{2026, 5, 4000, "55.50"}, Line{2026, 2, 4100, "7.00"},
                          Line{2026, 2, 4100, "-7.00"}, Line{2026, 6, 9999, "66.00"}, Line{2026, 1, 8000, "-200.00"},
                          Line{2021, 1, 1000, "1.00"}, Line{2022, 3, 1000, "2.00"}, Line{2022, 7, 1000, "0.50"},
                          Line{2023, 5, 1000, "3.00"}, Line{2024, 5, 1000, "4.00"}, Line{2023, 2, 8000, "-33.00"}})
      ovcodes::testing::raw_insert(Access::GROOTBOEKJOURNAAL, [&] {
        ++n;
        GBJ.ID = n;
        GBJ.REGEL = rt::Decimal(1);
        GBJ.BOEKJAAR = l.year;
        GBJ.PERIODE = static_cast<std::uint8_t>(l.period);
        GBJ.REKENING = l.account;
        GBJ.BEDRAG = *rt::Decimal::parse(l.amount);
      });
    for (int year = first_year; year <= 2026; ++year)
      ovcodes::testing::raw_insert(Access::BASISJAAR, [&] {
        BAJ.NUMMER = GLO::ADMIN.load();
        BAJ.JAAR = static_cast<std::int16_t>(year);
      });
  }

  Texts printed(const std::function<void()>& report) {
    return ovcodes::testing::preview_texts(*driver_, "Afdrukvoorbeeld Periodeoverzicht", report);
  }

  std::optional<XlsxSheet> sheet(const std::function<void()>& report) {
    auto run = driver_->start("ReportPeriodeoverzicht", [report] {
      report();
      return 0;
    });
    run.result();
    const auto opened = documents_->opened();
    documents_->clear();
    if (opened.empty()) return std::nullopt;
    return rt::office::testing::read_xlsx(opened.back()).at(0);
  }

  void sheets();
  void pages();

  std::shared_ptr<ovcodes::testing::KeptFiles> documents_ = std::make_shared<ovcodes::testing::KeptFiles>();
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
  std::shared_ptr<rt::report::Devices> previous_devices_;
};

// A cell's value, "=" and its formula for a formula, "-" for none.
std::string cell(const XlsxSheet& s, const std::string& at) {
  const auto* c = s.cell(at);
  if (c == nullptr) return "-";
  return c->formula.empty() ? c->value : "=" + c->formula;
}

// The cells of a row from column A on, as `cell` shows them.
Texts row_of(const XlsxSheet& s, int row, int columns) {
  Texts out;
  for (int c = 0; c < columns; ++c) out.push_back(cell(s, std::string(1, static_cast<char>('A' + c)) + std::to_string(row)));
  return out;
}

void PeriodOverviewTest::sheets() {
  world();
  struct Case {
    const char* layout;
    int from, to, totals;
    std::vector<Texts> rows;  // from row 3, as many columns as the first has
  } cases[] = {
      // Months 0 to 12: the opening balance's column first, the totals column last; Nul's
      // cancelling lines leave it out; 9999 without its row in the chart: number 0, no name.
      {"M", 0, 12, 1,
       {{"Rekening", "Naam", "Beginbalans", "januari", "februari", "maart", "april", "mei", "juni", "juli", "augustus",
         "september", "oktober", "november", "december", "Totaal"},
        {"1000", "Kas", "100", "10", "-", "30", "40", "-", "-", "-", "-", "90", "-", "-", "120", "=SUM(C4:O4)"},
        {"1100", "Bank", "-", "-", "-20", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "=SUM(C5:O5)"},
        {"4000", "Huur", "-", "-", "-", "-", "-", "55.5", "-", "-", "-", "-", "-", "-", "-", "=SUM(C6:O6)"},
        {"8000", "Omzet", "-", "-200", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "=SUM(C7:O7)"},
        {"0", "-", "-", "-", "-", "-", "-", "-", "66", "-", "-", "-", "-", "-", "-", "=SUM(C8:O8)"},
        {"-", "-", "=SUM(C4:C8)", "=SUM(D4:D8)", "=SUM(E4:E8)", "=SUM(F4:F8)", "=SUM(G4:G8)", "=SUM(H4:H8)",
         "=SUM(I4:I8)", "=SUM(J4:J8)", "=SUM(K4:K8)", "=SUM(L4:L8)", "=SUM(M4:M8)", "=SUM(N4:N8)", "=SUM(O4:O8)",
         "=SUM(P4:P8)"}}},
      // Quarters: the opening and periods 1 to 3 in the first.
      {"K", 1, 4, 1,
       {{"Rekening", "Naam", "1e kwartaal", "2e kwartaal", "3e kwartaal", "4e kwartaal", "Totaal"},
        {"1000", "Kas", "140", "40", "90", "120", "=SUM(C4:F4)"},
        {"1100", "Bank", "-20", "-", "-", "-", "=SUM(C5:F5)"},
        {"4000", "Huur", "-", "55.5", "-", "-", "=SUM(C6:F6)"},
        {"8000", "Omzet", "-200", "-", "-", "-", "=SUM(C7:F7)"},
        {"0", "-", "-", "66", "-", "-", "=SUM(C8:F8)"}}},
      // Quarters 2 and 3: periods 4 to 9 in columns 1 and 2.
      {"K", 2, 3, 1,
       {{"Rekening", "Naam", "2e kwartaal", "3e kwartaal", "Totaal"},
        {"1000", "Kas", "40", "90", "=SUM(C4:D4)"},
        {"4000", "Huur", "55.5", "-", "=SUM(C5:D5)"},
        {"0", "-", "66", "-", "=SUM(C6:D6)"},
        {"-", "-", "=SUM(C4:C6)", "=SUM(D4:D6)", "=SUM(E4:E6)"}}},
      // Years 2022 and 2023 of a ledger of 2021 to 2026, no totals column.
      {"J", 2022, 2023, 0,
       {{"Rekening", "Naam", "2022", "2023", "-"},
        {"1000", "Kas", "2.5", "3", "-"},
        {"8000", "Omzet", "-", "-33", "-"},
        {"-", "-", "=SUM(C4:C5)", "=SUM(D4:D5)", "-"},
        {"-", "-", "-", "-", "-"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + std::to_string(c.from) + "-" + std::to_string(c.to));
    const auto s = sheet([&c] {
      ReportPeriodeoverzicht(c.layout, 2026, static_cast<std::int16_t>(c.from), static_cast<std::int16_t>(c.to), 0, 0,
                             static_cast<std::uint8_t>(c.totals), "E");
    });
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(cell(*s, "A1"), "Periodeoverzicht");
    EXPECT_EQ(cell(*s, "C1"), std::string(c.layout) == "J" ? "Testbedrijf" : "Testbedrijf(2026)");
    const int columns = static_cast<int>(c.rows.front().size());
    for (std::size_t r = 0; r < c.rows.size(); ++r) EXPECT_EQ(row_of(*s, static_cast<int>(r) + 3, columns), c.rows[r]) << r + 3;
  }
  // Amounts are number cells in the columns' format; nothing in the periods: no sheet.
  const auto s = sheet([] { ReportPeriodeoverzicht("M", 2026, 0, 12, 0, 0, 1, "E"); });
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->cell("C4")->type, "n");
  EXPECT_EQ(s->cell("C4")->number_format, "#,##0.00");
  EXPECT_FALSE(sheet([] { ReportPeriodeoverzicht("M", 2026, 10, 11, 0, 0, 1, "E"); }).has_value());
}

TEST_F(PeriodOverviewTest, TheSheetHasAColumnPerPeriodQuarterOrYearAndTheTotalsFormulas) { sheets(); }

TEST_F(PeriodOverviewTest, TheSheetsAreTheSameOnTheDataServer) {
  if (!use_data_server()) return;
  sheets();
}

// The texts from `first` on, `n` of them.
Texts after(const Texts& texts, const std::string& first, std::size_t n) {
  const auto it = std::find(texts.begin(), texts.end(), first);
  if (it == texts.end()) return {"(" + first + " not printed)"};
  return Texts(it, std::min(texts.end(), it + static_cast<std::ptrdiff_t>(n)));
}

void PeriodOverviewTest::pages() {
  world();
  // January to March with totals and subtotals on the first digit: group 1 and group 8 are
  // closed by their subtotals; group 4 prints nothing, its one account in it cancelling out.
  const Texts page = printed([] { ReportPeriodeoverzicht("M", 2026, 1, 3, 0, 1, 1, "P"); });
  EXPECT_EQ(after(page, "Naam", 5), (Texts{"Naam", "januari", "februari", "maart", "Totaal"}));
  EXPECT_EQ(after(page, "Kas", 4), (Texts{"Kas", "10,00", "30,00", "40,00"}));
  EXPECT_EQ(after(page, "Bank", 3), (Texts{"Bank", "-20,00", "-20,00"}));
  EXPECT_EQ(after(page, "Omzet", 3), (Texts{"Omzet", "-200,00", "-200,00"}));
  EXPECT_EQ(std::count(page.begin(), page.end(), "Subtotaal"), 2);
  EXPECT_EQ(std::find(page.begin(), page.end(), "Nul"), page.end());
  // Group 1's subtotals; group 8's, blank where its column had no amount; the totals.
  const auto first = std::find(page.begin(), page.end(), "Subtotaal");
  EXPECT_EQ(Texts(first, first + 5), (Texts{"Subtotaal", "10,00", "-20,00", "30,00", "20,00"}));
  EXPECT_EQ(after(page, "-200,00", 6), (Texts{"-200,00", "-200,00", "8", "Subtotaal", "-200,00", "-200,00"}));
  const auto totals = std::find(page.rbegin(), page.rend(), "-200,00").base();
  EXPECT_EQ(Texts(totals, totals + 4), (Texts{"-190,00", "-20,00", "30,00", "-180,00"}));

  // Nothing in October and November: the header and zero totals, the first column's blank.
  const Texts empty = printed([] { ReportPeriodeoverzicht("M", 2026, 10, 11, 0, 0, 1, "P"); });
  EXPECT_EQ(after(empty, "Naam", 4), (Texts{"Naam", "oktober", "november", "Totaal"}));
  EXPECT_EQ(std::count(empty.begin(), empty.end(), "0,00"), 2);
  EXPECT_EQ(std::find(empty.begin(), empty.end(), "december"), empty.end());
}

TEST_F(PeriodOverviewTest, ThePagesPrintTheAccountsWithAmountsTheirSubtotalsAndTheTotals) { pages(); }

TEST_F(PeriodOverviewTest, ThePagesAreTheSameOnTheDataServer) {
  if (!use_data_server()) return;
  pages();
}

TEST_F(PeriodOverviewTest, LandscapeAndUprightPagesReadBackFromThePdf) {
  world();
  struct Case {
    const char* layout;
    int from, to;
    std::uint8_t landscape, totals;
    Texts shown;
  } cases[] = {
      {"M", 0, 12, 1, 1, {"Beginbalans", "december", "Totaal", "Kas", "120,00", "66,00", "390,00", "291,50"}},
      {"J", 2021, 2024, 0, 0, {"2021", "2024", "Kas", "4,00", "-33,00"}},
      // Upright by the user's choice, all 14 columns still on the paper.
      {"M", 0, 12, 0, 1, {"Beginbalans", "december", "Totaal", "Kas", "120,00", "66,00", "390,00", "291,50"}},
  };
  namespace fs = std::filesystem;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    const fs::path file = fs::path(::testing::TempDir()) / (std::string("periodeoverzicht_") + c.layout + ".pdf");
    fs::remove(file);
    {
      const ovcodes::testing::PdfFrontEnd front_end(file);
      auto run = driver_->start("ReportPeriodeoverzicht", [&c] {
        ReportPeriodeoverzicht(c.layout, 2026, static_cast<std::int16_t>(c.from), static_cast<std::int16_t>(c.to),
                               c.landscape, 0, c.totals, "P");
        return 0;
      });
      ovcodes::testing::save_preview_as_pdf(*driver_, "Afdrukvoorbeeld Periodeoverzicht");
      run.result();
    }
    ASSERT_TRUE(fs::exists(file));
    const std::string text = ovcodes::testing::pdf_text(file);
    for (const std::string& t : c.shown) EXPECT_NE(text.find(t), std::string::npos) << t << " in\n" << text;
    EXPECT_NE(text.find("blad: 1"), std::string::npos) << text;
    // Wider than high in landscape, as pdfinfo gives the page: "Page size: 841.896 x 595.296 pts".
    const std::string info = ovcodes::testing::output_of("pdfinfo '" + file.string() + "'");
    const std::size_t at = info.find("Page size:");
    ASSERT_NE(at, std::string::npos) << info;
    double width = 0, height = 0;
    ASSERT_EQ(std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &width, &height), 2) << info;
    EXPECT_EQ(width > height, c.landscape != 0) << info;
    // Every word within the paper's margins of 10 mm, as pdftotext -bbox places it.
    const std::string boxes = ovcodes::testing::output_of("pdftotext -bbox '" + file.string() + "' - 2>&1");
    const double margin = 10 * 72 / 25.4;
    int words = 0;
    for (std::size_t w = boxes.find("<word "); w != std::string::npos; w = boxes.find("<word ", w + 1)) {
      double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
      ASSERT_EQ(std::sscanf(boxes.c_str() + w, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &x_min,
                            &y_min, &x_max, &y_max),
                4)
          << boxes.substr(w, 120);
      ++words;
      const std::size_t text = boxes.find('>', w) + 1;
      const std::string word = boxes.substr(text, boxes.find('<', text) - text);
      EXPECT_GE(x_min, margin - 1) << word;
      EXPECT_LE(x_max, width - margin + 1) << word;
      EXPECT_LE(y_max, height - margin + 1) << word;
    }
    EXPECT_GT(words, 20) << boxes;
    // No subtotals at level 0.
    EXPECT_EQ(text.find("Subtotaal"), std::string::npos);
  }
}

TEST_F(PeriodOverviewTest, TheWindowFollowsTheLayoutTheSpanAndTheOutput) {
  world(2010);
  (void)rt::default_ini().put("Uitvoer", "Periodeoverzicht", "P");
  auto run = driver_->start("PresetPeriodeOverzicht", [] {
    PresetPeriodeOverzicht();
    return 0;
  });
  Screen w = run.screen();
  EXPECT_EQ(w.caption(), "Periodeoverzicht");
  // Months 0 to 12 with totals: 14 columns, landscape.
  EXPECT_EQ(w.value("?LOC:Van"), "00");
  EXPECT_EQ(w.value("?LOC:Tot"), "12");
  EXPECT_EQ(w.value("?LOC:Totalen"), "1");
  EXPECT_EQ(w.value("?LOC:Liggend"), "1");
  EXPECT_EQ(w.value("?LOC:Boekjaar"), "2026");
  EXPECT_FALSE(w.hidden("?LOC:Boekjaar"));
  // January to July: 8 columns, upright; the from-spin ends at the to-value.
  w.type("?LOC:Van", "1");
  w.type("?LOC:Tot", "7");
  EXPECT_EQ(w.value("?LOC:Liggend"), "0");
  EXPECT_EQ(w.control("?LOC:Van").high, 7);
  EXPECT_EQ(w.control("?LOC:Tot").low, 1);
  // Quarters: 1 to 4, totals.
  w.choose("?LOC:Indeling", "Kwartaal");
  EXPECT_EQ(w.value("?LOC:Van"), "1");
  EXPECT_EQ(w.value("?LOC:Tot"), "4");
  EXPECT_EQ(w.value("?LOC:Totalen"), "1");
  // Years: 2010 to 2026 are too many; the span stays within 14 columns, one fewer with the
  // totals column, and the year is hidden.
  w.choose("?LOC:Indeling", "Jaar");
  EXPECT_TRUE(w.hidden("?LOC:Boekjaar"));
  EXPECT_EQ(w.value("?LOC:Van"), "2010");
  EXPECT_EQ(w.value("?LOC:Tot"), "2023");
  EXPECT_EQ(w.value("?LOC:Totalen"), "0");
  EXPECT_EQ(w.control("?LOC:Tot").high, 2023);
  w.check("?LOC:Totalen", true);
  EXPECT_EQ(w.value("?LOC:Tot"), "2022");
  EXPECT_EQ(w.control("?LOC:Tot").high, 2022);
  // The sheet: no landscape and no subtotals. The level is capped below the account's digits.
  EXPECT_EQ(w.control("?LOC:Niveau").high, 3);
  w.type("?LOC:Niveau", "2");
  w.choose("?Uitvoer", "Excel");
  EXPECT_EQ(w.value("?LOC:Liggend"), "0");
  EXPECT_EQ(w.value("?LOC:Niveau").find_first_not_of(' '), std::string::npos);  // blank at zero
  EXPECT_FALSE(w.enabled("?LOC:Liggend"));
  EXPECT_FALSE(w.enabled("?LOC:Niveau"));
  // Years 2021 to 2022 to the sheet; the choice kept.
  w.type("?LOC:Van", "2021");
  w.type("?LOC:Tot", "2022");
  w.press("?OK");
  run.result();
  ASSERT_EQ(documents_->opened().size(), 1u);
  const auto s = rt::office::testing::read_xlsx(documents_->opened().back()).at(0);
  EXPECT_EQ(row_of(s, 3, 5), (Texts{"Rekening", "Naam", "2021", "2022", "Totaal"}));
  EXPECT_EQ(row_of(s, 4, 5), (Texts{"1000", "Kas", "1", "2.5", "=SUM(C4:D4)"}));
  EXPECT_EQ(rt::default_ini().get("Uitvoer", "Periodeoverzicht", ""), "E");
}

}  // namespace
}  // namespace ovledger::statements::overview_tests

#include "ovcodes/tests/screens_support.h"
#include "runtime/report/preview.h"
#include "tests/report_fixture.h"

namespace ovledger::statements::overview_tests {
namespace {

// The window and the landscape preview as the Qt front end draws them on its offscreen
// platform; the screenshots are kept beside the test program (ovledger_periodeoverzicht_*.png).
class PeriodOverviewShots : public ovcodes::testing::ScreensOn<PeriodOverviewTest> {
protected:
  void save(const Screen& s, const std::string& name) {
    settle();
    EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovledger_periodeoverzicht_" + name + ".png")) << name;
  }
  // The preview's first page, measured in the front end's fonts: no text runs over another or
  // out of its box.
  static void laid_out(const Screen& preview) {
    const auto pages = rt::report::preview_pages(preview.ref().id());
    ASSERT_TRUE(pages && pages->count() > 0);
    const std::unique_ptr<rt::report::TextMetrics> metrics = rt::report::devices()->metrics();
    EXPECT_EQ(rt::report::fixture::overlapping_texts(*pages->page(0), *metrics), Texts{});
    EXPECT_EQ(rt::report::fixture::texts_wider_than_their_box(*pages->page(0), *metrics), Texts{});
  }
};

TEST_F(PeriodOverviewShots, TheWindowAndTheLandscapePreview) {
  world();
  (void)rt::default_ini().put("Uitvoer", "Periodeoverzicht", "P");
  auto run = driver_->start("PresetPeriodeOverzicht", [] {
    PresetPeriodeOverzicht();
    return 0;
  });
  Screen w = run.screen();
  save(w, "opties");
  w.type("?LOC:Niveau", "1");
  w.press("?OK");
  Screen p = driver_->wait_for("Afdrukvoorbeeld Periodeoverzicht");
  save(p, "voorbeeld");
  p.press("?Sluiten");
  run.result();
}

// Months 0 to 12 with totals in landscape, and upright by the user's choice: there each account
// on two lines, the captions of the second above its amounts. Nothing runs over anything else.
TEST_F(PeriodOverviewShots, TheFourteenColumnsLandscapeAndUpright) {
  world();
  for (const std::uint8_t landscape : {1, 0}) {
    SCOPED_TRACE(landscape);
    auto run = driver_->start("ReportPeriodeoverzicht", [landscape] {
      ReportPeriodeoverzicht("M", 2026, 0, 12, landscape, 1, 1, "P");
      return 0;
    });
    Screen p = driver_->wait_for("Afdrukvoorbeeld Periodeoverzicht");
    if (landscape == 0) save(p, "staand");
    laid_out(p);
    p.press("?Sluiten");
    run.result();
  }
}

}  // namespace
}  // namespace ovledger::statements::overview_tests
