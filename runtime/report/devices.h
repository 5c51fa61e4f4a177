#pragma once
// What the report engine needs of the front end: real text measures, PDF files, printers and
// the dialogs that choose them. The program installs the Qt front end's devices at start-up
// (rt::qt::make_report_devices); until then a headless stand-in measures with FixedMetrics and
// has no printer and no PDF writer.

#include <filesystem>
#include <memory>
#include <string>

#include "runtime/report/metrics.h"
#include "runtime/report/pages.h"
#include "runtime/report/report.h"

namespace rt::report {

struct PrinterRequest {
  DocumentInfo info;  // the title names the print job
  // Show the print dialog first; false prints on the chosen (or default) printer at once.
  bool ask = true;
  std::string printer;   // the printer's name; empty: the workstation's default printer
  std::string job_name;  // empty: the title
  int pages = 0;         // how many pages the job will have, for the dialog's range; 0 unknown
  // A label printer's job: on the named printer or none (one that is not installed is refused,
  // never replaced by the workstation's default), on paper of the report page's size.
  bool label = false;
};

class Devices {
public:
  virtual ~Devices();
  // A measuring object for one print run, used on that run's thread only.
  virtual std::unique_ptr<TextMetrics> metrics() = 0;
  // A sink that writes the pages into a PDF file as they come. Null when the file cannot be
  // made; `why` then says so in Dutch.
  virtual std::unique_ptr<PageSink> pdf(const std::filesystem::path& file, const DocumentInfo& info,
                                        std::string& why) = 0;
  // The same for a preview's pages written ahead, before anyone asked for the file (PdfAhead):
  // null where the devices write none, as the headless stand-in and a test's devices.
  virtual std::unique_ptr<PageSink> pdf_ahead(const std::filesystem::path& file, const DocumentInfo& info);
  // A sink that prints the pages. Null when the user cancelled the dialog, or when no printer
  // can be used (`why` is then set).
  virtual std::unique_ptr<PageSink> printer(const PrinterRequest& request, std::string& why) = 0;
  // Asks where to save a PDF file, offering `suggested`; empty when the user cancelled.
  virtual std::filesystem::path choose_pdf_file(const std::string& suggested) = 0;
  // The printer a print job without a printer of its own goes to: the one the user chose in the
  // printer set-up, else the workstation's default; empty when there is none.
  virtual std::string default_printer() { return {}; }
  // Whether the workstation has any printer to print on.
  virtual bool has_printer() { return false; }
  // The printer set-up: the user chooses the printer print jobs go to from now on; its name,
  // empty when the user cancelled or nothing can be chosen here.
  virtual std::string choose_printer() { return {}; }
};

// Installs the devices for the whole process (null puts the headless stand-in back) and
// returns the ones installed before.
std::shared_ptr<Devices> set_devices(std::shared_ptr<Devices> devices);
// The devices in use; the shared pointer keeps them alive while a report prints.
std::shared_ptr<Devices> devices();

}  // namespace rt::report
