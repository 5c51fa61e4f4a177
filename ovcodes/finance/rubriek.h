#pragma once
// The ledger headings (RUBRIEK): their list, which is also the heading lookup of the account
// form, their form with its links window of the heading's accounts and balances, their print
// options window and their report. Each takes its request from GLOBALREQUEST and answers in
// GLOBALRESPONSE (see ovlogic/windows.h).

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "runtime/core/decimal.h"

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
rt::ui::ListDecl rubriek_browse(std::string_view argument = {});
rt::ui::FormDecl rubriek_form();
rt::ui::PrintOptionsDecl rubriek_preset();
ovlogic::TableReport rubriek_report();

// An account's balance over periods 0 to 12 of a fiscal year; nullopt when the ledger could
// not be read.
using AccountBalance = std::function<std::optional<rt::Decimal>(std::int16_t year, std::int32_t account)>;
// The ledger's balances (ovlogic::ledger_balance).
AccountBalance ledger_balances();

// The balance of an account and what the annual accounts' sheet takes of it: profit accounts
// ("W") with the sign reversed.
struct HeadingLine {
  rt::Decimal balance;
  rt::Decimal export_value;
};
HeadingLine heading_line(std::string_view kind, const rt::Decimal& balance);

// The totals of the accounts of `heading` (with the expired ones where asked), in one pass over
// the accounts; nullopt when the accounts or a balance could not be read.
struct HeadingTotals {
  rt::Decimal balance;
  rt::Decimal export_value;
};
std::optional<HeadingTotals> heading_totals(std::int16_t heading, bool with_expired, std::int16_t year,
                                            const AccountBalance& balance_of);

// The links window of the heading whose number `heading` holds as text ("25"), as callers that
// pass text call it.
void browse_heading_links(std::string_view heading);

// The links window over the balances `balance_of` gives (the ledger's in the program).
void run_heading_links(std::int16_t heading, const AccountBalance& balance_of);

}  // namespace ovcodes

// The list: maintenance from the menu (0), lookup (4), view only (6).
void BrowseRubriek();
// The form: insert (1), change (2), delete (3), view (6).
void UpdateRubriek();
// The print options window of the headings.
void PresetRubriek();
// The report of all headings: "E" into a spreadsheet, anything else printed.
void ReportRubriek(std::string_view output);
// The accounts of a heading with their balances and the totals; shows the heading in the
// RUBRIEK buffer and changes nothing.
void BrowseRubriekSchema(std::int16_t heading);
