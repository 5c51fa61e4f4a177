#pragma once
// The four small code tables of the contact work: the functions of contact persons (FUNCTIE),
// the kinds of activities (ACTIVITEITSOORT), the sectors of relations (BRANCHE) and the
// interests of persons (INTERESSE). Each is a number and a description with the four windows
// of every code table; what sets them apart is data (contact.cpp), not code. Each procedure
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

enum class Contact { Functie, Activiteitsoort, Branche, Interesse };

// The declarations of the windows and the report, on the calling thread's buffers and managers.
rt::ui::ListDecl contact_browse(Contact table);
rt::ui::FormDecl contact_form(Contact table);
rt::ui::PrintOptionsDecl contact_preset(Contact table);
ovlogic::TableReport contact_report(Contact table);

// The same, one function per table, as the registry of declared windows takes them (made for
// each table in contact.cpp).
template <Contact table>
rt::ui::ListDecl contact_browse_of(std::string_view argument);
template <Contact table>
rt::ui::FormDecl contact_form_of();
template <Contact table>
rt::ui::PrintOptionsDecl contact_preset_of();

}  // namespace ovcodes

// The lists: maintenance from the menu (0), lookup (4), view only (6).
void BrowseFunctie();
void BrowseActiviteitsoort();
void BrowseBranche();
void BrowseInteresse();
// The forms: insert (1), change (2), delete (3), view (6).
void UpdateFunctie();
void UpdateActiviteitsoort();
void UpdateBranche();
void UpdateInteresse();
// The print options windows.
void PresetFunctie();
void PresetActiviteitsoort();
void PresetBranche();
void PresetInteresse();
// The reports of all rows: "E" into a spreadsheet, anything else printed.
void ReportFunctie(std::string_view output);
void ReportActiviteitsoort(std::string_view output);
void ReportBranche(std::string_view output);
void ReportInteresse(std::string_view output);
