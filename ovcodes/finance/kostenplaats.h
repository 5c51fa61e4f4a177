#pragma once
// The cost centres (KOSTENPLAATS): their list, which is also the cost-centre lookup of the
// ledger, their form, print options window and report. Each takes its request from
// GLOBALREQUEST and answers in GLOBALRESPONSE (see ovlogic/windows.h). The budget is neither
// shown nor changed here.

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
rt::ui::ListDecl kostenplaats_browse(std::string_view argument = {});
rt::ui::FormDecl kostenplaats_form();
rt::ui::PrintOptionsDecl kostenplaats_preset();
ovlogic::TableReport kostenplaats_report();

}  // namespace ovcodes

// The list: maintenance from the menu (0), lookup (4), view only (6).
void BrowseKostenplaats();
// The form: insert (1), change (2), delete (3), view (6).
void UpdateKostenplaats();
// The print options window of the cost centres.
void PresetKostenplaats();
// The report of the cost centres in use: "E" into a spreadsheet, anything else printed.
void ReportKostenplaats(std::string_view output);
