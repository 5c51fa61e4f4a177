#pragma once
// Report pages into a PDF file through Qt's PDF writer, a page at a time: each page is written
// as it comes and then let go, so the file holds the report, not the memory. The document
// information (title, subject, author, keywords, creator, producer) is written at the end;
// text and pictures are compressed.

#include <filesystem>
#include <memory>
#include <string>

#include "runtime/report/pages.h"
#include "runtime/report/report.h"

class QPainter;
class QPdfWriter;

namespace rt::qt {

class PagePainter;

class PdfSink final : public report::PageSink {
public:
  // Checks at once that the file can be written (creating or emptying it), so that a report
  // does not print in vain.
  PdfSink(std::filesystem::path file, report::DocumentInfo info);
  ~PdfSink() override;

  bool ready() const { return error_.empty(); }
  std::string error() const override { return error_; }
  const std::filesystem::path& file() const { return file_; }

  void add(report::Page page) override;
  bool finish() override;
  void abort() override;

private:
  std::filesystem::path file_;
  report::DocumentInfo info_;
  std::unique_ptr<QPdfWriter> writer_;
  std::unique_ptr<QPainter> painter_;
  std::unique_ptr<PagePainter> pages_;
  std::string error_;
  bool started_ = false;
  bool ended_ = false;
};

// Gives a finished PDF file the document information, replacing what it had, by an update
// appended to the file (the way PDF files are amended). Empty entries are left out. False when
// the file cannot be read or written or is not a PDF this can amend.
bool set_pdf_info(const std::filesystem::path& file, const report::DocumentInfo& info);

}  // namespace rt::qt
