#pragma once
// The statuses of repair orders (REPARATIESTATUS): their list, which is also the status lookup
// of the repair order form, their form, their print options window and their report. Each takes
// its request from GLOBALREQUEST and answers in GLOBALRESPONSE (see ovlogic/windows.h).

#include <string_view>

namespace rt::ui {
struct FormDecl;
struct ListDecl;
struct PrintOptionsDecl;
}  // namespace rt::ui

namespace ovlogic {
struct TableReport;
}

namespace ovcodes {

// The declarations of the windows and the report, on the calling thread's buffer and managers.
rt::ui::ListDecl reparatiestatus_browse(std::string_view argument = {});
rt::ui::FormDecl reparatiestatus_form();
rt::ui::PrintOptionsDecl reparatiestatus_preset();
ovlogic::TableReport reparatiestatus_report();

}  // namespace ovcodes

// The list: maintenance from the menu (0), lookup (4), view only (6).
void BrowseReparatieStatus();
// The form: insert (1), change (2), delete (3), view (6). A status that repair orders carry
// cannot be deleted.
void UpdateRepartieStatus();
// The print options window of the statuses.
void PresetReparatieStatus();
// The report of all statuses: "E" into a spreadsheet, anything else printed.
void ReportReparatieStatus(std::string_view output);
