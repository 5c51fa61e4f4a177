/*
 * Runs a report from its rows to its output. open() makes the sink and puts a Renderer before it;
 * the row and band calls go through open(), so the first of them opens the job if need be. A
 * preview's pages go into the page store and, where there is one, the PDF written ahead, and
 * finish() then shows the window; for a printer or a PDF file finish() ends the sink. The job's
 * flags make opening and ending happen once.
 */
#include "runtime/report/print_job.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/report/preview.h"

namespace rt::report {

namespace {
thread_local std::string this_threads_printer;

// The preview's pages into its store and into the PDF file written ahead: one page, shared.
class PreviewPages final : public PageSink {
public:
  PreviewPages(PageStore& store, PdfAhead* ahead) : store_(store), ahead_(ahead) {}
  void add(Page page) override { add(std::make_shared<const Page>(std::move(page))); }
  void add(const std::shared_ptr<const Page>& page) override {
    // May wait when the PDF writer is behind, which holds up the report instead of letting pages
    // pile up.
    if (ahead_) ahead_->add(page);
    store_.add(page);
  }

private:
  PageStore& store_;
  PdfAhead* ahead_;
};

// The file a job on a PDF file printer writes: the one chosen, else the first free one beside
// it ("factuur-1.pdf").
std::filesystem::path free_pdf_file(const std::filesystem::path& chosen) {
  std::error_code ec;
  std::filesystem::path file = chosen;
  // Names are built from `chosen` each time, so with factuur.pdf and factuur-1.pdf present the
  // result is factuur-2.pdf. An error from exists() counts as free and ends the loop.
  for (int n = 1; std::filesystem::exists(file, ec); ++n)
    file = chosen.parent_path() / (chosen.stem().string() + "-" + std::to_string(n) + chosen.extension().string());
  return file;
}

}  // namespace

std::optional<std::filesystem::path> pdf_file_printer(std::string_view printer) {
  const std::filesystem::path file{std::string(printer)};
  // The extension is compared in lower case, so .PDF counts too; a bare lijst.pdf without its full
  // path is taken for a printer's name.
  if (!file.is_absolute() || rt::lower(file.extension().string()) != ".pdf" || !file.has_stem()) return std::nullopt;
  return file;
}

const std::string& current_printer() { return this_threads_printer; }

// Spans nest: each puts back the name it replaced, so they must end in reverse order and on the
// thread that began them.
CurrentPrinter::CurrentPrinter(std::string printer) : before_(std::exchange(this_threads_printer, std::move(printer))) {}

CurrentPrinter::~CurrentPrinter() { this_threads_printer = std::move(before_); }

void tell_output_failed(const std::string& why) {
  message_service()->show(Message{.title = "Afdrukken",
                                  .text = why.empty() ? std::string("Het afdrukken is mislukt.") : why,
                                  .icon = MessageIcon::Exclamation});
}

PrintJob::PrintJob(Report& report, Output output)
    : report_(report), output_(std::move(output)), devices_(devices()) {}

PrintJob::~PrintJob() {
  if (sink_ && !done_) sink_->abort();
}

bool PrintJob::open() {
  if (opened_) return !failed_;
  // Set before anything can fail, so that a cancelled dialog is not shown again by the next row.
  opened_ = true;
  std::string why;
  switch (output_.to) {
    case Destination::Preview:
      store_ = std::make_shared<PageStore>(output_.in_memory, output_.temp_folder);
      ahead_ = PdfAhead::start(*devices_, report_.info, output_.temp_folder);
      preview_sink_ = std::make_unique<PreviewPages>(*store_, ahead_.get());
      break;
    case Destination::Pdf: {
      std::filesystem::path file = output_.file;
      if (file.empty()) {
        const std::string title = report_.info.title.empty() ? std::string("Rapport") : report_.info.title;
        file = devices_->choose_pdf_file(title + ".pdf");
        if (file.empty()) {
          failed_ = true;
          outcome_ = Outcome::Cancelled;
          return false;
        }
        output_.file = file;
      }
      sink_ = devices_->pdf(file, report_.info, why);
      break;
    }
    case Destination::Printer: {
      PrinterRequest request{.info = report_.info, .ask = output_.ask,
                             .printer = output_.printer.empty() ? current_printer() : output_.printer,
                             .job_name = output_.job_name, .label = output_.label};
      // The dialog's printing into a file: the pages are that file's, whatever printers the
      // workstation has (none, often, where it is the choice made).
      if (const std::optional<std::filesystem::path> file = pdf_file_printer(request.printer); file && !request.ask) {
        sink_ = devices_->pdf(free_pdf_file(*file), report_.info, why);
        break;
      }
      sink_ = devices_->printer(request, why);
      break;
    }
  }
  // A missing sink with an empty `why` is the user's cancel; with a text it is a failure, told
  // here once.
  if (output_.to != Destination::Preview && !sink_) {
    failed_ = true;
    outcome_ = why.empty() ? Outcome::Cancelled : Outcome::Failed;
    if (!why.empty()) tell_output_failed(why);
    return false;
  }
  PageSink& sink = store_ ? *preview_sink_ : *sink_;
  metrics_ = devices_->metrics();
  // Holds references to the sink and the metrics, so renderer_ is declared after both and
  // destroyed before them.
  renderer_ = std::make_unique<Renderer>(report_, sink, *metrics_);
  return true;
}

bool PrintJob::is_open() const { return opened_ && !failed_; }

void PrintJob::next_row() {
  if (open() && !cancelled_) renderer_->next_row();
}

void PrintJob::row() {
  if (open() && !cancelled_) renderer_->row();
}

bool PrintJob::print(Band& band) {
  return open() && !cancelled_ && renderer_->print(band);
}

bool PrintJob::print(std::string_view band_name) {
  return open() && !cancelled_ && renderer_->print(band_name);
}

void PrintJob::end_groups() {
  if (open() && !cancelled_) renderer_->end_groups();
}

Outcome PrintJob::finish() {
  if (done_) return outcome_;
  // A job fed no rows opens its output here and still gets one page from the renderer.
  if (!open() || cancelled_) {
    done_ = true;
    return outcome_;
  }
  // Sends the last page, so it must come before ahead_->end(): PdfAhead drops pages added after
  // that.
  renderer_->finish();
  done_ = true;
  if (store_) {
    if (ahead_) ahead_->end();
    PreviewOptions options{.settings = output_.settings, .procedure = output_.procedure, .pdf_ahead = ahead_};
    outcome_ = show_preview(store_, report_.info, options) ? Outcome::Printed : Outcome::Cancelled;
    return outcome_;
  }
  if (!sink_->finish()) {
    outcome_ = Outcome::Failed;
    tell_output_failed(sink_->error());
    return outcome_;
  }
  outcome_ = Outcome::Printed;
  return outcome_;
}

void PrintJob::cancel() {
  if (done_ || cancelled_) return;
  cancelled_ = true;
  outcome_ = Outcome::Cancelled;
  if (sink_) sink_->abort();
  // Keeps the destructor from aborting the sink a second time.
  done_ = true;
}

int PrintJob::page_number() const { return renderer_ ? renderer_->page_number() : 0; }

}  // namespace rt::report
