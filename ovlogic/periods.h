#pragma once
// Whether a period of a fiscal year of the open administration takes bookings.

#include <cstdint>

#include "runtime/core/date.h"

struct BASISJAAR;

namespace ovlogic {

// Whether the open administration has fiscal year `year` (a BASISJAAR row).
bool fiscal_year_exists(std::int16_t year);

// Both of a posting's questions about its date in one read: whether the administration has
// fiscal year `year`, and whether its period `period` (as CHECKBOEKINGSPERIODE numbers it) is
// closed; a year it does not have counts as open.
struct PeriodState {
  bool year_exists = false;
  bool closed = false;
};
PeriodState period_state(std::int16_t year, std::uint8_t period);
// The same of the year's row as the caller read it (with the rows it reads beside it), null
// when the administration has no such year.
PeriodState period_state(const BASISJAAR* year_row, std::uint8_t period);

// Where a warranty of `months` months from `from` ends: the same day `months` months on, the
// years carried, and a day the month lacks carried into the next (31 January + 1 month is
// 3 March, 2 March in a leap year). Order processing and the invoice posting both date
// warranties this way.
rt::DateNum warranty_end(rt::DateNum from, int months);

}  // namespace ovlogic

namespace Ovlogic {

// Nonzero when period `period` (1 to 12 a month, 0 the opening balance) of fiscal year `year`
// is closed for booking; a year the administration does not have counts as open. With `mode`
// nonzero the user is told ("Boekingsperiode gesloten!"); with 0 the caller reports.
std::uint8_t CHECKBOEKINGSPERIODE(std::int16_t year, std::uint8_t period, std::uint8_t mode = 0);

}  // namespace Ovlogic
