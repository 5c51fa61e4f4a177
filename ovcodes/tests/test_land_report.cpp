// The countries' print options window and their report, printed and exported.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovcodes/ovcodes.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovcodes/tests/report_support.h"
#include "ovcodes/trade/land.h"
#include "ovlogic/report_texts.h"
#include "ovlogic/table_report.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/core/settings_store.h"
#include "runtime/core/thread.h"
#include "runtime/office/desktop_open.h"
#include "runtime/qt/application.h"
#include "runtime/qt/report_devices.h"
#include "runtime/report/devices.h"
#include "runtime/report/preview.h"
#include "runtime/report/report.h"
#include "runtime/ui/process_manager.h"
#include "tests/report_fixture.h"
#include "tests/xlsx_reader.h"

namespace ovcodes::testing {
namespace {

namespace fs = std::filesystem;
namespace report = rt::report;
using rt::office::testing::read_xlsx;
using rt::office::testing::XlsxSheet;
using rt::ui::testing::Screen;

// Prints and exports the countries while keeping the results from the real desktop. The options
// window or a direct call starts the report on a driver thread; output "E" ends in a sheet handed
// to opener_, output "P" in a preview window whose print or PDF goes to devices_. The tests look
// into these two keepers to see what came out. SetUp puts them in place for the whole program and
// TearDown puts the earlier ones back, so the tests share no output.
class LandReportTest : public CodeTableTest {
protected:
  void SetUp() override {
    CodeTableTest::SetUp();
    GLO::USERMAP = (folder_ / "jan").string();
    // These names return in the output: USERNAME as the author of the PDF, ADMINNAME in the
    // identification line and AANGEVERNAAM in the footer.
    GLO::USERNAME = "Jan Jansen";
    GLO::ADMINNAME = "Handelmaatschappij Jansen";
    GLO::AANGEVERNAAM = "Jansen Handel B.V.";
    // Setting an opener or devices returns the ones in use until then, which are kept for
    // TearDown.
    previous_opener_ = rt::office::set_document_opener(opener_);
    previous_devices_ = report::set_devices(devices_);
  }
  void TearDown() override {
    CodeTableTest::TearDown();
    // Without this, later tests would still send their files and prints to the keepers of this
    // test.
    report::set_devices(previous_devices_);
    rt::office::set_document_opener(previous_opener_);
    GLO::USERMAP = "";
    GLO::USERNAME = "";
    GLO::ADMINNAME = "";
    GLO::AANGEVERNAAM = "";
  }

  // The sheets opened so far, each as its one sheet.
  std::vector<XlsxSheet> opened_sheets() {
    std::vector<XlsxSheet> out;
    for (const fs::path& file : opener_->opened()) {
      auto sheets = read_xlsx(file);
      EXPECT_EQ(sheets.size(), 1u) << file;
      // A file without a sheet has already failed the check above; leaving it out avoids reading a
      // first element that is not there.
      if (!sheets.empty()) out.push_back(sheets[0]);
    }
    return out;
  }

  // The countries' report on a thread of its own, with `each_row` run after each row's own
  // step; its result is GLOBALRESPONSE.
  rt::ui::testing::Run<int> report_with(std::string output, std::function<void()> each_row,
                                        std::string cancelled_sheet = {}, bool keep_cancelled = true) {
    // Captured by value, because the report's thread goes on after this function and its
    // parameters are gone.
    return driver_->start("ReportLand", [output, each_row, cancelled_sheet, keep_cancelled] {
      ovlogic::TableReport d = land_report();
      d.cancelled_sheet = cancelled_sheet;
      d.cancel_keeps_sheet = keep_cancelled;
      // The report's own step is copied into the new one before it is replaced; calling d.on_row
      // from inside would call the new step itself. It runs first, so each_row sees the row
      // complete.
      d.on_row = [derive = d.on_row, each_row] {
        derive();
        each_row();
      };
      ovlogic::run_report(d, output, Ovcodes::settings());
      return int{GLOBALRESPONSE};
    });
  }

  std::shared_ptr<KeptFiles> opener_ = std::make_shared<KeptFiles>();
  std::shared_ptr<KeptDevices> devices_ = std::make_shared<KeptDevices>();

private:
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
  std::shared_ptr<report::Devices> previous_devices_;
};

// The caption of the window the calling procedure's thread shows now.
std::string own_caption() { return rt::ui::active_window(rt::thread_number()).snapshot()->caption; }

TEST_F(LandReportTest, TheOptionsWindowStartsWithPrinterEveryTimeAndItsPictureFollowsTheChoice) {
  auto run = start("PresetLand", PresetLand, 0);
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Afdrukken landen");
  EXPECT_EQ(s.snapshot()->icon, "Icons\\print.ico");
  EXPECT_EQ(s.control("?Uitvoer").choices.size(), 2u);
  // Asks hidden() and turns it round, giving printer picture first and Excel picture second as
  // visible or not.
  auto pictures = [&s] { return std::pair{!s.hidden("?PrinterPicture"), !s.hidden("?ExcelPicture")}; };
  // The choice gives the letter that the report takes as its output, "P" or "E".
  EXPECT_EQ(s.value("?Uitvoer"), "P");
  EXPECT_EQ(pictures(), std::pair(true, false));
  s.choose("?Uitvoer", "Excel");
  EXPECT_EQ(s.value("?Uitvoer"), "E");
  EXPECT_EQ(pictures(), std::pair(false, true));
  s.choose("?Uitvoer", "Printer");
  EXPECT_EQ(pictures(), std::pair(true, false));
  // Left on Excel when the window closes. Only so does the "P" of the next opening prove that the
  // choice is not remembered, while the placement is.
  s.choose("?Uitvoer", "Excel");
  const rt::WindowPlacement moved{.x = 60, .y = 50, .width = 300, .height = 160};
  s.resize(moved);
  s.press("?Annuleren");
  EXPECT_EQ(run.result().response, 1) << "the list that opened it does not look";
  EXPECT_TRUE(opener_->opened().empty());

  // Opened again: "Printer", where the user left it; from a lookup "Annuleren" answers 2.
  auto again = start("PresetLand", PresetLand, 4);
  Screen a = again.screen();
  EXPECT_EQ(a.value("?Uitvoer"), "P");
  EXPECT_FALSE(a.hidden("?PrinterPicture"));
  EXPECT_TRUE(a.hidden("?ExcelPicture"));
  EXPECT_EQ(a.snapshot()->placement, moved);
  a.press("?Annuleren");
  EXPECT_EQ(again.result().response, 2);
}

TEST_F(LandReportTest, ExcelWritesTitlesInRowOneAndTheCountriesBelowAndPrintsNothing) {
  // Seeded out of order: the report reads by code, so NL comes last and is what stays in the
  // buffer. NL has CBS 0 to show the empty cell.
  seed({{"NL", "Nederland", 1, 0}, {"CH", "Zwitserland", 0, 39}, {"BE", "Belgie", 1, 17}});
  auto run = start("PresetLand", PresetLand, 0);
  Screen s = run.screen();
  s.choose("?Uitvoer", "Excel");
  s.press("?OK");
  EXPECT_EQ(run.result(), (Outcome{1, "NL"})) << "the buffer holds the last row read";
  EXPECT_TRUE(devices_->printed.empty());
  EXPECT_TRUE(devices_->pdfs.empty());

  const std::vector<XlsxSheet> sheets = opened_sheets();
  ASSERT_EQ(sheets.size(), 1u);
  const XlsxSheet& sheet = sheets[0];
  // Five rows for three countries and a title: the fifth, all "-", shows that nothing is written
  // below the last country.
  const std::vector<std::vector<std::string>> rows = sheet_cells(sheet, 5, 4);
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                      {"Code", "Naam", "EU-lidstaat", "CBS"},
                      {"BE", "Belgie", "Ja", "017"},
                      {"CH", "Zwitserland", "Nee", "039"},
                      {"NL", "Nederland", "Ja", "-"},  // CBS 0: an empty cell
                      {"-", "-", "-", "-"},
                  }));
  // The widths as given; only the code column is a text column, and no cell has a format of
  // its own.
  const std::vector<std::pair<double, std::string>> columns = {{5, "@"}, {24, "General"}, {10, "General"}, {4, "General"}};
  // Sheet columns count from 1 and the vector from 0, hence c - 1.
  for (int c = 1; c <= 4; ++c) {
    SCOPED_TRACE(c);
    ASSERT_TRUE(sheet.columns.count(c));
    // A stored width may be a fraction above the given one, so 5 passes from 5 up to, but not
    // including, 6.
    EXPECT_GE(sheet.columns.at(c).width, columns[c - 1].first);
    EXPECT_LT(sheet.columns.at(c).width, columns[c - 1].first + 1);
    EXPECT_EQ(sheet.columns.at(c).number_format, columns[c - 1].second);
  }
  for (const auto& [ref, cell] : sheet.cells) {
    // A reference is a column letter and a row number, as in "B1". Looking at one digit is enough
    // here, since the sheet ends at row 4; from row 10 on it would take "A10" for a title.
    if (ref[1] == '1') continue;  // the titles
    EXPECT_EQ(cell.number_format, ref[0] == 'A' ? "@" : "General") << ref;
    // Type "s" is a shared string, so "017" keeps its leading zero instead of turning into the
    // number 17.
    EXPECT_EQ(cell.type, "s") << ref << ": codes stay text";
  }
}

TEST_F(LandReportTest, PrintedPagesCarryTheStandardHeaderAndFooterAndTheCountries) {
  seed({{"NL", "Nederland", 1, 0}, {"CH", "Zwitserland", 0, 39}, {"BE", "Belgie", 1, 17}});
  const std::string today = rt::Picture::parse("@d06-")->format_date(rt::today());
  auto run = start("PresetLand", PresetLand, 0);
  // "?OK" without a choice goes to the printer, the window's starting value.
  run.screen().press("?OK");

  // Waits for the caption, because a progress window stands between the options and the preview
  // while the rows are read.
  Screen preview = driver_->wait_for("Afdrukvoorbeeld Landen");
  const auto pages = report::preview_pages(preview.ref().id());
  ASSERT_TRUE(pages);
  ASSERT_EQ(pages->count(), 1);
  const report::Page& page = *pages->page(0);
  std::vector<std::string> texts = report::fixture::reading_order(page);
  // The header: title, date, time; the identification line and the page; the column titles.
  ASSERT_GE(texts.size(), 9u);
  EXPECT_EQ(texts[0], "Landen");
  EXPECT_EQ(texts[1], today);
  // The time of printing cannot be known beforehand, so its form is checked instead: five
  // characters with a colon in the middle that parse as a time, such as 09:30.
  EXPECT_TRUE(texts[2].size() == 5 && texts[2][2] == ':' &&
              rt::Picture::parse("@t7")->parse_time(texts[2]).has_value())
      << texts[2];
  // Date and time, at positions 1 and 2, go out so that the rest can be compared as one list of
  // fixed texts.
  texts.erase(texts.begin() + 1, texts.begin() + 3);
  // On paper the CBS column comes before the EU column and is headed "CBS-code"; the sheet has
  // them the other way round, with "CBS".
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "Landen", "001 - Handelmaatschappij Jansen", "blad: 1",
                       "Code", "Naam", "CBS-code", "EU-lidstaat",
                       "BE", "Belgie", "017", "Ja",
                       "CH", "Zwitserland", "039", "Nee",
                       "NL", "Nederland", "Ja",  // CBS 0 prints nothing
                       "Jansen Handel B.V.", Ovlogic::GETPRINTSTRINGREPORTFOOTER(),
                   }));
  EXPECT_EQ(report::fixture::text_item(page, "017").align, report::Align::Right);
  EXPECT_EQ(report::fixture::text_item(page, "Landen").font.family, "Arial");

  // Saved as PDF from the preview, with the report's document information.
  devices_->chosen = folder_ / "landen.pdf";
  preview.press("?Pdf");
  ASSERT_EQ(devices_->pdfs.size(), 1u);
  EXPECT_EQ(devices_->pdfs[0], (report::DocumentInfo{.title = "Landen",
                                                      .subject = "Landen",
                                                      .author = "Jan Jansen",
                                                      .creator = "Ovrim",
                                                      .producer = "Ovrim"}));
  // The report waits for its preview, so the preview is closed before the result is asked for.
  preview.press("?Sluiten");
  EXPECT_EQ(run.result().response, 1);
  EXPECT_TRUE(opener_->opened().empty()) << "no sheet";
}

// A report's own header lines push the column titles down; a sheet heading puts the titles
// in row 2; a group added to the page prints its header over its rows.
TEST_F(LandReportTest, HeaderLinesASheetHeadingAndAGroupStandWhereTheReportPutsThem) {
  seed({{"NL", "Nederland", 1, 0}, {"BE", "Belgie", 1, 17}});
  // Captures nothing, so it can be copied into the report's thread and build a fresh declaration
  // there for each output.
  const auto shaped = [] {
    ovlogic::TableReport d = land_report();
    // The second line is empty on purpose, to show that it still takes its height on the page.
    d.header_lines = {[] { return std::string("Eerste regel"); }, [] { return std::string(); }};
    d.sheet_heading = [] { return std::vector<std::string>{"", "Boven"}; };
    d.shape = [](report::Report& page) {
      // Grouped on the code, which differs in each row, so "Land:" stands over every country. The
      // second band is left empty.
      page.groups.push_back(report::group("LAND", rt::ui::bind(LND.CODE),
                                          report::band("KOP", 200, {report::text("Land:", {0, 0, 1000, 0})}),
                                          report::Band{}));
    };
    return d;
  };
  for (const char* output : {"E", "P"}) {
    SCOPED_TRACE(output);
    auto run = driver_->start("ReportLand", [shaped, output] {
      ovlogic::run_report(shaped(), output, Ovcodes::settings());
      return int{GLOBALRESPONSE};
    });
    if (*output == 'E') {
      EXPECT_EQ(run.result(), 1);
      const std::vector<XlsxSheet> sheets = opened_sheets();
      ASSERT_EQ(sheets.size(), 1u);
      // The heading pushes the titles to row 2, and BE follows at once: neither the header lines
      // nor the group reach the sheet. The empty heading text reads back as "-".
      EXPECT_EQ(sheet_cells(sheets[0], 3, 2), (std::vector<std::vector<std::string>>{
                                                   {"-", "Boven"}, {"Code", "Naam"}, {"BE", "Belgie"}}));
      continue;
    }
    Screen preview = driver_->wait_for("Afdrukvoorbeeld Landen");
    const auto pages = report::preview_pages(preview.ref().id());
    ASSERT_TRUE(pages);
    const report::Page& page = *pages->page(0);
    const auto y = [&page](std::string_view text) { return report::fixture::text_item(page, text).box.y; };
    // y grows down the page, so the smaller value stands higher.
    EXPECT_LT(y("001 - Handelmaatschappij Jansen"), y("Eerste regel"));
    // Under the first line the second, empty one, then the titles.
    EXPECT_GT(y("Code") - y("Eerste regel"), 2 * 200);
    std::vector<std::string> texts = report::fixture::reading_order(page);
    const auto code = std::find(texts.begin(), texts.end(), "Code");
    // Stops here if the title is missing, since the range below starts from it.
    ASSERT_NE(code, texts.end());
    // Eight texts in reading order: the four titles, the group's header, then the first three
    // cells of BE.
    EXPECT_EQ(std::vector<std::string>(code, code + 8),
              (std::vector<std::string>{"Code", "Naam", "CBS-code", "EU-lidstaat", "Land:", "BE", "Belgie", "017"}));
    preview.press("?Sluiten");
    EXPECT_EQ(run.result(), 1);
  }
}

TEST_F(LandReportTest, APdfSavedFromThePreviewReadsBackWithTheHeaderTheRowsAndTheDocumentInformation) {
  seed({{"NL", "Nederland", 1, 0}, {"BE", "Belgie", 1, 17}});
  const fs::path file = folder_ / "landen.pdf";
  {
    // Lives within this block, so the front end is gone again before the file is read back.
    const PdfFrontEnd front_end(file);
    auto run = start("PresetLand", PresetLand, 0);
    run.screen().press("?OK");
    save_preview_as_pdf(*driver_, "Afdrukvoorbeeld Landen");
    EXPECT_EQ(run.result().response, 1);
  }
  ASSERT_TRUE(fs::exists(file));
  // The quotes keep the path one argument for the shell.
  const std::string quoted = "'" + file.string() + "'";
  // Error output is joined in, so a tool that cannot run shows its own words in the failure
  // message.
  const std::string text = output_of("pdftotext -layout " + quoted + " - 2>&1");
  // Each text is looked for by itself, as the spacing between them depends on how pdftotext lays
  // out the page.
  for (const std::string& expected :
       {std::string("Landen"), std::string("001 - Handelmaatschappij Jansen"),
        rt::Picture::parse("@d06-")->format_date(rt::today()), std::string("blad: 1"), std::string("CBS-code"),
        std::string("Belgie"), std::string("017"), std::string("Jansen Handel B.V.")})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
  // pdfinfo's lines, as name and value.
  std::map<std::string, std::string> info;
  std::istringstream lines(output_of("pdfinfo " + quoted + " 2>&1"));
  for (std::string line; std::getline(lines, line);) {
    // Splits at the first colon, so a value with colons of its own, such as a time, stays whole. A
    // line with no colon, or with nothing after it, is skipped.
    const std::size_t colon = line.find(':');
    const std::size_t value = line.find_first_not_of(' ', colon + 1);
    if (colon != std::string::npos && value != std::string::npos) info[line.substr(0, colon)] = line.substr(value);
  }
  for (const auto& [name, value] : std::map<std::string, std::string>{{"Title", "Landen"},
                                                                      {"Subject", "Landen"},
                                                                      {"Author", "Jan Jansen"},
                                                                      {"Creator", "Ovrim"},
                                                                      {"Producer", "Ovrim"},
                                                                      {"Pages", "1"}})
    EXPECT_EQ(info[name], value) << name;
}

TEST_F(LandReportTest, TheProgressCaptionNamesTheOutputAndAnEmptyExportStartsNoSheet) {
  // Without countries no sheet is started, and finishing it opens nothing.
  auto empty = driver_->start("ReportLand", [] {
    ReportLand("E");
    return int{GLOBALRESPONSE};
  });
  EXPECT_EQ(empty.result(), 1);
  EXPECT_TRUE(opener_->opened().empty());

  seed({{"BE", "Belgie", 1, 17}});
  struct Case {
    const char* output;
    const char* caption;
  };
  for (const Case c : {Case{"E", "Exporteren landen"}, Case{"P", "Afdrukken landen"}}) {
    std::string seen;
    // The step runs on the report's thread during a row, when its active window is the progress
    // window. `seen` is read after result(), when that thread has finished with it.
    auto run = report_with(c.output, [&seen] { seen = own_caption(); });
    // Only a printed report has a preview, which must be closed before the run can end.
    if (std::string(c.output) == "P") driver_->wait_for("Afdrukvoorbeeld Landen").press("?Sluiten");
    EXPECT_EQ(run.result(), 1) << c.output;
    EXPECT_EQ(seen, c.caption);
  }
  // One sheet from the "E" case; the empty export and the print added none.
  EXPECT_EQ(opener_->opened().size(), 1u);
}

TEST_F(LandReportTest, CancellingMidwayKeepsTheRowsWrittenAndPrintsNothing) {
  seed({{"AT", "Oostenrijk", 1, 38}, {"BE", "Belgie", 1, 17}, {"CH", "Zwitserland", 0, 39}, {"DE", "Duitsland", 1, 43}});
  for (const char* output : {"E", "P"}) {
    SCOPED_TRACE(output);
    // "Annuleren" comes during the second row; the window takes it before the third.
    int rows = 0;
    auto run = report_with(output, [&rows] {
      // Counts each row, but acts on the second alone.
      if (++rows != 2) return;
      const rt::ui::WindowRef progress = rt::ui::active_window(rt::thread_number());
      const rt::ui::Control* cancel = progress.snapshot()->find(rt::ui::progress_cancel_name);
      ASSERT_NE(cancel, nullptr);
      // Posted to the window's queue, not handled on the spot: this step runs in the middle of a
      // row on the report's own thread.
      progress.post(rt::ui::Event{.kind = rt::ui::EventKind::Accepted, .control = cancel->id});
    });
    // Answer 2 for both outputs. The "P" run ends by itself, with no preview to close.
    EXPECT_EQ(run.result(), 2);
    EXPECT_EQ(rows, 2);
  }
  EXPECT_TRUE(devices_->printed.empty());
  const std::vector<XlsxSheet> sheets = opened_sheets();
  ASSERT_EQ(sheets.size(), 1u) << "the sheet is finished and opened all the same";
  // Row 1 has the titles, so AT is in A2 and BE in A3; CH would have been in A4.
  EXPECT_EQ(sheets[0].cell("A3")->value, "BE");
  EXPECT_EQ(sheets[0].cell("A4"), nullptr);
}

TEST_F(LandReportTest, ASheetCutShortIsToldBeforeItOpensWhereTheReportSaysHow) {
  seed({{"AT", "Oostenrijk", 1, 38}, {"BE", "Belgie", 1, 17}, {"CH", "Zwitserland", 0, 39}});
  // The step returned here holds a reference to the caller's counter, which must therefore live
  // until the run has ended.
  const auto cancel_at_second = [](int& rows) {
    return [&rows] {
      if (++rows != 2) return;
      const rt::ui::WindowRef progress = rt::ui::active_window(rt::thread_number());
      const rt::ui::Control* cancel = progress.snapshot()->find(rt::ui::progress_cancel_name);
      // A failing ASSERT leaves by a plain return, so this step has to return void.
      ASSERT_NE(cancel, nullptr);
      progress.post(rt::ui::Event{.kind = rt::ui::EventKind::Accepted, .control = cancel->id});
    };
  };
  int rows = 0;
  auto run = report_with("E", cancel_at_second(rows), "Het werkblad is niet volledig.");
  // The box is named after the report and holds it up: no file has been opened while it waits for
  // the answer.
  Screen told = driver_->wait_for("Landen");
  EXPECT_EQ(told.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(told.message().text, "Het werkblad is niet volledig.");
  EXPECT_TRUE(opener_->opened().empty()) << "told before it opens";
  told.answer(rt::MessageAnswer::Ok);
  // Answering the box does not change the outcome; the report still counts as cancelled.
  EXPECT_EQ(run.result(), 2);
  ASSERT_EQ(opened_sheets().size(), 1u);
  // Read to the end, it opens untold.
  auto whole = report_with("E", [] {}, "Het werkblad is niet volledig.");
  EXPECT_EQ(whole.result(), 1);
  EXPECT_EQ(opener_->opened().size(), 2u);
  // A report whose cancel outputs nothing lets the sheet go, untold; read to the end, it opens.
  rows = 0;
  // No text to tell and no sheet to keep: the run ends without a box, and the number of opened
  // files stays at 2.
  auto dropped = report_with("E", cancel_at_second(rows), {}, false);
  EXPECT_EQ(dropped.result(), 2);
  EXPECT_EQ(opener_->opened().size(), 2u);
  // Same settings without the cancel: letting the sheet go applies to a report cut short, so this
  // one opens as the third.
  EXPECT_EQ(report_with("E", [] {}, {}, false).result(), 1);
  EXPECT_EQ(opener_->opened().size(), 3u);
}

}  // namespace
}  // namespace ovcodes::testing
