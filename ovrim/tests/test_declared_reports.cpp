// Every declared print options window of every library: its report, on three rows of the table
// its list shows, saved as PDF from the print preview and written as a sheet. The rows are made
// by field type, so that a table added later is walked without a line of its own here.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ovadmin/session/administration_files.h"
#include "ovadmin/session/tests/session_fixture.h"
#include "ovbase/dictionary/globals.h"
#include "ovrim/tests/program_libraries.h"
#include "runtime/data/driver.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/table.h"
#include "runtime/office/desktop_open.h"
#include "runtime/qt/application.h"
#include "runtime/qt/report_devices.h"
#include "runtime/report/devices.h"
#include "runtime/report/preview.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/kit/registry.h"
#include "tests/report_fixture.h"
#include "tests/wait.h"
#include "tests/xlsx_reader.h"
#include "tests/recording_opener.h"

namespace ovrim::testing {
namespace {

namespace fs = std::filesystem;
namespace report = rt::report;
using rt::ui::DeclaredWindow;
using rt::ui::DeclKind;
using rt::ui::testing::Screen;


// The front end's devices, with the file that the user would choose in the save dialog given.
class GivenPdfFile final : public report::Devices {
public:
  explicit GivenPdfFile(std::shared_ptr<report::Devices> qt) : qt_(std::move(qt)) {}
  std::unique_ptr<report::TextMetrics> metrics() override { return qt_->metrics(); }
  std::unique_ptr<report::PageSink> pdf(const fs::path& file, const report::DocumentInfo& info,
                                        std::string& why) override {
    return qt_->pdf(file, info, why);
  }
  // A printer that counts the pages it is sent (a label goes straight to it).
  std::unique_ptr<report::PageSink> printer(const report::PrinterRequest&, std::string&) override {
    return std::make_unique<CountedPages>(*this);
  }
  fs::path choose_pdf_file(const std::string&) override {
    std::lock_guard lock(mutex);
    return file;
  }
  std::mutex mutex;
  fs::path file;
  int printed_pages = 0;

private:
  struct CountedPages final : report::PageSink {
    explicit CountedPages(GivenPdfFile& d) : devices(d) {}
    void add(report::Page) override {
      std::lock_guard lock(devices.mutex);
      ++devices.printed_pages;
    }
    GivenPdfFile& devices;
  };

  std::shared_ptr<report::Devices> qt_;
};

std::string output_of(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), p)) out.append(buffer.data(), n);
    pclose(p);
  }
  return out;
}

// Row `i` (1 .. 3) of any table: numbers i, texts starting with i (distinct in their first
// character, so that short codes stay unique), dates and times counted from i; an expired flag
// left clear, since reports leave expired rows out. Memos and blobs stay empty.
void fill_row(rt::Record& record, int i) {
  record.clear();
  for (rt::FieldBase* f : record.fields()) {
    if (f->name() == "VERVALLEN") continue;
    // A dimensioned field (a number per reminder level) is stored as text and left blank.
    if (f->storage() == rt::StorageClass::Text && f->type() != rt::FieldType::String &&
        f->type() != rt::FieldType::CString && f->type() != rt::FieldType::Memo)
      continue;
    switch (f->type()) {
      case rt::FieldType::String:
      case rt::FieldType::CString: f->set_text(std::to_string(i) + " rij"); break;
      case rt::FieldType::Date: f->set_int(80000 + i); break;
      case rt::FieldType::Time: f->set_int(100 * i + 1); break;
      case rt::FieldType::Memo:
      case rt::FieldType::Blob: break;
      case rt::FieldType::Decimal: f->set_int(i); break;  // scaled: the last decimal place
      case rt::FieldType::Real:
      case rt::FieldType::SReal: f->set_real(i); break;
      default: f->set_int(i); break;
    }
  }
}

// The table whose list prints through the window, on the calling thread.
rt::FileManager* table_printed_by(const DeclaredWindow& options) {
  for (const rt::ui::LibraryWindows& l : rt::ui::declared_windows())
    for (const DeclaredWindow& w : l.windows) {
      if (w.kind != DeclKind::List || w.list == nullptr) continue;
      const std::vector<std::string> arguments = w.arguments.empty() ? std::vector<std::string>{""} : w.arguments;
      for (const std::string& argument : arguments) {
        const rt::ui::ListDecl list = w.list(argument);
        if (list.print_options != nullptr && list.print_options == options.run) return list.access;
      }
    }
  return nullptr;
}

class DeclaredReportsTest : public ovadmin::testing::SessionTest {
protected:
  void SetUp() override {
    SessionTest::SetUp();
    start_program_libraries();
    sign_on("JAN");
    ovadmin::set_administration_file_names(1);
    previous_opener_ = rt::office::set_document_opener(opener_);
    driver_ = std::make_unique<rt::ui::testing::Driver>();
  }
  void TearDown() override {
    driver_.reset();
    rt::office::set_document_opener(previous_opener_);
    SessionTest::TearDown();
  }

  std::shared_ptr<ovtest::RecordingOpener> opener_ = std::make_shared<ovtest::RecordingOpener>();
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
  std::unique_ptr<rt::ui::testing::Driver> driver_;
};

TEST_F(DeclaredReportsTest, EveryDeclaredReportPrintsThreeRowsOfItsTableToPdfAndToASheet) {
  rt::qt::Application app({.offscreen = true});
  auto devices = std::make_shared<GivenPdfFile>(rt::qt::make_report_devices());
  const std::shared_ptr<report::Devices> previous_devices = report::set_devices(devices);

  int walked = 0;
  for (const rt::ui::LibraryWindows& l : rt::ui::declared_windows()) {
    for (const DeclaredWindow& w : l.windows) {
      if (w.kind != DeclKind::PrintOptions || w.print_options == nullptr) continue;
      SCOPED_TRACE(w.procedure);
      ++walked;
      // Three rows in the table, alone.
      auto filled = driver_->start("Vullen", [&w]() -> std::string {
        rt::FileManager* table = table_printed_by(w);
        if (table == nullptr) return "no list prints through it";
        if (table->open() != rt::Severity::Benign) return "its table does not open";
        std::string fault;
        if (table->table_store()->empty() != rt::data::Status::Ok) fault = "its table cannot be emptied";
        for (int i = 1; i <= 3 && fault.empty(); ++i) {
          fill_row(table->buffer(), i);
          rt::data::RowId id = 0;
          if (table->table_store()->insert(table->buffer(), id) != rt::data::Status::Ok) fault = "row " + std::to_string(i);
        }
        table->close();
        return fault;
      });
      ASSERT_EQ(filled.result(), "");

      // The sheet: the titles in row 1, the three rows below.
      const std::size_t sheets_before = opener_->opened().size();
      auto sheet = driver_->start(w.procedure, [&w] {
        w.print_options().report(rt::ui::output_sheet);
        return 0;
      });
      sheet.result();
      const std::vector<fs::path> opened = opener_->opened();
      ASSERT_EQ(opened.size(), sheets_before + 1);
      const auto book = rt::office::testing::read_xlsx(opened.back());
      ASSERT_EQ(book.size(), 1u);
      for (int row = 1; row <= 4; ++row) EXPECT_NE(book[0].cell("A" + std::to_string(row)), nullptr) << "row " << row;
      EXPECT_EQ(book[0].cell("A5"), nullptr);

      // Printed: the preview, saved as PDF.
      const fs::path pdf = folder() / (w.procedure + ".pdf");
      {
        std::lock_guard lock(devices->mutex);
        devices->file = pdf;
      }
      auto printed = driver_->start(w.procedure, [&w] {
        w.print_options().report(rt::ui::output_printer);
        return 0;
      });
      // The progress window first, then the preview.
      ASSERT_TRUE(ovtest::eventually([&printed] { return printed.screen().caption().starts_with("Afdrukvoorbeeld"); }));
      Screen preview = printed.screen();
      // Titles and values stand clear of each other, measured in the program's fonts.
      if (const auto pages = report::preview_pages(preview.ref().id()); pages && pages->count() > 0) {
        const std::unique_ptr<report::TextMetrics> metrics = devices->metrics();
        EXPECT_EQ(report::fixture::overlapping_texts(*pages->page(0), *metrics), std::vector<std::string>{});
        EXPECT_EQ(report::fixture::texts_wider_than_their_box(*pages->page(0), *metrics), std::vector<std::string>{});
      } else {
        ADD_FAILURE() << "the preview shows no page";
      }
      preview.press("?Pdf");
      preview.press("?Sluiten");
      printed.result();
      ASSERT_TRUE(fs::exists(pdf));
      const std::string text = output_of("pdftotext -layout '" + pdf.string() + "' - 2>&1");
      EXPECT_NE(text.find("blad: 1"), std::string::npos) << text;
      for (const char* row : {"1 rij", "2 rij", "3 rij"}) {
        // A table whose report shows none of its texts (numbers only) prints the numbers.
        if (text.find(" rij") == std::string::npos) break;
        EXPECT_NE(text.find(row), std::string::npos) << row << " in\n" << text;
      }
    }
  }
  EXPECT_GT(walked, 0);
  report::set_devices(previous_devices);
}

// Every registered report procedure, called with each list of arguments its callers pass, over
// three rows of each table it reads, made by field type as above: a preview (saved as PDF, its
// rows' texts on it), a sheet of its rows, or pages sent straight to the printer. A message
// instead is a report that found nothing in rows it should print, unless it is the one the
// report declares it ends with after its output.
TEST_F(DeclaredReportsTest, EveryRegisteredReportPrintsItsCallersArgumentsOverRowsOfItsTables) {
  rt::qt::Application app({.offscreen = true});
  auto devices = std::make_shared<GivenPdfFile>(rt::qt::make_report_devices());
  const std::shared_ptr<report::Devices> previous_devices = report::set_devices(devices);

  std::vector<std::string> walked;
  for (const rt::ui::LibraryWindows& l : rt::ui::declared_windows()) {
    for (const DeclaredWindow& w : l.windows) {
      if (w.kind != DeclKind::Report) continue;
      ASSERT_NE(w.report, nullptr) << w.procedure;
      walked.push_back(w.procedure);
      int n = 0;
      for (const std::vector<std::string>& call : rt::ui::calls_of(w)) {
        std::string shown_call;
        for (const std::string& a : call) shown_call += (shown_call.empty() ? "\"" : ", \"") + a + "\"";
        SCOPED_TRACE(w.procedure + "(" + shown_call + ")");
        const fs::path pdf = folder() / (w.procedure + std::to_string(++n) + ".pdf");
        int printed_before = 0;
        {
          std::lock_guard lock(devices->mutex);
          devices->file = pdf;
          printed_before = devices->printed_pages;
        }
        const std::size_t sheets_before = opener_->opened().size();
        std::vector<std::string> shows;
        const std::string tells = w.report().tells;
        auto run = driver_->start(w.procedure, [&w, &call, &shows]() -> std::string {
          const rt::ui::ReportDecl decl = w.report();
          shows = decl.shows;
          if (decl.prepare) decl.prepare();
          for (rt::FileManager* table : decl.tables) {
            if (table->open() != rt::Severity::Benign) return table->file_name() + " does not open";
            std::string fault;
            if (table->table_store()->empty() != rt::data::Status::Ok) fault = "its table cannot be emptied";
            for (int i = 1; i <= 3 && fault.empty(); ++i) {
              fill_row(table->buffer(), i);
              if (decl.qualify) decl.qualify(*table, table->buffer(), i);
              rt::data::RowId id = 0;
              if (table->table_store()->insert(table->buffer(), id) != rt::data::Status::Ok)
                fault = "row " + std::to_string(i) + " of " + table->file_name();
            }
            table->close();
            if (!fault.empty()) return fault;
          }
          if (decl.current) decl.current();
          (void)rt::ui::run_declared(w, call);
          return "";
        });
        // The progress window first, then the preview, a message, or the end.
        std::optional<Screen> shown;
        ASSERT_TRUE(ovtest::eventually([&] {
          if (run.ended()) return true;
          try {
            Screen s = run.screen();
            if (s.kind() == rt::ui::WindowKind::Message || s.caption().starts_with("Afdrukvoorbeeld")) {
              shown = s;
              return true;
            }
          } catch (const rt::ui::testing::DriverError&) {
            // It ended between the two questions.
          }
          return false;
        }));
        // The message a report ends with once its output is made is answered; it goes on.
        if (shown && shown->kind() == rt::ui::WindowKind::Message && !tells.empty() &&
            shown->message().text == tells) {
          shown->close();
          shown.reset();
        }
        if (shown && shown->kind() == rt::ui::WindowKind::Message) {
          ADD_FAILURE() << shown->caption() << ": " << shown->message().text;
          shown->close();
          run.result();
          continue;
        }
        if (shown) {
          if (const auto pages = report::preview_pages(shown->ref().id()); pages && pages->count() > 0) {
            const std::unique_ptr<report::TextMetrics> metrics = devices->metrics();
            EXPECT_EQ(report::fixture::overlapping_texts(*pages->page(0), *metrics), std::vector<std::string>{});
          } else {
            ADD_FAILURE() << "the preview shows no page";
          }
          shown->press("?Pdf");
          shown->press("?Sluiten");
          EXPECT_EQ(run.result(), "");
          ASSERT_TRUE(fs::exists(pdf));
          const std::string text = output_of("pdftotext -layout '" + pdf.string() + "' - 2>&1");
          // A report that shows texts of its rows shows those of every row, or of the one it is about.
          const std::vector<std::string> rows =
              shows.empty() ? std::vector<std::string>{"1 rij", "2 rij", "3 rij"} : shows;
          if (!shows.empty() || text.find(" rij") != std::string::npos) {
            for (const std::string& row : rows) EXPECT_NE(text.find(row), std::string::npos) << row << " in\n" << text;
          }
          continue;
        }
        EXPECT_EQ(run.result(), "");
        int printed = 0;
        {
          std::lock_guard lock(devices->mutex);
          printed = devices->printed_pages - printed_before;
        }
        const std::vector<fs::path> opened = opener_->opened();
        if (opened.size() > sheets_before) {
          const auto book = rt::office::testing::read_xlsx(opened.back());
          ASSERT_FALSE(book.empty());
          // Its rows, under whatever title rows it has.
          bool rows = true;
          for (const char* row : {"1 rij", "2 rij", "3 rij"}) {
            bool found = false;
            for (const auto& [at, cell] : book[0].cells) found = found || cell.value.find(row) != std::string::npos;
            rows = rows && found;
          }
          EXPECT_TRUE(rows) << "the sheet lacks a row";
        } else {
          EXPECT_GT(printed, 0) << "neither a preview, a sheet nor a printed page";
        }
      }
    }
  }
  EXPECT_FALSE(walked.empty());
  report::set_devices(previous_devices);
}

}  // namespace
}  // namespace ovrim::testing
