#pragma once
// What a debtor owes and how debtors and creditors pay: the account statement of one debtor
// (printed, mailed as PDF, or as a sheet), the ageing of the open items of all debtors or all
// creditors in four columns of age, and the days between each invoice and its payment.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/date.h"

namespace rt::ui {
struct PrintOptionsDecl;
}

namespace ovledger::receivables {

// The statement window's values, which outlive the window for the tests to read.
struct StatementChoice {
  rt::DateNum date = 0;
  std::uint8_t disputed = 0, overdue_only = 0, copy = 0, preview = 1;
  std::int32_t relation = 0;
  std::string relation_name;
  std::string printer;
  std::uint8_t layout = 0, mail_layout = 0;
  std::string email;
  std::vector<std::string> addresses;
  std::uint8_t payment_request = 0;
  std::uint8_t by_mail_client = 0;  // GLO:SENDBYOUTLOOK while the window is open
  std::int32_t addresses_of = -1;   // the debtor whose addresses the list holds
  std::string work;                 // the run's work table, from OK until the output is done
};

rt::ui::PrintOptionsDecl statement_options(const std::shared_ptr<StatementChoice>& c);

// The ageing window of debtors ("D") or creditors ("C").
rt::ui::PrintOptionsDecl ageing_options(std::string_view kind);

// The payment-behaviour window of debtors ("D") or creditors ("C").
rt::ui::PrintOptionsDecl payment_behaviour_options(std::string_view kind);

// The column an item of `age` days falls in (1 to 4) with the limits of columns 2 to 4: an age
// up to the first limit is column 1, above it column 2, and so on.
int age_column(std::int32_t age, std::int16_t limit2, std::int16_t limit3, std::int16_t limit4);

// The end of an invoice's payment after a payment on `paid`: the payment's date when there was
// none before, else halfway between the end so far and it, half a day rounded away from the
// earlier end (10 and 30 give 20; then 40 gives 30).
rt::DateNum payment_end(rt::DateNum end, rt::DateNum paid);

// A date as dd-mm-yyyy, two digits for day and month; empty for 0.
std::string day_text(rt::DateNum d);

// A sum of days over a count, to whole days, halves away from zero; 0 over none.
std::int64_t average_days(std::int64_t sum, std::int64_t count);

}  // namespace ovledger::receivables

void PresetRekeningoverzicht();
void ExcelRekeningoverzicht(std::uint8_t overdue_only, std::uint8_t disputed, rt::DateNum date);

void PresetOuderdomsanalyse(std::string_view kind);
void ReportOuderdomsanalyse(std::string_view kind, rt::DateNum date, std::int16_t limit2, std::int16_t limit3,
                            std::int16_t limit4, std::string_view sort, std::string_view territory);
void ExcelOuderdomsanalyse(std::string_view kind, rt::DateNum date, std::int16_t limit2, std::int16_t limit3,
                           std::int16_t limit4, std::string_view sort, std::string_view territory);

void PresetBetalingsgedrag(std::string_view kind);
void ReportBetalingsgedrag(std::string_view kind, std::int16_t year, std::uint8_t previous_year, std::int32_t relation,
                           std::uint8_t short_list, std::string_view output);
