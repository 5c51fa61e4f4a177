#pragma once
// The print preview: a window of the model whose content is a report's kept pages. The report
// procedure's thread runs it (so the rest of the program stays responsive); it pages through,
// zooms, prints and saves the pages as a PDF file. The front end shows the page that the
// model's page control names at the model's zoom, reading the pages through preview_pages().
//
// Controls (by name):
//   ?Eerste ?Vorige ?Volgende ?Laatste   buttons: the first, previous, next and last page
//   ?Pagina   entry: the page shown, from 1; typing a number goes there
//   ?Aantal   "van 12"
//   ?Zoom     drop list: "W" the page's width fills the window (the start), "P" the whole
//             page, or a percentage of the real size ("50" ... "200")
//   ?Afdrukken  the print dialog, then the printer; the preview closes after printing
//   ?Pdf      asks for a file and saves the pages there as PDF
//   ?Sluiten  closes the preview
//   ?Paginas  an empty group where the front end shows the page
// PageUp and PageDown page too, Ctrl+Home and Ctrl+End go to the first and last page.

#include <memory>
#include <string>

#include "runtime/report/pages.h"
#include "runtime/report/pdf_ahead.h"
#include "runtime/report/report.h"
#include "runtime/ui/desktop.h"

namespace rt {
class SettingsStore;
}

namespace rt::report {

struct PreviewOptions {
  // The window opens maximised; its place and size when not maximised are kept here under
  // `procedure`. Null keeps none.
  SettingsStore* settings = nullptr;
  std::string procedure = "Afdrukvoorbeeld";
  // The pages written into a PDF file while they came: "Opslaan als PDF" copies that file.
  std::shared_ptr<PdfAhead> pdf_ahead;
};

// Shows the pages until the user closes the preview. True when the user printed them or saved
// them as PDF.
bool show_preview(std::shared_ptr<const PageStore> pages, const DocumentInfo& info,
                  const PreviewOptions& options);

// For front ends: the pages the preview window shows; null for a window that is no preview.
std::shared_ptr<const PageStore> preview_pages(ui::WindowId window);

}  // namespace rt::report
