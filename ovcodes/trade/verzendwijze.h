#pragma once
// The shipping methods (VERZENDWIJZE): their list, which is also the shipping-method lookup of
// the other libraries (narrowed to the methods with a parcel carrier when asked), their form
// with its three cost modes, their print options window and their report. Each takes its
// request from GLOBALREQUEST and answers in GLOBALRESPONSE (see ovlogic/windows.h).

#include <cstdint>
#include <string>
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
// The list's argument is the carriers-only flag as text ("1"; "" or "0": every method).
rt::ui::ListDecl verzendwijze_browse(std::string_view carriers_only = {});
rt::ui::FormDecl verzendwijze_form();
rt::ui::PrintOptionsDecl verzendwijze_preset();
ovlogic::TableReport verzendwijze_report();

// The cost mode the stored values and the form's automatic check box make: "N" none, "M"
// typed per order, "A" automatic.
std::string cost_mode(std::uint8_t manual, bool automatic);

// Whether an open document still uses the method in the buffer: tells the user which one and
// answers false; true when none does.
bool verzendwijze_deletable();
}  // namespace ovcodes

// The list: maintenance from the menu (0), lookup (4), view only (6). A nonzero argument
// shows only the methods with a parcel carrier.
void BrowseVerzendwijze(std::uint8_t carriers_only = 0);
namespace ovcodes {
// The same with its argument as the menus and the export table pass it, as text.
void browse_verzendwijze_with(std::string_view carriers_only);
}
// The form: insert (1), change (2), delete (3), view (6).
void UpdateVerzendwijze();
// The print options window of the shipping methods.
void PresetVerzendwijze();
// The report of all shipping methods: "E" into a spreadsheet, anything else printed.
void ReportVerzendwijze(std::string_view output);
