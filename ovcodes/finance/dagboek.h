#pragma once
// The journals (DAGBOEK): their list, which is also the journal lookup of the other
// libraries, their form, print options window and report. Each takes its request from GLOBALREQUEST and answers in
// GLOBALRESPONSE (see ovlogic/windows.h).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt::ui {
struct ControlState;
struct FormDecl;
struct ListDecl;
struct PrintOptionsDecl;
}  // namespace rt::ui

namespace ovlogic {
struct TableReport;
}

namespace ovcodes {

// The declarations of the windows and the report, on the calling thread's buffer and managers.
rt::ui::ListDecl dagboek_browse(std::string_view argument = {});
rt::ui::FormDecl dagboek_form();
rt::ui::PrintOptionsDecl dagboek_preset();
ovlogic::TableReport dagboek_report();

// The kind of a journal as the form, the report and the sheet name it ("Kas" for "K"); empty
// for a letter that is no kind.
std::string dagboek_kind_text(std::string_view kind);

// What the kind in the buffer makes of the form's controls: the contra account for cash, bank
// and telebanking journals, the bank account and IBAN for bank and telebanking journals.
std::vector<std::pair<std::string, rt::ui::ControlState>> dagboek_states();
// The values that follow a kind the user chose: no contra account for the kinds without one,
// no bank account number for a cash journal. The IBAN is never cleared.
void dagboek_kind_chosen();

}  // namespace ovcodes

// The list: maintenance from the menu (0), lookup (4), view only (6).
void BrowseDagboek();
// The form: insert (1), change (2), delete (3), view (6).
void UpdateDagboek();
// The print options window of the journals.
void PresetDagboek();
// The report of the journals in use: "E" into a spreadsheet, anything else printed.
void ReportDagboek(std::string_view output);
