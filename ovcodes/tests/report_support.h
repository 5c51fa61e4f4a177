#pragma once
// What the report tests share: the sheets the report would hand to the desktop kept instead,
// the front end's PDF writer aimed at a file of the test's own, and the text read back from it.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "runtime/office/desktop_open.h"
#include "runtime/qt/application.h"
#include "runtime/report/devices.h"
#include "runtime/ui/driver.h"
#include "tests/recording_opener.h"
#include "tests/xlsx_reader.h"

namespace ovcodes::testing {

// The sheets the reports would hand to the desktop, kept.
using KeptFiles = ovtest::RecordingOpener;

// The front end's devices, with the file the user would choose in the save dialog given; no
// printer.
class GivenPdfFile final : public rt::report::Devices {
public:
  GivenPdfFile(std::shared_ptr<rt::report::Devices> qt, std::filesystem::path file)
      : qt_(std::move(qt)), file_(std::move(file)) {}
  std::unique_ptr<rt::report::TextMetrics> metrics() override { return qt_->metrics(); }
  std::unique_ptr<rt::report::PageSink> pdf(const std::filesystem::path& file, const rt::report::DocumentInfo& info,
                                            std::string& why) override {
    return qt_->pdf(file, info, why);
  }
  std::unique_ptr<rt::report::PageSink> pdf_ahead(const std::filesystem::path& file,
                                                  const rt::report::DocumentInfo& info) override {
    return qt_->pdf_ahead(file, info);
  }
  std::unique_ptr<rt::report::PageSink> printer(const rt::report::PrinterRequest&, std::string&) override {
    return nullptr;
  }
  std::filesystem::path choose_pdf_file(const std::string&) override { return file_; }

private:
  std::shared_ptr<rt::report::Devices> qt_;
  std::filesystem::path file_;
};

// No printer and no PDF writer: the pages go nowhere, and what the report asked for is kept.
// `chosen` is the file the save dialog answers with (none: the user cancels).
class KeptDevices final : public rt::report::Devices {
public:
  std::unique_ptr<rt::report::TextMetrics> metrics() override;
  std::unique_ptr<rt::report::PageSink> pdf(const std::filesystem::path& file, const rt::report::DocumentInfo& info,
                                            std::string&) override;
  std::unique_ptr<rt::report::PageSink> printer(const rt::report::PrinterRequest& request, std::string&) override;
  std::filesystem::path choose_pdf_file(const std::string&) override { return chosen; }

  std::mutex mutex;
  std::filesystem::path chosen;
  std::vector<rt::report::DocumentInfo> pdfs;  // in the order written
  std::vector<std::filesystem::path> pdf_files;
  std::vector<rt::report::DocumentInfo> printed;
};

// The values of a sheet's rows 1 to `rows`, columns A on, `columns` of them; `none` stands for a
// cell the sheet does not hold.
std::vector<std::vector<std::string>> sheet_cells(const rt::office::testing::XlsxSheet& sheet, int rows, int columns,
                                                  const std::string& none = "-");

// The Qt front end on its offscreen platform with its own PDF writer aimed at `file`, as long as
// it lives; the devices before it are back when it goes (the front end's go with it).
class PdfFrontEnd {
public:
  explicit PdfFrontEnd(std::filesystem::path file);
  ~PdfFrontEnd();
  PdfFrontEnd(const PdfFrontEnd&) = delete;
  PdfFrontEnd& operator=(const PdfFrontEnd&) = delete;

private:
  rt::qt::Application app_;
  std::shared_ptr<rt::report::Devices> previous_;
};

// In the print preview captioned `caption`: "Pdf", then "Sluiten".
void save_preview_as_pdf(rt::ui::testing::Driver& driver, const std::string& caption);

// The texts of the first page of the print preview captioned `caption` that `report`, run as a
// procedure, shows: in reading order, without their padding, blank ones left out. The preview is
// closed again and the procedure waited for.
std::vector<std::string> preview_texts(rt::ui::testing::Driver& driver, const std::string& caption,
                                       const std::function<void()>& report);

// The last sheet `report`, run as a procedure, handed to the desktop (none if it handed none);
// the kept files cleared.
std::optional<rt::office::testing::XlsxSheet> opened_sheet(rt::ui::testing::Driver& driver, KeptFiles& documents,
                                                           const std::function<void()>& report);

// What a shell command writes to its standard output.
std::string output_of(const std::string& command);

// The text of a PDF file as pdftotext lays it out, or what pdftotext says about it.
std::string pdf_text(const std::filesystem::path& file);

}  // namespace ovcodes::testing
