/*
 * Ends a print job for the target that was picked beforehand: paper() or pdf() fills the output
 * the job prints to, and afterwards either finish() or abandon() closes the job and settles the
 * temporary PDF.
 */
#include "ovprint/document_output.h"

#include <system_error>

#include "ovprint/plain_document.h"
#include "runtime/core/messages.h"

namespace ovprint {

DocumentTarget DocumentTarget::paper(bool skip_preview) {
  DocumentTarget t;
  t.output_ = paper_output(skip_preview);
  return t;
}

DocumentTarget DocumentTarget::pdf(std::filesystem::path file) {
  DocumentTarget t;
  t.file_ = std::move(file);
  // "brief.pdf" is written as "brief.pdf.tmp" in the same folder, so the later rename stays within
  // one directory.
  t.temporary_ = t.file_;
  t.temporary_ += ".tmp";
  t.output_ = {.to = rt::report::Destination::Pdf, .file = t.temporary_};
  return t;
}

DocumentOutcome DocumentTarget::finish(rt::report::PrintJob& job, std::string_view title) const {
  const rt::report::Outcome printed = job.finish();
  std::error_code ec;
  if (printed != rt::report::Outcome::Printed) {
    if (!temporary_.empty()) std::filesystem::remove(temporary_, ec);
    return printed == rt::report::Outcome::Cancelled ? DocumentOutcome::Cancelled : DocumentOutcome::Failed;
  }
  // Only a paper target has no final name, so a printed job is done here.
  if (file_.empty()) return DocumentOutcome::Printed;
  std::filesystem::rename(temporary_, file_, ec);
  if (ec) {
    // This call overwrites ec, so the rename's result has to be tested before it.
    std::filesystem::remove(temporary_, ec);
    document_tell(title, "Het PDF-bestand " + file_.string() + " kan niet worden geschreven.");
    return DocumentOutcome::Failed;
  }
  return DocumentOutcome::Saved;
}

void DocumentTarget::abandon(rt::report::PrintJob& job) const {
  job.finish();
  std::error_code ec;
  if (!temporary_.empty()) std::filesystem::remove(temporary_, ec);
}

void document_tell(std::string_view title, const std::string& text) {
  rt::message_service()->show({.title = std::string(title), .text = text, .icon = rt::MessageIcon::Exclamation});
}

}  // namespace ovprint
