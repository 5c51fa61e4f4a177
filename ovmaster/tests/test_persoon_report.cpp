// The contact persons' print options and their report: the choices, the orders and selections,
// the sheet of nine or eighteen columns, and the printed pages with the company under each
// person.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovcodes/tests/report_support.h"
#include "ovlogic/report_texts.h"
#include "ovmaster/relations/persoon_report.h"
#include "ovmaster/tests/persoon_world.h"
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
using rt::office::testing::read_xlsx;
using rt::office::testing::XlsxCell;
using rt::office::testing::XlsxSheet;
using rt::ui::testing::Screen;
using Rows = std::vector<std::vector<std::string>>;

class PersoonReportTest : public PersoonTest {
protected:
  void SetUp() override {
    PersoonTest::SetUp();
    GLO::USERMAP = (folder_ / "jan").string();
    GLO::USERNAME = "Jan Jansen";
    GLO::ADMINNAME = "Handelmaatschappij Jansen";
    GLO::AANGEVERNAAM = "Jansen Handel B.V.";
    previous_opener_ = rt::office::set_document_opener(opener_);
    previous_devices_ = report::set_devices(devices_);
  }
  void TearDown() override {
    PersoonTest::TearDown();
    report::set_devices(previous_devices_);
    rt::office::set_document_opener(previous_opener_);
    GLO::USERMAP = "";
    GLO::USERNAME = "";
    GLO::ADMINNAME = "";
    GLO::AANGEVERNAAM = "";
  }

  // The strings come in by value and are captured by copy, because with output "P" this function
  // has returned long before the report ends: the caller still has to close the preview. The
  // result is GLOBALRESPONSE, read right after the report returns.
  rt::ui::testing::Run<int> run_report(std::string order, std::string selection, int company, std::string output) {
    return driver_->start("ReportPersoon", [=] {
      ReportPersoon(order, selection, static_cast<std::uint8_t>(company), output);
      return int{GLOBALRESPONSE};
    });
  }

  // The one sheet opened since the last call.
  XlsxSheet take_sheet() {
    // A copy, taken before clear(), so the path can still be read below while the next call finds
    // only its own sheet. This is what lets a test run several reports in a row.
    const std::vector<fs::path> opened = opener_->opened();
    opener_->clear();
    EXPECT_EQ(opened.size(), 1u);
    // EXPECT_EQ notes a wrong count but does not stop, so this return guards opened[0]. The caller
    // then gets an empty sheet and fails on its own comparison too.
    if (opened.size() != 1) return {};
    auto sheets = read_xlsx(opened[0]);
    EXPECT_EQ(sheets.size(), 1u);
    return sheets.empty() ? XlsxSheet{} : sheets[0];
  }

  // A sheet's column of surnames (B), its title left out.
  static std::vector<std::string> surnames(const XlsxSheet& sheet) {
    std::vector<std::string> out;
    // Starts under the title row and stops at the first row without a B cell. With five persons it
    // reads B2 to B6 and ends when B7 is missing, so a gap in the column would cut the list short.
    for (int row = 2; const XlsxCell* c = sheet.cell("B" + std::to_string(row)); ++row) out.push_back(c->value);
    return out;
  }

  // Every order and selection, read into a sheet.
  void expect_orders_and_selections() {
    world();
    // Seven orders over everyone, then three selections under order A. The selections share out
    // the same five persons, 2 + 2 + 1. In the first row "de Wit" stands between "Berg" and
    // "jansen", so capitals do not split the order by surname.
    const struct {
      const char *order, *selection;
      std::vector<std::string> surnames;
    } cases[] = {
        {"A", "I", {"Akker", "Berg", "de Wit", "jansen", "Jansen"}},
        {"V", "I", {"Berg", "Jansen", "de Wit", "Akker", "jansen"}},
        {"F", "I", {"Akker", "Berg", "Jansen", "jansen", "de Wit"}},
        {"B", "I", {"Akker", "de Wit", "jansen", "Berg", "Jansen"}},
        {"Z", "I", {"Akker", "de Wit", "Berg", "Jansen", "jansen"}},
        // By the relation's place.
        {"P", "I", {"jansen", "Akker", "de Wit", "Berg", "Jansen"}},
        {"N", "I", {"Berg", "Jansen", "Akker", "de Wit", "jansen"}},
        {"A", "D", {"Berg", "Jansen"}},
        {"A", "C", {"Akker", "de Wit"}},
        {"A", "P", {"jansen"}},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.order) + c.selection);
      // The result is asked for first, so the report has ended by the time its sheet is taken.
      EXPECT_EQ(run_report(c.order, c.selection, 0, "E").result(), 1);
      EXPECT_EQ(surnames(take_sheet()), c.surnames);
    }
  }

  // Both are made with the fixture, so they exist when SetUp installs them. Ownership is shared
  // with the place they are installed in, and the tests read them through these pointers.
  std::shared_ptr<KeptFiles> opener_ = std::make_shared<KeptFiles>();
  std::shared_ptr<KeptDevices> devices_ = std::make_shared<KeptDevices>();

private:
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
  std::shared_ptr<report::Devices> previous_devices_;
};

// The first run changes all four options and presses OK; the second must open with the defaults
// again, showing that nothing of the first was kept.
TEST_F(PersoonReportTest, TheOptionsStartFromTheirDefaultsEveryTimeAndOkRunsTheReportWithThem) {
  world();
  auto run = driver_->start("PresetPersoon", [] {
    PresetPersoon();
    return int{GLOBALRESPONSE};
  });
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Afdrukken contactpersonen");
  EXPECT_EQ(s.snapshot()->icon, "Icons\\print.ico");
  // Joins what the user sees to the value behind it, so one comparison covers the texts, the
  // values and their order.
  const auto texts = [&s](const char* name) {
    std::vector<std::string> out;
    for (const rt::ui::Choice& c : s.control(name).choices) out.push_back(c.text + "=" + c.value);
    return out;
  };
  EXPECT_EQ(texts("?LOC:Selectie"),
            (std::vector<std::string>{"Iedereen=I", "Debiteuren=D", "Crediteuren=C", "Prospects=P"}));
  EXPECT_EQ(texts("?LOC:Sorteer"), (std::vector<std::string>{"Achternaam=A", "Voornaam=V", "Functie=F", "Bedrijfsnaam=B",
                                                             "Zoeknaam=Z", "Plaats=P", "Nummer=N"}));
  EXPECT_EQ(s.control("?LOC:Bedrijfsgegevens").text, "Bedrijfsgegevens tonen");
  EXPECT_EQ((std::vector<std::string>{s.value("?LOC:Selectie"), s.value("?LOC:Sorteer"), s.value("?Uitvoer"),
                                      s.value("?LOC:Bedrijfsgegevens")}),
            (std::vector<std::string>{"I", "A", "P", "0"}));
  // The selection and the order come before the output, the check box after it.
  const auto& controls = s.snapshot()->controls;
  // Gives a control's position in the snapshot, or the number of controls when the name is not
  // found.
  const auto at = [&controls](std::string_view name) {
    for (std::size_t i = 0; i < controls.size(); ++i)
      if (controls[i].name == name) return i;
    return controls.size();
  };
  EXPECT_LT(at("?LOC:Selectie"), at("?LOC:Sorteer"));
  EXPECT_LT(at("?LOC:Sorteer"), at("?Uitvoer"));
  EXPECT_LT(at("?Uitvoer"), at("?LOC:Bedrijfsgegevens"));

  s.choose("?LOC:Selectie", "Crediteuren");
  s.choose("?LOC:Sorteer", "Voornaam");
  s.choose("?Uitvoer", "Excel");
  s.check("?LOC:Bedrijfsgegevens", true);
  s.press("?OK");
  EXPECT_EQ(run.result(), 1);
  const XlsxSheet sheet = take_sheet();
  EXPECT_EQ(surnames(sheet), (std::vector<std::string>{"de Wit", "Akker"})) << "creditors' persons by first name";
  // R is the eighteenth column, the last of nine for the person and nine for the company, so its
  // title is there only when the check box reached the report.
  EXPECT_NE(sheet.cell("R1"), nullptr) << "with the company's columns";

  auto again = driver_->start("PresetPersoon", [] {
    PresetPersoon();
    return int{GLOBALRESPONSE};
  });
  Screen a = again.screen();
  EXPECT_EQ((std::vector<std::string>{a.value("?LOC:Selectie"), a.value("?LOC:Sorteer"), a.value("?Uitvoer"),
                                      a.value("?LOC:Bedrijfsgegevens")}),
            (std::vector<std::string>{"I", "A", "P", "0"}));
  a.press("?Annuleren");
  // Cancelling gives 1 just as OK did, so the result does not tell the two apart. The checks on
  // the opener and the devices below do.
  EXPECT_EQ(again.result(), 1);
  // take_sheet() emptied the opener after the first run, so a file found here could only come from
  // the cancelled one.
  EXPECT_TRUE(opener_->opened().empty());
  EXPECT_TRUE(devices_->printed.empty());
}

TEST_F(PersoonReportTest, EachOrderAndSelectionTakesItsPersons) { expect_orders_and_selections(); }

// The same orders read from the data server, through the indexes the sorts declared there.
class PersoonReportOnDataServer : public PersoonReportTest {
protected:
  // googletest constructs the fixture before it calls SetUp, so the flag is already set when the
  // base fixtures start.
  PersoonReportOnDataServer() { on_data_server_ = true; }
};

// Uses the same table of expected names as the test above, so both ways of reading must agree on
// every order, capitals included.
TEST_F(PersoonReportOnDataServer, EachOrderAndSelectionTakesItsPersons) { expect_orders_and_selections(); }

TEST_F(PersoonReportTest, TheSheetHasNineColumnsOrEighteenWithTheCompany) {
  world();
  const std::vector<std::string> person_titles = {"Contactpersoon", "Achternaam", "Tussenvgsl", "Letters", "Voornaam",
                                                  "M/V", "Functie", "E-mail", "Mobiel"};
  const std::vector<std::string> berg = {"Anna van den Berg", "Berg", "van den", "J.A.", "Anna", "V", "Directeur",
                                         "Anna@example.nl", "0687654321"};
  const std::vector<std::string> company_titles = {"Bedrijfsnaam", "Bedrijfsnaam2", "Adres", "Postcode", "Plaats",
                                                   "Telefoon", "Telefax", "E-mail", "Website"};
  const std::vector<std::string> brood = {"Zuivelhandel Brood", "t.a.v. BROOD", "Straat 10", "1234AB", "Utrecht",
                                          "030-10", "031-10", "info@BROOD.nl", "www.BROOD.nl"};
  for (int company : {0, 1}) {
    SCOPED_TRACE(company);
    // Debtors by surname give Berg and then Jansen, so the first row under the titles is Berg's.
    EXPECT_EQ(run_report("A", "D", company, "E").result(), 1);
    const XlsxSheet sheet = take_sheet();
    std::vector<std::string> titles = person_titles, first = berg;
    if (company) {
      titles.insert(titles.end(), company_titles.begin(), company_titles.end());
      first.insert(first.end(), brood.begin(), brood.end());
    }
    // One column past the last title is read as well, and "-" is expected there in both rows. That
    // pins the width: 10 cells are compared without the company and 19 with it, so one title too
    // many would fail.
    titles.push_back("-");
    first.push_back("-");
    // Two rows are read, the titles and the first person; Jansen's row is left out of the
    // comparison.
    const Rows rows = sheet_cells(sheet, 2, static_cast<int>(titles.size()));
    EXPECT_EQ(rows, (Rows{titles, first}));
    // The mobile number stays the text it is, its leading zero too.
    EXPECT_EQ(sheet.cell("I2")->type, "s");
    // The width is checked as a range because the stored number may be a fraction above 30.
    EXPECT_GE(sheet.columns.at(1).width, 30);
    EXPECT_LT(sheet.columns.at(1).width, 31);
  }
}

TEST_F(PersoonReportTest, AnEmptySelectionStartsNoSheetAndPrintsAnEmptyReport) {
  // Persons of debtors only: no prospect has any.
  relations({{10, "D", "Zuivelhandel Brood", "BROOD", "Utrecht"}, {30, "P", "Mengvoeders Oost", "OOST", "Almere"}});
  persons({{1, 10, 0, "Berg", "", "", "Anna", "V", ""}});
  // An empty selection is no failure: the result is 1, as it is for a full report.
  EXPECT_EQ(run_report("A", "P", 1, "E").result(), 1);
  EXPECT_TRUE(opener_->opened().empty()) << "no sheet started, none finished";

  // The same empty selection, now to the preview, still gives one page, with its heading but
  // without the debtor's person.
  auto run = run_report("A", "P", 1, "P");
  Screen preview = driver_->wait_for("Afdrukvoorbeeld Rayon/verkoper");
  // The pages are looked up by the preview window's id, so this has to happen before the window is
  // closed.
  const auto pages = report::preview_pages(preview.ref().id());
  ASSERT_TRUE(pages);
  EXPECT_EQ(pages->count(), 1);
  EXPECT_FALSE(report::fixture::has_text(*pages->page(0), "Anna Berg"));
  EXPECT_TRUE(report::fixture::has_text(*pages->page(0), "Contactpersonen"));
  preview.press("?Sluiten");
  EXPECT_EQ(run.result(), 1);
}

TEST_F(PersoonReportTest, PrintedPersonsCarryTheirCompanyUnderThemWhenAsked) {
  world();
  for (int company : {0, 1}) {
    SCOPED_TRACE(company);
    auto run = run_report("A", "C", company, "P");
    Screen preview = driver_->wait_for("Afdrukvoorbeeld Rayon/verkoper");
    const auto pages = report::preview_pages(preview.ref().id());
    ASSERT_TRUE(pages);
    ASSERT_EQ(pages->count(), 1);
    std::vector<std::string> texts = report::fixture::reading_order(*pages->page(0));
    // Guards texts[0] below, since an ASSERT ends the test where an EXPECT would go on.
    ASSERT_GE(texts.size(), 8u);
    EXPECT_EQ(texts[0], "Contactpersonen");
    // From the column heads to the footer.
    const auto head = std::find(texts.begin(), texts.end(), "Naam");
    ASSERT_NE(head, texts.end());
    // Leaves out what stands above the column heads and keeps the rest, footer included, so an
    // extra line between or after the persons fails the comparison.
    std::vector<std::string> body(head, texts.end());
    // Five heads but four texts for each person, as no mobile number is printed for these two.
    // With the two footer texts that makes 5 + 4 + 4 + 2 = 15 without the company, and 29 with its
    // seven texts under both persons.
    std::vector<std::string> expected = {"Naam", "Voornaam", "Mobiel", "E-mail", "Functie",
                                         "Kees Akker", "Kees", "Kees@example.nl", "Administratie"};
    const std::vector<std::string> agro = {"Agro Levering", "Straat 20", "info@AGRO.nl", "030-20",
                                           "t.a.v. AGRO", "1234AB", "Amersfoort"};
    if (company) expected.insert(expected.end(), agro.begin(), agro.end());
    for (const char* t : {"Carla de Wit", "Carla", "Carla@example.nl", "Inkoper"}) expected.push_back(t);
    // Both persons belong to the same creditor, and the company is still repeated under the second
    // one.
    if (company) expected.insert(expected.end(), agro.begin(), agro.end());
    expected.push_back("Jansen Handel B.V.");
    expected.push_back(Ovlogic::GETPRINTSTRINGREPORTFOOTER());
    EXPECT_EQ(body, expected);

    // The PDF carries the report's document name.
    devices_->chosen = folder_ / ("personen" + std::to_string(company) + ".pdf");
    preview.press("?Pdf");
    // The devices keep their PDFs over both passes, so the count is 1 after the first and 2 after
    // the second, and back() is the PDF of this pass.
    ASSERT_EQ(devices_->pdfs.size(), static_cast<std::size_t>(company + 1));
    EXPECT_EQ(devices_->pdfs.back().title, "Rayon/verkoper");
    EXPECT_EQ(devices_->pdfs.back().author, "Jan Jansen");
    preview.press("?Sluiten");
    EXPECT_EQ(run.result(), 1);
  }
  EXPECT_TRUE(opener_->opened().empty());
}

}  // namespace
}  // namespace ovmaster::testing
