#pragma once
// The payment conditions (BETALINGSCONDITIE): their list, which is also the condition lookup of
// the other libraries and narrows itself to purchase or sales conditions on the caller's word,
// their form, their print options window and their report. Each takes its request from
// GLOBALREQUEST and answers in GLOBALRESPONSE (see ovlogic/windows.h).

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

// The list for `kind`: "I" or "C" purchase conditions, "V" or "D" sales conditions (without
// regard to case, trailing blanks ignored), anything else all.
rt::ui::ListDecl betalingsconditie_browse(std::string_view kind = {});
rt::ui::FormDecl betalingsconditie_form(rt::ui::Request request = rt::ui::Request::Insert);
rt::ui::PrintOptionsDecl betalingsconditie_preset();
ovlogic::TableReport betalingsconditie_report();

// The discount text a condition with a discount starts with.
extern const std::string_view default_discount_text;

// The rules between the method, the term and the discount on the buffer: cash keeps no term; no
// discount keeps no discount term and no text; a discount without a text gets the default one.
void betalingsconditie_rules();

}  // namespace ovcodes

// The list: maintenance from the menu (0), lookup (4), view only (6).
void BrowseBetalingsconditie(std::string_view kind);
// The form: insert (1), change (2), delete (3), view (6).
void UpdateBetalingsConditie();
void PresetBetalingsconditie();
// The report of all conditions: "E" into a spreadsheet, anything else printed.
void ReportBetalingsconditie(std::string_view output);
