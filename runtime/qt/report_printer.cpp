/*
 * Prints report pages as they are handed over, one painter spanning the whole job. The painter
 * starts at the first page inside the chosen range, so paper and orientation are set from that
 * page before printing begins. finish() or abort() ends the job once; after that, or after an
 * error, further pages are ignored.
 */
#include "runtime/qt/report_printer.h"

#include <algorithm>

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include "runtime/qt/report_paint.h"

namespace rt::qt {
namespace {

QPageLayout::Orientation orientation_of(const report::Page& page) {
  return page.width > page.height ? QPageLayout::Landscape : QPageLayout::Portrait;
}

}  // namespace

PrinterSink::PrinterSink(std::unique_ptr<QPrinter> printer, bool paper_from_page)
    : printer_(std::move(printer)), paper_from_page_(paper_from_page), pages_(std::make_unique<PagePainter>()) {
  // Pages are laid out from the paper's corner; the printer's own margins are the printer's
  // business.
  printer_->setFullPage(true);
  if (printer_->printRange() == QPrinter::PageRange) {
    first_ = printer_->fromPage();
    last_ = printer_->toPage();
  }
}

PrinterSink::~PrinterSink() {
  // A sink dropped without finish() cancels its job rather than leaving half a report to print.
  if (!ended_) abort();
}

void PrinterSink::add(report::Page page) {
  if (ended_ || !error_.empty()) return;
  if ((first_ > 0 && page.number < first_) || (last_ > 0 && page.number > last_)) return;
  if (!started_) {
    if (paper_from_page_) {
      // Paper size is given upright and the orientation set apart from it: a label of 4000 by 2000
      // becomes 2 by 4 inches, landscape.
      const QSizeF portrait(std::min(page.width, page.height) / 1000.0, std::max(page.width, page.height) / 1000.0);
      printer_->setPageSize(QPageSize(portrait, QPageSize::Inch, QString(), QPageSize::ExactMatch));
    }
    printer_->setPageOrientation(orientation_of(page));
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(printer_.get())) {
      error_ = "De printer " + printer_->printerName().toStdString() + " kan niet worden gebruikt.";
      return;
    }
    started_ = true;
  } else {
    // Before newPage(), since a new orientation takes effect from the next page on.
    if (printer_->pageLayout().orientation() != orientation_of(page)) printer_->setPageOrientation(orientation_of(page));
    printer_->newPage();
  }
  painter_->save();
  // Page units are thousandths of an inch: at 600 dots per inch the scale is 0.6, so 1000 units
  // cover 600 dots.
  const double scale = printer_->resolution() / 1000.0;
  painter_->scale(scale, scale);
  pages_->paint(*painter_, page);
  painter_->restore();
}

bool PrinterSink::finish() {
  if (ended_) return error_.empty();
  ended_ = true;
  if (!error_.empty()) {
    if (painter_ && painter_->isActive()) painter_->end();
    return false;
  }
  // A range beyond the last page prints nothing, which is no failure.
  if (started_ && !painter_->end()) error_ = "Het afdrukken op " + printer_->printerName().toStdString() + " is mislukt.";
  painter_.reset();
  return error_.empty();
}

void PrinterSink::abort() {
  if (ended_) return;
  ended_ = true;
  // While the painter is still active, so that ending it below doesn't complete the job.
  if (started_) printer_->abort();
  if (painter_ && painter_->isActive()) painter_->end();
  painter_.reset();
}

}  // namespace rt::qt
