#include "runtime/qt/report_devices.h"

#include <mutex>

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QThread>

#include <optional>
#include <utility>

#include "runtime/qt/report_paint.h"
#include "runtime/qt/report_pdf.h"
#include "runtime/qt/report_printer.h"
#include "runtime/report/print_job.h"
#include "runtime/ui/dialog.h"

namespace rt::qt {
namespace {

// Dialogs and the printer set-up belong to the GUI thread; a report's thread waits for them.
template <class F>
void on_gui_thread(F&& f) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) {
    f();
    return;
  }
  QMetaObject::invokeMethod(app, std::forward<F>(f), Qt::BlockingQueuedConnection);
}

QApplication* widgets_application() { return qobject_cast<QApplication*>(QCoreApplication::instance()); }

bool asked_on_gui_thread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

class QtDevices final : public report::Devices {
public:
  std::unique_ptr<report::TextMetrics> metrics() override { return std::make_unique<QtTextMetrics>(); }

  std::unique_ptr<report::PageSink> pdf(const std::filesystem::path& file, const report::DocumentInfo& info,
                                        std::string& why) override {
    auto sink = std::make_unique<PdfSink>(file, info);
    if (!sink->ready()) {
      why = sink->error();
      return nullptr;
    }
    return sink;
  }

  std::unique_ptr<report::PageSink> pdf_ahead(const std::filesystem::path& file,
                                              const report::DocumentInfo& info) override {
    auto sink = std::make_unique<PdfSink>(file, info);
    if (!sink->ready()) return nullptr;
    return sink;
  }

  std::unique_ptr<report::PageSink> printer(const report::PrinterRequest& request, std::string& why) override {
    std::unique_ptr<QPrinter> chosen;
    on_gui_thread([&] {
      if (request.ask && !widgets_application()) {
        why = "Op deze werkplek kan geen printer worden gekozen.";
        return;
      }
      const QStringList printers = QPrinterInfo::availablePrinterNames();
      if (!request.ask && printers.isEmpty()) {
        why = "Er is geen printer beschikbaar.";
        return;
      }
      auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
      // A printer that is not installed leaves the default one, except for labels, which on
      // the office printer would waste a sheet per label.
      const QString name = QString::fromStdString(request.printer.empty() ? chosen_printer() : request.printer);
      if (request.label && !request.printer.empty() && !printers.contains(name)) {
        why = "De labelprinter \"" + request.printer + "\" is op deze werkplek niet geïnstalleerd; er is niets afgedrukt.";
        return;
      }
      if (!name.isEmpty() && printers.contains(name)) p->setPrinterName(name);
      // The print dialog's printing into a file, chosen before: the dialog starts on it.
      if (const std::optional<std::filesystem::path> file = report::pdf_file_printer(request.printer))
        p->setOutputFileName(QString::fromStdString(file->string()));
      const std::string& job = request.job_name.empty() ? request.info.title : request.job_name;
      p->setDocName(QString::fromStdString(job));
      p->setCreator(QString::fromStdString(request.info.creator));
      if (request.ask) {
        QPrintDialog dialog(p.get(), QApplication::activeWindow());
        dialog.setWindowTitle(QStringLiteral("Afdrukken"));
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, request.pages > 0);
        if (request.pages > 0) dialog.setMinMax(1, request.pages);
        if (dialog.exec() != QDialog::Accepted) return;  // cancelled: no message
      }
      chosen = std::move(p);
    });
    if (!chosen) return nullptr;
    return std::make_unique<PrinterSink>(std::move(chosen), request.label);
  }

  std::string default_printer() override {
    std::string name = chosen_printer();
    if (name.empty()) on_gui_thread([&] { name = QPrinterInfo::defaultPrinterName().toStdString(); });
    return name;
  }

  bool has_printer() override {
    bool any = false;
    on_gui_thread([&] { any = !QPrinterInfo::availablePrinterNames().isEmpty(); });
    return any;
  }

  // The printer set-up and "Opslaan als PDF" ask through dialog windows of the asking
  // thread, which the desktop shows with Qt's dialogs (and a test's driver answers); the GUI
  // thread cannot wait for a window of its own, so nothing is chosen there.
  std::string choose_printer() override {
    if (!widgets_application() || asked_on_gui_thread() || !has_printer()) return {};
    const std::optional<ui::DialogAnswer> answer = ui::ask_printer("Printerinstelling", chosen_printer());
    if (!answer) return {};
    std::lock_guard lock(mutex_);
    chosen_ = answer->printer;
    return chosen_;
  }

  std::filesystem::path choose_pdf_file(const std::string& suggested) override {
    if (!widgets_application() || asked_on_gui_thread()) return {};
    return ui::ask_save_file("Opslaan als PDF", {{"PDF-bestanden", "*.pdf"}}, suggested, "pdf")
        .value_or(std::filesystem::path());
  }

private:
  std::string chosen_printer() {
    std::lock_guard lock(mutex_);
    return chosen_;
  }

  std::mutex mutex_;
  std::string chosen_;  // the printer set-up's choice for this session
};

}  // namespace

std::shared_ptr<report::Devices> make_report_devices() { return std::make_shared<QtDevices>(); }

}  // namespace rt::qt
