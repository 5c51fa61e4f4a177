#pragma once
// The countries (LAND): their list, which is also the country lookup of the other libraries,
// their form, their print options window and their report. Each takes its request from
// GLOBALREQUEST and answers in GLOBALRESPONSE (see ovlogic/windows.h).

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
rt::ui::ListDecl land_browse();
rt::ui::FormDecl land_form();
rt::ui::PrintOptionsDecl land_preset();
ovlogic::TableReport land_report();
}  // namespace ovcodes

// The list: maintenance from the menu (0), lookup (4), view only (6).
void BrowseLand();
// The form: insert (1), change (2), delete (3), view (6).
void UpdateLand();
// The print options window of the countries.
void PresetLand();
// The report of all countries: "E" into a spreadsheet, anything else printed.
void ReportLand(std::string_view output);
