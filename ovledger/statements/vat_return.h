#pragma once
// The VAT return as the form has it, rubric by rubric ("1a" to "5g"), worked out from the sums of
// the ledger per rubric code (SCH:OB) over the return's periods. It reads no table: the report
// asks the store for the sums once and prints what this gives, and the tests give it sums.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ovledger/statements/year_lines.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace ovledger::statements {

// What a return covers: a month ("M"), a quarter ("K") or the year ("J"). An administration's
// setting of anything else (or none) is taken as the year, so the report never meets a kind it
// does not know.
char vat_return_kind(std::string_view setting);

// The periods of the ledger a return counts: a month itself, the quarter's three months, or
// 1 to 12. Period 0 (the opening balance) never.
PeriodRange vat_periods(char kind, std::uint8_t period);

// The rates of the year and period: high 19, 21 from October 2012 (a month after September or
// the fourth quarter; the yearly return over 2012 stays 19); low 6, 9 from 2019.
struct VatRates {
  int high = 19;
  int low = 6;
};
VatRates vat_rates(std::int16_t year, char kind, std::uint8_t period);

// The period the window proposes on a booking date: the quarter that ended last in or before
// its month (January and February: the fourth of the year before), or the month before (January:
// December of the year before). A yearly return proposes no period, only the year.
struct ProposedPeriod {
  std::int16_t year = 0;
  std::uint8_t period = 0;
};
ProposedPeriod proposed_vat_period(char kind, rt::DateNum booking_date, std::int16_t booking_year);

// One line of the printed form: a section's heading (no code), or a rubric with its code, its
// text and the amounts it shows (an amount of none stays empty, as 1c and 1d's turnover).
struct VatLine {
  std::string code;  // "1a" ... "5g"; empty for a section heading
  std::vector<std::string> text;  // one or two printed lines
  std::optional<rt::Decimal> turnover;
  std::optional<rt::Decimal> vat;
};

// The whole return: every amount in whole units, the two boxes of 5g (exactly one of them ticked),
// the rates, the periods counted, and the lines in the order of the form.
struct VatReturn {
  PeriodRange periods;
  VatRates rates;
  char fictive = 'G';
  // Turnover and VAT per rubric, by code ("1a" ... "5g"); a rubric without the column is absent.
  std::map<std::string, rt::Decimal> turnover;
  std::map<std::string, rt::Decimal> vat;
  bool to_pay = false;
  bool to_receive = false;
  std::vector<VatLine> lines;
};

// The return over `sums` (the ledger's amounts per rubric code over the periods of
// vat_periods(kind, period); codes compared exactly, others ignored) for `year`, with
// "FictieveBTW" `fictive` ('B': the accounts of 4a and 4b carry the VAT amounts; anything else:
// their bases).
VatReturn vat_return(const std::map<std::string, rt::Decimal>& sums, std::int16_t year, char kind,
                     std::uint8_t period, char fictive);

}  // namespace ovledger::statements
