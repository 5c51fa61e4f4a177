/*
 * Runs reports for the tests and reads back what they gave: a preview's texts, a sheet's cells or
 * a PDF's text. KeptDevices stands in for the front end's devices and records each request, while
 * PdfFrontEnd starts Qt and wraps its devices so that the save dialog answers with a given file.
 * The report runs as a procedure started on the driver while the test works its window, so a
 * preview has to be closed before the run's result is awaited.
 */
#include "ovcodes/tests/report_support.h"

#include <array>
#include <cstdio>

#include "ovcodes/tests/ovcodes_fixture.h"
#include "runtime/qt/report_devices.h"
#include "runtime/report/preview.h"
#include "tests/report_fixture.h"

namespace ovcodes::testing {

std::unique_ptr<rt::report::TextMetrics> KeptDevices::metrics() {
  return std::make_unique<rt::report::FixedMetrics>();
}

std::unique_ptr<rt::report::PageSink> KeptDevices::pdf(const std::filesystem::path& file,
                                                       const rt::report::DocumentInfo& info, std::string&) {
  // Reports run on a procedure thread while the test reads the lists from its own. Both lists grow
  // under the one lock, so pdfs[i] and pdf_files[i] belong to the same document.
  std::lock_guard lock(mutex);
  pdfs.push_back(info);
  pdf_files.push_back(file);
  return std::make_unique<rt::report::fixture::KeepPages>();
}

std::unique_ptr<rt::report::PageSink> KeptDevices::printer(const rt::report::PrinterRequest& request, std::string&) {
  std::lock_guard lock(mutex);
  printed.push_back(request.info);
  return std::make_unique<rt::report::fixture::KeepPages>();
}

std::vector<std::vector<std::string>> sheet_cells(const rt::office::testing::XlsxSheet& sheet, int rows, int columns,
                                                  const std::string& none) {
  std::vector<std::vector<std::string>> out;
  for (int row = 1; row <= rows; ++row) {
    std::vector<std::string> cells;
    for (int column = 0; column < columns; ++column) {
      // Builds the cell's name from one letter, so `columns` may be at most 26: column 1 of row 4
      // is "B4".
      const auto* cell = sheet.cell(std::string(1, static_cast<char>('A' + column)) + std::to_string(row));
      cells.push_back(cell != nullptr ? cell->value : none);
    }
    out.push_back(std::move(cells));
  }
  return out;
}

// The application is the first member and so stands before Qt's devices are made; the destructor
// puts the former devices back while it still lives.
PdfFrontEnd::PdfFrontEnd(std::filesystem::path file)
    : app_({.offscreen = true}),
      previous_(rt::report::set_devices(std::make_shared<GivenPdfFile>(rt::qt::make_report_devices(), std::move(file)))) {}

PdfFrontEnd::~PdfFrontEnd() { rt::report::set_devices(previous_); }

// The report must already be running; its result is still the caller's to wait for.
void save_preview_as_pdf(rt::ui::testing::Driver& driver, const std::string& caption) {
  rt::ui::testing::Screen preview = driver.wait_for(caption);
  preview.press("?Pdf");
  preview.press("?Sluiten");
}

std::vector<std::string> preview_texts(rt::ui::testing::Driver& driver, const std::string& caption,
                                       const std::function<void()>& report) {
  auto run = driver.start("Report", [report] {
    report();
    return 0;
  });
  rt::ui::testing::Screen preview = driver.wait_for(caption);
  // The pages are fetched through the window's id, so this comes before "Sluiten".
  const auto pages = rt::report::preview_pages(preview.ref().id());
  std::vector<std::string> texts;
  if (pages && pages->count() > 0)
    for (const std::string& t : rt::report::fixture::reading_order(*pages->page(0)))
      if (!strip(t).empty()) texts.push_back(strip(t));
  preview.press("?Sluiten");
  run.result();
  return texts;
}

std::optional<rt::office::testing::XlsxSheet> opened_sheet(rt::ui::testing::Driver& driver, KeptFiles& documents,
                                                           const std::function<void()>& report) {
  auto run = driver.start("Report", [report] {
    report();
    return 0;
  });
  run.result();
  // A copy, taken once the run has ended, so that clearing the kept files leaves it whole.
  const auto opened = documents.opened();
  documents.clear();
  if (opened.empty()) return std::nullopt;
  return rt::office::testing::read_xlsx(opened.back()).at(0);
}

std::string output_of(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), p)) out.append(buffer.data(), n);
    pclose(p);
  }
  return out;
}

std::string pdf_text(const std::filesystem::path& file) {
  return output_of("pdftotext -layout '" + file.string() + "' - 2>&1");
}

}  // namespace ovcodes::testing
