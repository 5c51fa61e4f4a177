#pragma once
// The relation form's buttons that act on the relation: the letter from a template, the side
// windows of other subsystems, memo, label, calendar, bank checks, the VAT-number check, the
// documents tab, the prospect's conversion.
//
// The windows of libraries Ovmaster does not link (the ledger card, open items, invoices,
// orders, the price agreements' forms) are found by name in the program's table of procedures:
// `ovbase::find_procedure(name)` (ovbase/procedures.h) gives the procedure or nothing, and a
// button whose procedure is not there is disabled.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ovbase/procedures.h"
#include "runtime/core/date.h"

namespace rt::ui {
struct FormDecl;
}

namespace ovmaster {

// Adds the buttons and their hooks to the form of `kind` ('D', 'C', 'P') as relatie_form made it.
void add_relatie_acties(rt::ui::FormDecl& form, char kind);

// What the VAT-number service is asked for a stored VAT number: a number that starts with two
// digits is the relation's own country's; else its first two characters are the country and
// the rest, without the blanks before it, the number.
struct ViesSubject {
  std::string country;
  std::string number;
  friend bool operator==(const ViesSubject&, const ViesSubject&) = default;
};
ViesSubject vies_subject(std::string_view vat_number, std::string_view country);

// One file of a relation's document folder as the "Bestanden" tab lists it.
struct DocumentEntry {
  std::string name;
  rt::DateNum date = 0;  // last written, local time
  int seconds = 0;       // since midnight
  std::uintmax_t size = 0;
};

// Whether a file name passes the tab's filter: 'P' PDF files, 'W' Word documents (".doc" and
// one more character), 'X' Excel sheets (".xls" likewise), anything else every file. The
// suffixes are matched in any case.
bool passes_document_filter(std::string_view name, char filter);
// The files (no folders) of `folder` that pass the filter, in the order the folder lists them;
// none when it cannot be read.
std::vector<DocumentEntry> list_documents(const std::filesystem::path& folder, char filter);
// Sorts by the sort column: 1 by name, then newest first; 3 or 4 newest first; any other leaves
// the order as it is.
void sort_documents(std::vector<DocumentEntry>& entries, int column);

}  // namespace ovmaster
