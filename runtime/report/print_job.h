#pragma once
// A report procedure's print run: the report, where its pages go (the preview, a printer, a
// PDF file) and the engine between them. The procedure reads its view and feeds the job row by
// row, as a report procedure does:
//
//   Report r = land_report();                       // the declaration, see report.h
//   r.info = {.title = "Landen", .subject = "Landen", .author = user_name,
//             .creator = application, .producer = application};
//   PrintJob job(r, Output{.to = Destination::Preview, .settings = &store});
//   if (!job.open()) return;                       // cancelled, or the user has been told
//   while (next row of the view) { derived locals ...; job.row(); }
//   job.finish();                                   // the preview, until the user closes it
//
// Output{.to = Destination::Pdf, .file = name} writes the file as the pages come and shows
// nothing; Destination::Printer asks for the printer first (unless ask is false) and prints
// the pages as they come. Only the preview keeps pages, beyond a few of them in a temporary
// file.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/report/devices.h"
#include "runtime/report/pdf_ahead.h"
#include "runtime/report/renderer.h"
#include "runtime/report/report.h"

namespace rt {
class SettingsStore;
}

namespace rt::report {

enum class Destination : std::uint8_t { Preview, Printer, Pdf };

struct Output {
  Destination to = Destination::Preview;
  // Pdf: the file to write; empty asks the user where.
  std::filesystem::path file;
  // Printer: show the print dialog first; the printer by name (empty: the default one) and
  // the job's name (empty: the report's title).
  bool ask = true;
  std::string printer;
  std::string job_name;
  // Preview: where the window keeps its place, under `procedure`; null keeps none. Pages
  // beyond `in_memory` wait in a temporary file in `temp_folder` (empty: the system's).
  SettingsStore* settings = nullptr;
  std::string procedure = "Afdrukvoorbeeld";
  int in_memory = 50;
  std::filesystem::path temp_folder;
  // Printer: a label printer's job (PrinterRequest::label).
  bool label = false;
};

enum class Outcome : std::uint8_t {
  Printed,    // the pages went to the printer or the file (from the preview too)
  Cancelled,  // the user cancelled: the dialog, the run, or closed the preview without printing
  Failed,     // the output could not be made or written; the user has been told why
};

class PrintJob {
public:
  PrintJob(Report& report, Output output);
  ~PrintJob();
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  // Makes the output ready: asks for the file or the printer where the output needs one.
  // False when that was cancelled or failed (the user has then been told why); the job then
  // prints nothing and finish() reports the outcome. Rows fed before open() open the job.
  bool open();
  bool is_open() const;

  // As Renderer (renderer.h).
  void next_row();
  void row();
  bool print(Band& band);
  bool print(std::string_view band_name);
  void end_groups();

  // Ends the report and its output. The preview shows the pages on this thread until the user
  // closes it; from it the user prints them or saves them as a PDF file.
  Outcome finish();
  // Ends without output: the preview is not shown, a PDF file being written is removed, a
  // print job is aborted.
  void cancel();

  int page_number() const;
  Report& report() { return report_; }
  const Output& output() const { return output_; }

private:
  Report& report_;
  Output output_;
  std::shared_ptr<Devices> devices_;
  std::unique_ptr<TextMetrics> metrics_;
  std::unique_ptr<PageSink> sink_;
  std::shared_ptr<PageStore> store_;  // the preview's pages
  std::shared_ptr<PdfAhead> ahead_;   // the same, written into a PDF file as they come
  std::unique_ptr<PageSink> preview_sink_;  // into both
  std::unique_ptr<Renderer> renderer_;
  bool opened_ = false;
  bool failed_ = false;     // open() failed or was cancelled
  bool cancelled_ = false;
  bool done_ = false;
  Outcome outcome_ = Outcome::Cancelled;
};

// The printer this thread's print jobs go to when their output names none (empty: the
// devices' default). A run that prints many reports on one printer (the pick lists of a
// selection) makes it current for its span; the one before comes back at the span's end.
const std::string& current_printer();
class CurrentPrinter {
public:
  explicit CurrentPrinter(std::string printer);
  ~CurrentPrinter();
  CurrentPrinter(const CurrentPrinter&) = delete;
  CurrentPrinter& operator=(const CurrentPrinter&) = delete;

private:
  std::string before_;
};

// A printer name that is the full path of a PDF file stands for the print dialog's printing
// into that file (on a workstation without a printer the only choice the dialog offers); the
// file, or nothing for a name of a printer. A job without its dialog on such a printer writes
// the file, or beside it the first free numbered one: the next job never writes over it.
std::optional<std::filesystem::path> pdf_file_printer(std::string_view printer);

// Tells the user why an output failed, in a message box titled "Afdrukken".
void tell_output_failed(const std::string& why);

}  // namespace rt::report
