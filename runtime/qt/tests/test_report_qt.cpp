// Report pages through Qt: the fonts that measure them, PDF files read back with pdftotext and
// pdfinfo, a printer (Qt's PDF printer stands in for a real one), and the preview in the
// desktop.

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QPrinter>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "runtime/qt/desktop.h"
#include "runtime/qt/report_devices.h"
#include "runtime/qt/report_paint.h"
#include "runtime/qt/report_pdf.h"
#include "runtime/qt/report_preview.h"
#include "runtime/qt/report_printer.h"
#include "runtime/report/print_job.h"
#include "runtime/report/renderer.h"
#include "runtime/ui/driver.h"
#include "tests/temp_folder.h"

namespace rt::qt {
namespace {

using report::Aggregate;
using report::Band;
using report::Destination;
using report::Output;
using report::Outcome;
using report::Report;

// The program's QApplication: made here unless another part of the test program made one.
void ensure_application() {
  if (QCoreApplication::instance()) return;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "rt_qt_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
}

std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), p)) out.append(buffer.data(), n);
    pclose(p);
  }
  return out;
}

std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// pdfinfo's lines as name and value.
std::map<std::string, std::string> pdf_info(const std::filesystem::path& file) {
  std::map<std::string, std::string> info;
  std::istringstream lines(run("pdfinfo " + quoted(file) + " 2>&1"));
  for (std::string line; std::getline(lines, line);) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::size_t start = line.find_first_not_of(' ', colon + 1);
    info[line.substr(0, colon)] = start == std::string::npos ? std::string() : line.substr(start);
  }
  return info;
}

std::string pdf_text(const std::filesystem::path& file, const std::string& options = "-layout") {
  return run("pdftotext " + options + " " + quoted(file) + " - 2>&1");
}

class ReportQtTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ensure_application(); }
  void SetUp() override {
    folder_ = ovtest::make_temp_folder("ovrim-qt-report");
    previous_ = report::set_devices(make_report_devices());
  }
  void TearDown() override {
    report::set_devices(previous_);
    std::filesystem::remove_all(folder_);
  }

  // Lets the preview's thread and the screen catch up, a few turns over.
  template <class Thread>
  static void settle_preview(ui::testing::Driver& driver, Thread thread) {
    for (int i = 0; i < 5; ++i) {
      driver.wait_idle(thread);
      QApplication::processEvents();
    }
  }

  // The countries' report of `rows` rows, run on a thread of its own into the preview.
  auto preview_countries(ui::testing::Driver& driver, int rows) {
    return driver.start("ReportLanden", [this, rows] {
      Report r = countries();
      report::PrintJob job(r, Output{});
      feed(job, rows);
      return job.finish();
    });
  }

  // A list of countries over as many pages as it takes, with a total at the end.
  Report countries() {
    Report r;
    r.info = {.title = "Landen", .subject = "Landen", .author = "Jan de Vries", .keywords = "landen, codes",
              .creator = "Ovrim", .producer = "Ovrim"};
    r.header = report::band("HEADER", 700, {
        report::text("Landen", {0, 0, 3000, 0}).bold().size(14),
        report::page_number("@n~blad: ~_9", {6000, 0, 1400, 0}),
        report::box({0, 400, 7480, 250}).filled(0xEEEEEE),
        report::text("Code", {50, 430, 800, 0}),
        report::text("Naam", {900, 430, 3000, 0}),
    });
    r.footer = report::band("FOOTER", 300, {
        report::line(0, 0, 7480, 0),
        report::text("Alle rechten voorbehouden", {0, 50, 4000, 0}).italic(),
    });
    r.bands.push_back(report::band("DETAIL", 200, {
        report::value(ui::bind(code_), "@s3", {50, 0, 800, 0}),
        report::value(ui::bind(name_), "@s30", {900, 0, 4000, 0}),
    }));
    r.bands.push_back(report::band("TOTAAL", 300, {
        report::text("Aantal landen:", {900, 100, 2000, 0}),
        report::total(Aggregate::Count, nullptr, "@n5", {3000, 100, 800, 0}).right(),
    }).on_request());
    return r;
  }
  void feed(report::PrintJob& job, int rows) {
    for (int i = 1; i <= rows; ++i) {
      code_ = (i < 10 ? "L0" : "L") + std::to_string(i);
      name_ = i == 7 ? "Curaçao één" : "Land " + std::to_string(i);
      job.row();
    }
    job.print("TOTAAL");
  }

  std::filesystem::path folder_;
  std::string code_, name_;

private:
  std::shared_ptr<report::Devices> previous_;
};

TEST_F(ReportQtTest, FontsMeasureWidthsAndLinesInThousandthsOfAnInch) {
  QtTextMetrics m;
  const report::Font regular{.family = "Arial", .size = 10};
  const report::Font bold{.family = "Arial", .size = 10, .bold = true};
  const report::Font large{.family = "Arial", .size = 20};
  EXPECT_EQ(m.width(regular, ""), 0);
  EXPECT_GT(m.width(regular, "MMMMMMMMMM"), m.width(regular, "iiiiiiiiii"));
  EXPECT_GT(m.width(bold, "Omschrijving"), m.width(regular, "Omschrijving"));
  const int w10 = m.width(regular, "Rekeningschema"), w20 = m.width(large, "Rekeningschema");
  EXPECT_NEAR(w20, 2 * w10, 2 * w10 / 50);
  // A 10-point line is 139 thousandths of an inch of type plus the font's leading.
  EXPECT_GT(m.line_height(regular), 139);
  EXPECT_LT(m.line_height(regular), 250);

  // Another thread measures the same with its own object.
  int other = 0;
  std::thread([&] {
    QtTextMetrics mine;
    other = mine.width(regular, "Rekeningschema");
  }).join();
  EXPECT_EQ(other, w10);

  QImage logo(200, 100, QImage::Format_RGB32);
  logo.fill(Qt::blue);
  logo.setDotsPerMeterX(3937);  // 100 dots per inch
  logo.setDotsPerMeterY(3937);
  const std::filesystem::path file = folder_ / "logo.png";
  ASSERT_TRUE(logo.save(QString::fromStdString(file.string())));
  EXPECT_EQ(m.image_size(file.string()), (report::Size{2000, 1000}));
  EXPECT_FALSE(m.image_size((folder_ / "none.png").string()));
}

TEST_F(ReportQtTest, PdfHoldsThePagesTextAndDocumentInformation) {
  const std::filesystem::path file = folder_ / "landen.pdf";
  Report r = countries();
  report::PrintJob job(r, Output{.to = Destination::Pdf, .file = file});
  ASSERT_TRUE(job.open());
  feed(job, 70);
  ASSERT_EQ(job.finish(), Outcome::Printed);

  const std::map<std::string, std::string> info = pdf_info(file);
  EXPECT_EQ(info.at("Title"), "Landen");
  EXPECT_EQ(info.at("Subject"), "Landen");
  EXPECT_EQ(info.at("Author"), "Jan de Vries");
  EXPECT_EQ(info.at("Keywords"), "landen, codes");
  EXPECT_EQ(info.at("Creator"), "Ovrim");
  EXPECT_EQ(info.at("Producer"), "Ovrim");
  EXPECT_EQ(info.at("Pages"), "2");
  EXPECT_NE(info.at("Page size").find("(A4)"), std::string::npos) << info.at("Page size");

  const std::string page1 = pdf_text(file, "-layout -f 1 -l 1"), page2 = pdf_text(file, "-layout -f 2 -l 2");
  for (const char* expected : {"Landen", "blad: 1", "Code", "Naam", "L01", "Land 1", "Curaçao één", "Alle rechten voorbehouden"})
    EXPECT_NE(page1.find(expected), std::string::npos) << expected << " in\n" << page1;
  EXPECT_LT(page1.find("Land 5"), page1.find("Land 6"));
  for (const char* expected : {"blad: 2", "L70", "Land 70", "Aantal landen:", "70"})
    EXPECT_NE(page2.find(expected), std::string::npos) << expected << " in\n" << page2;
  EXPECT_EQ(page1.find("Land 70"), std::string::npos);

  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(bytes.find("/FlateDecode"), std::string::npos) << "text and pictures are compressed";

  // The cross-reference table, where startxref says, gives each object's place: a reader
  // that trusts it finds "N 0 obj" there (pdftotext would rebuild a broken one unseen).
  const std::size_t start = bytes.rfind("startxref\n");
  ASSERT_NE(start, std::string::npos);
  const std::size_t table = std::stoull(bytes.substr(start + 10));
  ASSERT_EQ(bytes.compare(table, 7, "xref\n0 "), 0);
  const int objects = std::stoi(bytes.substr(table + 7));
  std::size_t entry = bytes.find('\n', table + 7) + 1 + 20;  // past the head's free entry
  ASSERT_GT(objects, 10);
  for (int i = 1; i < objects; ++i, entry += 20) {
    ASSERT_EQ(bytes.compare(entry + 10, 10, " 00000 n \n"), 0) << "entry " << i;
    const std::size_t at = std::stoull(bytes.substr(entry, 10));
    const std::string head = std::to_string(i) + " 0 obj";
    EXPECT_EQ(bytes.compare(at, head.size(), head), 0) << "object " << i;
  }
  EXPECT_EQ(bytes.compare(entry, 8, "trailer\n"), 0);
}

// A long report: its pages are written out on several threads at once, and the file still
// holds them in their order, every row in its place, the characters that need a stand-in font
// (met first on whichever thread) drawn from it on every page.
TEST_F(ReportQtTest, ALongPdfKeepsItsPagesInOrderWhileTheyAreWrittenTogether) {
  const std::filesystem::path file = folder_ / "lang.pdf";
  Report r = countries();
  report::PrintJob job(r, Output{.to = Destination::Pdf, .file = file});
  ASSERT_TRUE(job.open());
  constexpr int rows = 3000;
  for (int i = 1; i <= rows; ++i) {
    code_ = "L" + std::to_string(i % 100);
    name_ = "Land " + std::to_string(i) + (i % 97 == 0 ? " \u2713" : "");
    job.row();
  }
  ASSERT_EQ(job.finish(), Outcome::Printed);

  const std::string text = pdf_text(file, "");
  std::size_t at = 0;
  for (int i = 1; i <= rows; ++i) {
    const std::string row = "Land " + std::to_string(i) + (i % 97 == 0 ? " \u2713" : "") + "\n";
    const std::size_t found = text.find(row, at);
    ASSERT_NE(found, std::string::npos) << row << "after offset " << at;
    at = found + row.size();
  }
  const int pages = std::stoi(pdf_info(file).at("Pages"));
  EXPECT_GT(pages, 40);
  at = 0;
  for (int page = 1; page <= pages; ++page) {
    const std::size_t found = text.find("blad: " + std::to_string(page) + "\n", at);
    ASSERT_NE(found, std::string::npos) << "page " << page;
    at = found;
  }
}

// A page of each kind of item, in a font with PostScript outlines and one with TrueType
// outlines where the machine has both (Arial's stand-in and DejaVu Sans): every font embedded
// as a subset with its text, the page drawn by another program without a complaint, each
// thing where the page put it. A character the font lacks (the tick, where Arial's stand-in has
// none) comes from a font that has it: the empty glyph would give no text back.
TEST_F(ReportQtTest, PdfEmbedsItsFontsAndDrawsEveryItemWhereThePagePutsIt) {
  QImage logo(100, 50, QImage::Format_ARGB32);
  logo.fill(QColor(0, 0, 255, 255));
  for (int x = 50; x < 100; ++x)
    for (int y = 0; y < 50; ++y) logo.setPixelColor(x, y, QColor(0, 0, 0, 0));  // its right half clear
  const std::filesystem::path picture = folder_ / "logo.png";
  ASSERT_TRUE(logo.save(QString::fromStdString(picture.string())));

  // Every printable ASCII character in both fonts: among their glyphs' numbers are the bytes a
  // PDF string must escape (brackets, backslash, carriage return).
  std::string ascii;
  for (char ch = '!'; ch <= '~'; ++ch) ascii += ch;
  const std::string ascii_start = ascii.substr(0, 47), ascii_end = ascii.substr(47);
  report::Page page{.number = 1, .width = 8268, .height = 11693};
  const report::Font arial{.family = "Arial", .size = 10}, dejavu{.family = "DejaVu Sans", .size = 12, .bold = true};
  page.items = {
      report::TextItem{.box = {500, 500, 3000, 0}, .text = "Prijs € 12,50 Łódź ✓", .font = arial},
      report::TextItem{.box = {500, 1000, 3000, 0}, .text = "rechts", .font = dejavu, .align = report::Align::Right},
      report::TextItem{.box = {500, 1500, 3000, 0}, .text = "midden", .font = arial, .align = report::Align::Center},
      report::LineItem{.x1 = 500, .y1 = 2000, .x2 = 3500, .y2 = 2000, .pen = 20},
      report::BoxItem{.box = {500, 2500, 1000, 1000}, .border = report::no_colour, .fill = 0x0000FF},  // red
      report::ImageItem{.box = {2000, 2500, 2000, 1000}, .file = picture.string()},
      report::TextItem{.box = {500, 4000, 7000, 0}, .text = ascii, .font = arial},
      report::TextItem{.box = {500, 4500, 7000, 0}, .text = ascii_start, .font = dejavu},
      report::TextItem{.box = {500, 5000, 7000, 0}, .text = ascii_end, .font = dejavu},
  };
  const std::filesystem::path file = folder_ / "items.pdf";
  PdfSink sink(file, {.title = "Proef"});
  ASSERT_TRUE(sink.ready());
  sink.add(page);
  ASSERT_TRUE(sink.finish()) << sink.error();

  std::istringstream fonts(run("pdffonts " + quoted(file) + " 2>&1"));
  int embedded = 0;
  for (std::string line; std::getline(fonts, line);) {
    if (line.find("Identity-H") == std::string::npos) continue;
    EXPECT_NE(line.find("yes yes yes"), std::string::npos) << "embedded, a subset, with its text: " << line;
    ++embedded;
  }
  EXPECT_GE(embedded, 2);

  EXPECT_EQ(run("pdftoppm -r 72 -png " + quoted(file) + " " + quoted(folder_ / "page") + " 2>&1"), "");
  QImage drawn(QString::fromStdString((folder_ / "page-1.png").string()));
  ASSERT_FALSE(drawn.isNull());
  // At 72 dots per inch a thousandth of an inch is 0.072 dots.
  auto at = [&](int x, int y) { return drawn.pixelColor(x * 72 / 1000, y * 72 / 1000); };
  EXPECT_EQ(at(1000, 3000), QColor(255, 0, 0)) << "the box's fill";
  EXPECT_EQ(at(2500, 3000), QColor(0, 0, 255)) << "the picture";
  EXPECT_EQ(at(3500, 3000), QColor(255, 255, 255)) << "the picture's clear half";
  EXPECT_LT(at(2000, 2000).lightness(), 100) << "the line";

  const std::string text = pdf_text(file, "-raw");
  EXPECT_NE(text.find("Prijs € 12,50 Łódź ✓"), std::string::npos) << text;
  for (const std::string& expected : {ascii, ascii_start + "\n" + ascii_end})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
  // The right-aligned word ends at its box's right edge, the centred one lies in its middle.
  const std::string boxes = pdf_text(file, "-bbox");
  auto word = [&](const std::string& w) {
    const std::size_t end = boxes.find(">" + w + "<");
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    if (end == std::string::npos) {
      ADD_FAILURE() << w << " in " << boxes;
      return std::make_pair(x_min, x_max);
    }
    const std::size_t start = boxes.rfind("<word", end);
    std::sscanf(boxes.c_str() + start, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &x_min, &y_min,
                &x_max, &y_max);
    return std::make_pair(x_min, x_max);
  };
  EXPECT_NEAR(word("rechts").second, 3500 * 0.072, 0.5);
  const auto [left, right] = word("midden");
  EXPECT_NEAR((left + right) / 2, 2000 * 0.072, 0.5);
}

// The font program a PDF embeds (the stream its descriptor names), as it stands in the file.
std::string embedded_font_program(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t named = pdf.find(" /FontFile");
  if (named == std::string::npos) return {};
  const int object = std::atoi(pdf.c_str() + pdf.find(' ', named + 1));
  const std::size_t at = pdf.find("\n" + std::to_string(object) + " 0 obj");
  const std::size_t start = pdf.find("stream\n", at), end = pdf.find("\nendstream", at);
  if (at == std::string::npos || start == std::string::npos || end == std::string::npos) return {};
  return pdf.substr(start + 7, end - start - 7);
}

// Documents in one font embed one and the same program, made once: the common characters are
// in it whether a document draws them or not. A document that draws a character beyond them
// gets a program with that glyph, which the page then shows.
TEST_F(ReportQtTest, DocumentsInOneFontShareItsProgramAndARareCharacterHasItsGlyph) {
  auto write = [this](const std::string& name, const std::string& text) {
    report::Page page{.number = 1, .width = 8268, .height = 11693};
    page.items = {report::TextItem{.box = {500, 500, 7000, 0}, .text = text, .font = {.family = "Arial", .size = 48}}};
    const std::filesystem::path file = folder_ / name;
    PdfSink sink(file, {.title = name});
    EXPECT_TRUE(sink.ready());
    sink.add(page);
    EXPECT_TRUE(sink.finish()) << sink.error();
    return file;
  };
  const std::filesystem::path first = write("eerste.pdf", "Factuur 1001"), second = write("tweede.pdf", "Jansen & Zn. ë"),
                              rare = write("zeldzaam.pdf", "ŁŁŁ");
  const std::string program = embedded_font_program(first);
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(embedded_font_program(second), program);
  EXPECT_NE(embedded_font_program(rare), program);

  EXPECT_EQ(run("pdftoppm -r 36 -png " + quoted(rare) + " " + quoted(folder_ / "zeldzaam") + " 2>&1"), "");
  const QImage drawn(QString::fromStdString((folder_ / "zeldzaam-1.png").string()));
  ASSERT_FALSE(drawn.isNull());
  int dark = 0;
  for (int x = 500 * 36 / 1000; x < 3000 * 36 / 1000; ++x)
    for (int y = 500 * 36 / 1000; y < 1300 * 36 / 1000; ++y) dark += drawn.pixelColor(x, y).lightness() < 128 ? 1 : 0;
  EXPECT_GT(dark, 50) << "the rare glyphs are drawn";
  EXPECT_NE(pdf_text(rare, "-raw").find("ŁŁŁ"), std::string::npos);
}

// A document of a page or two is packed on the thread that writes it: a run of letters or
// invoices starts no threads for each of them. From the third page on the packer's threads
// take the pages, and the file holds them all in order.
TEST_F(ReportQtTest, AShortPdfStartsNoThreadsAndALongerOneHandsItsPagesOn) {
  const auto threads = [] {
    std::error_code ec;
    return std::distance(std::filesystem::directory_iterator("/proc/self/task", ec), {});
  };
  const std::filesystem::path file = folder_ / "kort.pdf";
  PdfSink sink(file, {.title = "Kort"});
  ASSERT_TRUE(sink.ready());
  const auto before = threads();
  const auto page = [](int n) {
    report::Page p{.number = n, .width = 8268, .height = 11693};
    p.items = {report::TextItem{.box = {500, 500, 3000, 0}, .text = "Blad " + std::to_string(n), .font = {.family = "Arial", .size = 10}}};
    return p;
  };
  sink.add(page(1));
  sink.add(page(2));
  EXPECT_EQ(threads(), before);
  sink.add(page(3));
  EXPECT_GT(threads(), before);
  ASSERT_TRUE(sink.finish()) << sink.error();
  const std::string text = pdf_text(file, "-raw");
  const std::size_t first = text.find("Blad 1"), second = text.find("Blad 2"), third = text.find("Blad 3");
  EXPECT_TRUE(first != std::string::npos && first < second && second < third && third != std::string::npos) << text;
  EXPECT_EQ(pdf_info(file)["Pages"], "3");
}

// A link on the page becomes a link annotation over its rectangle (in points, from the page's
// foot), its address escaped where it holds brackets; pdfinfo reads the file as sound.
TEST_F(ReportQtTest, ALinkIsAUriAnnotationOverItsRectangle) {
  report::Page page{.number = 1, .width = 8268, .height = 11693};
  page.items = {
      report::TextItem{.box = {500, 6000, 2000, 200}, .text = "Betaal hier", .font = {.family = "Arial", .size = 10}},
      report::LinkItem{.box = {500, 6000, 2000, 200}, .uri = "https://betaal.example/f7?a=(1)"},
  };
  const std::filesystem::path file = folder_ / "link.pdf";
  PdfSink sink(file, {.title = "Link"});
  ASSERT_TRUE(sink.ready());
  sink.add(page);
  ASSERT_TRUE(sink.finish()) << sink.error();
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_NE(bytes.find("/Subtype /Link /Border [0 0 0] /Rect [36 395.496 180 409.896 ] /A << /S /URI "
                       "/URI (https://betaal.example/f7?a=\\(1\\)) >>"),
            std::string::npos)
      << bytes.substr(0, 2000);
  EXPECT_NE(bytes.find("/Annots ["), std::string::npos);
  EXPECT_EQ(pdf_info(file).at("Pages"), "1");
}

TEST_F(ReportQtTest, LandscapePagesLieOnTheirSide) {
  const std::filesystem::path file = folder_ / "breed.pdf";
  Report r = countries();
  r.page.landscape = true;
  report::PrintJob job(r, Output{.to = Destination::Pdf, .file = file});
  feed(job, 3);
  ASSERT_EQ(job.finish(), Outcome::Printed);
  const std::string size = pdf_info(file).at("Page size");
  double w = 0, h = 0;
  ASSERT_EQ(std::sscanf(size.c_str(), "%lf x %lf", &w, &h), 2) << size;
  EXPECT_NEAR(w, 841.89, 1);
  EXPECT_NEAR(h, 595.28, 1);
}

TEST_F(ReportQtTest, PdfThatCannotBeWrittenIsRefusedAndAnAbortedOneRemoved) {
  std::string why;
  EXPECT_FALSE(report::devices()->pdf("/nonexistent/folder/x.pdf", {}, why));
  EXPECT_EQ(why, "Het PDF-bestand /nonexistent/folder/x.pdf kan niet worden geschreven.");

  const std::filesystem::path file = folder_ / "half.pdf";
  Report r = countries();
  {
    report::PrintJob job(r, Output{.to = Destination::Pdf, .file = file});
    feed(job, 80);
    EXPECT_TRUE(std::filesystem::exists(file));
    job.cancel();
  }
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(ReportQtTest, PrinterPrintsThePagesOfTheChosenRange) {
  const std::filesystem::path file = folder_ / "printer.pdf";
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(QString::fromStdString(file.string()));
  printer->setPrintRange(QPrinter::PageRange);
  printer->setFromTo(2, 2);
  PrinterSink sink(std::move(printer));
  Report r = countries();
  QtTextMetrics metrics;
  report::Renderer renderer(r, sink, metrics);
  for (int i = 1; i <= 120; ++i) {
    code_ = "P" + std::to_string(i);
    name_ = "Land " + std::to_string(i);
    renderer.row();
  }
  renderer.finish();
  ASSERT_TRUE(sink.finish()) << sink.error();
  EXPECT_EQ(pdf_info(file).at("Pages"), "1");
  const std::string text = pdf_text(file);
  EXPECT_NE(text.find("blad: 2"), std::string::npos) << text;
  EXPECT_EQ(text.find("blad: 1"), std::string::npos);
}

// The Qt devices with the save dialog answered by a given file.
class SavingTo final : public report::Devices {
public:
  explicit SavingTo(std::filesystem::path file) : file_(std::move(file)) {}
  std::unique_ptr<report::TextMetrics> metrics() override { return qt_->metrics(); }
  std::unique_ptr<report::PageSink> pdf(const std::filesystem::path& file, const report::DocumentInfo& info,
                                        std::string& why) override {
    ++written_at_save;
    return qt_->pdf(file, info, why);
  }
  std::unique_ptr<report::PageSink> pdf_ahead(const std::filesystem::path& file,
                                              const report::DocumentInfo& info) override {
    return qt_->pdf_ahead(file, info);
  }
  std::unique_ptr<report::PageSink> printer(const report::PrinterRequest& request, std::string& why) override {
    return qt_->printer(request, why);
  }
  std::filesystem::path choose_pdf_file(const std::string&) override { return file_; }

  std::atomic<int> written_at_save = 0;  // files the save wrote from the pages itself

private:
  std::shared_ptr<report::Devices> qt_ = make_report_devices();
  std::filesystem::path file_;
};

// A long preview saved as PDF is the file its pages were written into while they came: byte for
// byte the report written straight into a PDF, but for the date and the identifier each file
// gets when it is ended.
TEST_F(ReportQtTest, ALongPreviewSavedAsPdfIsTheFileTheReportWritesStraightIn) {
  constexpr int rows = 2000;
  const std::filesystem::path straight = folder_ / "recht.pdf", saved = folder_ / "voorbeeld.pdf";
  {
    Report r = countries();
    report::PrintJob job(r, Output{.to = Destination::Pdf, .file = straight});
    feed(job, rows);
    ASSERT_EQ(job.finish(), Outcome::Printed);
  }
  const auto saving = std::make_shared<SavingTo>(saved);
  const auto devices = report::set_devices(saving);
  {
    ui::testing::Driver driver;
    auto run = driver.start("ReportLanden", [this] {
      Report r = countries();
      report::PrintJob job(r, Output{.in_memory = 5, .temp_folder = folder_});
      feed(job, rows);
      return job.finish();
    });
    ui::testing::Screen preview = run.screen();
    preview.press("?Pdf");
    preview.press("?Sluiten");
    EXPECT_EQ(run.result(), Outcome::Printed);
  }
  report::set_devices(devices);
  EXPECT_EQ(saving->written_at_save, 0) << "the save copies the file written ahead";
  const auto bytes = [](const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string b = s.str();
    for (const char* made : {"/CreationDate ", "/ModDate ", "/ID ["})
      for (std::size_t at = b.find(made); at != std::string::npos; at = b.find(made, at + 1))
        b.erase(at, std::min(b.find_first_of(made[1] == 'I' ? "]" : "\n", at), b.size()) - at);
    return b;
  };
  const std::string a = bytes(straight), b = bytes(saved);
  EXPECT_GT(std::stoi(pdf_info(saved).at("Pages")), 25);
  EXPECT_EQ(a.size(), b.size());
  EXPECT_TRUE(a == b);
  // Nothing of the preview's own is left beside the two files.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()), 2);
}

TEST_F(ReportQtTest, PreviewShowsTheModelsPageInItsWindow) {
  ui::testing::Driver driver;
  Desktop desktop;
  ReportPreviews previews(desktop);
  desktop.main_window()->show();
  auto run = preview_countries(driver, 70);
  auto settle = [&] { settle_preview(driver, run.thread()); };
  settle();
  ui::testing::Screen preview = run.screen();
  auto* view = qobject_cast<QScrollArea*>(previews.page_view(preview.ref().id()));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->property("page").toInt(), 1);
  // Zoomed to the page's width: the paper fills the view across.
  EXPECT_GT(view->widget()->width(), view->viewport()->width() / 2);
  EXPECT_TRUE(desktop.save_screenshot(preview.ref().id(), "qt_report_preview.png"));

  preview.press("?Volgende");
  settle();
  EXPECT_EQ(view->property("page").toInt(), 2);
  preview.choose("?Zoom", "100%");
  settle();
  EXPECT_NEAR(view->widget()->width(), 8.268 * view->logicalDpiX(), 2);

  preview.press("?Sluiten");
  EXPECT_EQ(run.result(), Outcome::Cancelled);
  settle();
  EXPECT_EQ(previews.page_view(preview.ref().id()), nullptr);
}

TEST_F(ReportQtTest, PreviewPagesThroughAndClosesByKeyboard) {
  ui::testing::Driver driver;
  Desktop desktop;
  ReportPreviews previews(desktop);
  desktop.main_window()->show();
  desktop.main_window()->activateWindow();
  auto run = preview_countries(driver, 250);
  auto settle = [&] { settle_preview(driver, run.thread()); };
  settle();
  ui::testing::Screen preview = run.screen();
  auto* view = qobject_cast<QScrollArea*>(previews.page_view(preview.ref().id()));
  ASSERT_NE(view, nullptr);
  const int last = std::atoi(preview.snapshot()->find("?Aantal")->text.substr(4).c_str());
  ASSERT_GE(last, 4);
  auto* number = desktop.view(preview.ref().id())->findChild<QLineEdit*>("?Pagina");
  ASSERT_NE(number, nullptr);
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    QWidget* focus;  // null: where the window put it
    int page;
  };
  const Case cases[] = {
      {Qt::Key_PageDown, Qt::NoModifier, nullptr, 2}, {Qt::Key_PageDown, Qt::NoModifier, view, 3},
      {Qt::Key_End, Qt::NoModifier, nullptr, last},   {Qt::Key_PageUp, Qt::NoModifier, view, last - 1},
      {Qt::Key_Home, Qt::NoModifier, view, 1},        {Qt::Key_End, Qt::ControlModifier, nullptr, last},
      {Qt::Key_Home, Qt::ControlModifier, view, 1},
      // In the page number's entry Home and End move the cursor; the page stays.
      {Qt::Key_End, Qt::NoModifier, number, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QKeySequence(QKeyCombination(c.mods, c.key)).toString().toStdString());
    if (c.focus) c.focus->setFocus(Qt::TabFocusReason);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, c.key, c.mods);
    settle();
    EXPECT_EQ(view->property("page").toInt(), c.page);
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_EQ(run.result(), Outcome::Cancelled);
}

}  // namespace
}  // namespace rt::qt
