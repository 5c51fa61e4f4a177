#pragma once
// The VAT codes (BTWCODE): their list, which is also the VAT-code lookup of the other
// libraries (by kind: "I", "C", "K", "B" purchase, "V", "D" sales; empty: every code), their form,
// print options window and report. Each takes its request from GLOBALREQUEST and answers in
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
rt::ui::ListDecl btw_browse(std::string_view kind = {});
rt::ui::FormDecl btw_form();
rt::ui::PrintOptionsDecl btw_preset();
ovlogic::TableReport btw_report();

// The kind of VAT code a lookup of `kind` offers: "I" (purchase) for "I", "C", "K" and "B",
// "V" (sales) for "V" and "D", empty (every code) for anything else.
std::string btw_kind_offered(std::string_view kind);

// The invoice text a reverse-charge code starts with.
inline constexpr std::string_view btw_reverse_charge_text =
    "Wij verzoeken u [G-bedrag] over te maken op onze G-Rekening 12.34.56.789 en [bedrag] op onze rekening "
    "12.34.56.789.";

// The rules of the VAT code in the buffer, under the setting "FictieveBTW" (`vat_amount`: "B",
// fictitious VAT on the VAT amount; otherwise on the base amount). btw_rule_values changes the
// values that follow what the user chose; btw_rule_states says what the form's controls are
// for the values as they stand.
void btw_rule_values(bool vat_amount);
std::vector<std::pair<std::string, rt::ui::ControlState>> btw_rule_states(bool vat_amount);

}  // namespace ovcodes

// The list: maintenance from the menu (0), lookup (4), view only (6).
void BrowseBtw(std::string_view kind);
// The form: insert (1), change (2), delete (3), view (6).
void UpdateBtw();
// The print options window of the VAT codes.
void PresetBtw();
// The report of all VAT codes: "E" into a spreadsheet, anything else printed.
void ReportBtw(std::string_view output);
