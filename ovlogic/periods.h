#pragma once
// Whether a period of a fiscal year of the open administration takes bookings.

#include <cstdint>

namespace ovlogic {

// Whether the open administration has fiscal year `year` (a BASISJAAR row).
bool fiscal_year_exists(std::int16_t year);

}  // namespace ovlogic

namespace Ovlogic {

// Nonzero when period `period` (1 to 12 a month, 0 the opening balance) of fiscal year `year`
// is closed for booking; a year the administration does not have counts as open. With `mode`
// nonzero the user is told ("Boekingsperiode gesloten!"); with 0 the caller reports.
std::uint8_t CHECKBOEKINGSPERIODE(std::int16_t year, std::uint8_t period, std::uint8_t mode = 0);

}  // namespace Ovlogic
