#pragma once
// The VAT return printed as the form lays it out, and the window that chooses its year and
// period. The figures are vat_return's (vat_return.h) over the ledger's sums per rubric code.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/core/decimal.h"

namespace rt::ui {
struct SettingsFormDecl;
}

namespace ovledger::statements {

// The ledger's sums per rubric code (SCH:OB) of `year` over periods `from` to `to`: every
// account with a code, its lines of those periods added up by the store. Nullopt when the
// chart of accounts or the journal could not be read (the user has been told).
std::optional<std::map<std::string, rt::Decimal>> vat_sums(std::int16_t year, std::uint8_t from, std::uint8_t to);

// The options window's values while it is open.
struct VatReturnChoice {
  std::int32_t year = 0;
  std::int32_t period = 0;
  char kind = 'J';
  std::string period_name;
};
rt::ui::SettingsFormDecl vat_return_options(VatReturnChoice& choice);

}  // namespace ovledger::statements

// "BTW aangifte berekening": year and period, proposed from the booking date.
void PresetBtwAangifte();
// The return of `year` and `period` ("M" a month, "K" a quarter, "J" the year) to the preview.
void ReportBtwAangifte(std::int16_t year, std::uint8_t period, std::string_view kind);
