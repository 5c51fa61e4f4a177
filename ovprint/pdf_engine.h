#pragma once
// The PDF hand-over. Documents write their PDF themselves, straight to BST:EXPORT, so a PDF
// printer is never chosen: CHECKPDFENGINE answers 0 and leaves the printer alone. REPLACEPDF
// keeps its contract for any caller that had a file written into GLO:PDFMAP under a job name:
// it moves "<GLO:PDFMAP>/<name>.pdf" to BST:EXPORT, replacing a file there, and while the file
// is not there yet it waits in a window that keeps answering, trying every two seconds; after
// five tries it asks whether to wait on.

#include <chrono>
#include <cstdint>
#include <string_view>

// 1: the PDF printer is the printer of the next report; 0: the document writes its own PDF.
std::uint8_t CHECKPDFENGINE();

// 0: the PDF is at BST:EXPORT; 1: it is not (the user stopped waiting, or the name or the
// target cannot be used, told in Dutch).
std::uint8_t REPLACEPDF(std::string_view document_name);

namespace ovprint {

// The time between two tries of REPLACEPDF (two seconds unless a test shortens it); gives the
// one it replaced.
std::chrono::milliseconds set_pdf_retry_interval(std::chrono::milliseconds interval);

}  // namespace ovprint
