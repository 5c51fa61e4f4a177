#pragma once
// The dangerous-goods codes (ADRCODE): their list, which is also the lookup of the article
// form, their form, their print options window and their report. Each takes its request from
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

// The choices of the form's drop lists, as the table stores them.
inline constexpr std::string_view adr_categories = "0|#0|1|#1|2|#2|3|#3|4|#4|Uitzondering|#255";
inline constexpr std::string_view adr_maxima =
    "Geen vrijstelling|#-1|20|#20|50|#50|333|#333|1000|#1000|Vrijstelling|#0";

rt::ui::ListDecl adrcode_browse(std::string_view argument = {});
rt::ui::FormDecl adrcode_form();
rt::ui::PrintOptionsDecl adrcode_preset();
ovlogic::TableReport adrcode_report();
}  // namespace ovcodes

// The list: maintenance from the menu (0), lookup (4), view only (6).
void BrowseAdrCode();
// The form: insert (1), change (2), delete (3), view (6).
void UpdateAdrCode();
// The print options window of the codes.
void PresetAdrCode();
// The report of all codes: "E" into a spreadsheet, anything else printed.
void ReportAdrCode(std::string_view output);
