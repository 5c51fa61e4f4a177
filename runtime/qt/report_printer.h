#pragma once
// Report pages to a printer through Qt's print support, a page at a time as they come. Pages
// outside the range the user chose in the print dialog are skipped.

#include <memory>
#include <string>

#include "runtime/report/pages.h"

class QPainter;
class QPrinter;

namespace rt::qt {

class PagePainter;

class PrinterSink final : public report::PageSink {
public:
  // The printer as the dialog (or the caller) set it up; it may be used from any thread.
  // With `paper_from_page` the printer is asked for paper of the first page's size (a label).
  explicit PrinterSink(std::unique_ptr<QPrinter> printer, bool paper_from_page = false);
  ~PrinterSink() override;

  void add(report::Page page) override;
  bool finish() override;
  void abort() override;
  std::string error() const override { return error_; }

private:
  std::unique_ptr<QPrinter> printer_;
  bool paper_from_page_ = false;
  std::unique_ptr<QPainter> painter_;
  std::unique_ptr<PagePainter> pages_;
  std::string error_;
  int first_ = 0, last_ = 0;  // the range to print; 0: no bound
  bool started_ = false;
  bool ended_ = false;
};

}  // namespace rt::qt
