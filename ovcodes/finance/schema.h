#pragma once
// The chart of accounts (SCHEMA): its list, which is also the account lookup of the other
// libraries (by kind: "B" balance, "V" loss, "W" profit; empty: every kind), its form, print
// options window and report. Each takes its request from GLOBALREQUEST and answers in
// GLOBALRESPONSE (see ovlogic/windows.h).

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
// The list's argument is the kind of account it lists (empty: every kind).
rt::ui::ListDecl schema_browse(std::string_view kind = {});
rt::ui::FormDecl schema_form();
rt::ui::PrintOptionsDecl schema_preset();
ovlogic::TableReport schema_report();

// The kind an account number makes, read from the number as the account picture shows it
// ("0999" for 999 in four digits): "V" for a first character 4, 5, 7 or 9, "W" for 6 or 8,
// else "B".
std::string account_kind_of(std::string_view shown_number);

// "Balans", "Verlies", "Winst" for "B", "V", "W"; any other kind as it stands.
std::string account_kind_text(std::string_view kind);

}  // namespace ovcodes

// The list: maintenance from the menu (0), lookup (4), view only (6).
void BrowseSchema(std::string_view kind = {});
// The form: insert (1), change (2), delete (3), view (6).
void UpdateSchema();
// The print options window of the chart of accounts.
void PresetSchema();
// The report of the accounts in use: "E" into a spreadsheet, anything else printed.
void ReportSchema(std::string_view output);
