#pragma once
// The stable-animal kinds (STALDIER) of the mineral accounting: their list, which is also the
// lookup of the invoice lines, their form, their print options window and their report. Each
// takes its request from GLOBALREQUEST and answers in GLOBALRESPONSE (see ovlogic/windows.h).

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

rt::ui::ListDecl staldier_browse(std::string_view argument = {});
rt::ui::FormDecl staldier_form();
rt::ui::PrintOptionsDecl staldier_preset();
ovlogic::TableReport staldier_report();
}  // namespace ovcodes

// The list: maintenance from the menu (0), lookup (4), view only (6).
void BrowseStaldier();
// The form: insert (1), change (2), delete (3), view (6).
void UpdateStaldier();
// The print options window of the animal kinds.
void PresetStaldier();
// The report of all animal kinds: "E" into a spreadsheet, anything else printed.
void ReportStaldier(std::string_view output);
