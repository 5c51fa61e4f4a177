#pragma once
// The currencies (VALUTA): their list, which is also the currency lookup of the other
// libraries, their form, print options window and report. Each takes its request from
// GLOBALREQUEST and answers in GLOBALRESPONSE (see ovlogic/windows.h).

#include <cstdint>
#include <string>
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

rt::ui::ListDecl valuta_browse(std::string_view argument = {});
rt::ui::FormDecl valuta_form();
rt::ui::PrintOptionsDecl valuta_preset();
ovlogic::TableReport valuta_report();

// The line under the rate of a foreign currency: "1 EUR = 0,925926 USD".
std::string inverse_rate_line(std::string_view base, std::string_view code, const rt::Decimal& rate);

// The settings key of the rate that applied before the last change in `year`: "LaatsteKoers2024USD".
std::string last_rate_key(int year, std::string_view code);

// What a rate change of a currency that ledger accounts use records: the rate before the
// change under the booking year's key, and under the year before's while that one is still
// empty and the administration has that year.
void record_last_rate(std::string_view code, const rt::Decimal& before);

}  // namespace ovcodes

// The list: maintenance from the menu (0), lookup (4), view only (6).
void BrowseValuta();
// The form: insert (1), change (2), delete (3), view (6).
void UpdateValuta();
// The print options window of the currencies.
void PresetValuta();
// The report of all currencies: "E" into a spreadsheet, anything else printed.
void ReportValuta(std::string_view output);
