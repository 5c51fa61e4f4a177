#pragma once
// The sales regions (RAYON), a region standing as well for the salesman who works it: their
// list, which is also the region lookup of the other libraries, their form with the region's
// sales targets per fiscal year, their print options window and their report. Each takes its
// request from GLOBALREQUEST and answers in GLOBALRESPONSE (see ovlogic/windows.h).

#include <cstdint>
#include <string_view>

#include "runtime/ui/kit/call.h"

namespace rt::ui {
struct FormDecl;
struct ListDecl;
struct PrintOptionsDecl;
}  // namespace rt::ui

namespace ovlogic {
struct TableReport;
}

namespace ovcodes {

rt::ui::ListDecl rayon_browse(std::string_view argument = {});
// The form in `request`: a view hides the commission and changes no target.
rt::ui::FormDecl rayon_form(rt::ui::Request request = rt::ui::Request::Insert);
rt::ui::PrintOptionsDecl rayon_preset();
ovlogic::TableReport rayon_report();

// The highest fiscal year the target list of the region form on this thread has shown since
// the form opened (0: none); a target deleted from the list does not lower it.
std::int16_t rayon_highest_target_year();

}  // namespace ovcodes

// The list: maintenance from the menu (0), lookup (4), view only (6).
void BrowseRayon();
// The form: insert (1), change (2), delete (3), view (6).
void UpdateRayon();
void PresetRayon();
// The report of the regions still active: "E" into a spreadsheet, anything else printed.
void ReportRayon(std::string_view output);
// The target form as the region form's target list calls it: the region's dimension and the
// highest year the list has shown.
void UpdateVerkoopDoelRayon();
