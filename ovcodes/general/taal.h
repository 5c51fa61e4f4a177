#pragma once
// The languages (TAAL) and their fixed texts (TAALTEKST): the list, which is also the language
// lookup of the other libraries, the language form with its texts on a second tab, the text
// form, the print options window and the report. Each takes its request from GLOBALREQUEST and
// answers in GLOBALRESPONSE (see ovlogic/windows.h).

#include <string_view>

namespace rt::ui {
enum class Request : int;
struct FormDecl;
struct ListDecl;
struct PrintOptionsDecl;
}  // namespace rt::ui

namespace ovlogic {
struct TableReport;
}

namespace ovcodes {

// The declarations of the windows and the report, on the calling thread's buffers and managers.
rt::ui::ListDecl taal_browse(std::string_view argument = {});
// The language form for `request`: a view shows the texts without changing them; a change of a
// stored language first gives it every fixed text. Without a request: as for a change.
rt::ui::FormDecl taal_form();
rt::ui::FormDecl taal_form(rt::ui::Request request);
rt::ui::FormDecl taaltekst_form();
rt::ui::PrintOptionsDecl taal_preset();
ovlogic::TableReport taal_report();

}  // namespace ovcodes

// The list: maintenance from the menu (0), lookup (4), view only (6).
void BrowseTaal();
// The form: insert (1), change (2), delete (3), view (6). A stored language opened for a
// change has every fixed text, which its tab "Teksten" lists and changes in place.
void UpdateTaal();
// The form of one fixed text: change (2) and view (6) only; an insert or a delete is refused.
void UpdateTaalTekst();
// The print options window of the languages.
void PresetTaal();
// The report of all languages: "E" into a spreadsheet, anything else printed.
void ReportTaal(std::string_view output);
