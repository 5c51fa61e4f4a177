#pragma once
// Where one run of a letter or an order document goes: on paper (the preview, or straight to the
// printer), or into a PDF that is written beside its final name and renamed over it only once it
// is whole, so that a failed or cancelled run leaves no half file and keeps an earlier one.

#include <filesystem>
#include <string>
#include <string_view>

#include "ovprint/document_outcome.h"
#include "runtime/report/print_job.h"

namespace ovprint {

class DocumentTarget {
 public:
  static DocumentTarget paper(bool skip_preview);
  static DocumentTarget pdf(std::filesystem::path file);

  bool to_pdf() const { return !file_.empty(); }
  const std::filesystem::path& file() const { return file_; }
  const rt::report::Output& output() const { return output_; }

  // Ends the job: Printed on paper, Saved with the PDF in its place, Cancelled, or Failed (a
  // PDF that cannot take its name is told in Dutch under `title`). Nothing of the temporary
  // file is left.
  DocumentOutcome finish(rt::report::PrintJob& job, std::string_view title) const;
  // Ends a job whose document came out incomplete: nothing of it is kept, and an earlier file of
  // the name stays as it was.
  void abandon(rt::report::PrintJob& job) const;

 private:
  std::filesystem::path file_, temporary_;
  rt::report::Output output_;
};

// Tells the user `text` under `title` with the exclamation icon.
void document_tell(std::string_view title, const std::string& text);

}  // namespace ovprint
