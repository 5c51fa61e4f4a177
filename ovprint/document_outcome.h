#pragma once
// What became of one business document run, as the document answers its caller. A bulk run
// keeps it per invoice so that none posted goes unaccounted for: what was printed, saved as a
// file, mailed or sent electronically, what the user cancelled, and what failed (the failure
// itself is told to the user in Dutch by the document).

#include <cstdint>
#include <string_view>

namespace ovprint {

// The BYTE a document's exported procedure answers. 0 is a failure, so that a caller reading
// the answer of a procedure that was not there never takes it for success.
enum class DocumentOutcome : std::uint8_t {
  Failed = 0,
  Printed = 1,    // on paper (or the preview printed it)
  Saved = 2,      // a PDF in the relation's document folder, nothing mailed
  Mailed = 3,     // handed to the mail (the PDF, and the UBL file where the customer takes it)
  Sent = 4,       // the electronic message ("I") was written
  Cancelled = 5,  // the user closed the preview or the progress window without printing
};

// The outcome of an answer; an unknown number is a failure.
constexpr DocumentOutcome document_outcome(std::uint8_t answer) {
  return answer <= static_cast<std::uint8_t>(DocumentOutcome::Cancelled) ? static_cast<DocumentOutcome>(answer)
                                                                          : DocumentOutcome::Failed;
}

// Went out in some form (printed, saved, mailed or sent).
constexpr bool went_out(DocumentOutcome o) { return o != DocumentOutcome::Failed && o != DocumentOutcome::Cancelled; }

// The Dutch word a list of unsent documents shows: "afgedrukt", "opgeslagen", "gemaild",
// "verzonden", "geannuleerd", "mislukt".
constexpr std::string_view outcome_text(DocumentOutcome o) {
  switch (o) {
    case DocumentOutcome::Printed: return "afgedrukt";
    case DocumentOutcome::Saved: return "opgeslagen";
    case DocumentOutcome::Mailed: return "gemaild";
    case DocumentOutcome::Sent: return "verzonden";
    case DocumentOutcome::Cancelled: return "geannuleerd";
    case DocumentOutcome::Failed: break;
  }
  return "mislukt";
}

}  // namespace ovprint
