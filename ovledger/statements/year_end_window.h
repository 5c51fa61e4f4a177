#pragma once
// The year transition window and the procedures it calls by name: the result of a year, the
// opening-balance run and the removal of an entry of an earlier run.

#include <cstdint>
#include <string>

#include "runtime/core/date.h"

namespace ovledger::statements {

// The year the window proposes to close: the one before the booking year while today falls in
// the booking year, else the booking year itself.
std::int16_t proposed_year(rt::DateNum today, std::int16_t booking_year);

// Why a booking rule from `from` to `to` cannot be stored (either missing from the chart or no
// balance-sheet account), or empty.
std::string booking_rule_refusal(std::int32_t from, std::int32_t to);

}  // namespace ovledger::statements

namespace rt::ui {
struct FormDecl;
}

namespace ovledger::statements {

// The form of one booking rule.
rt::ui::FormDecl booking_rule_form();

}  // namespace ovledger::statements

// The window "Automatische jaarovergang".
void PresetJaarovergang();
// The result of `year`, debit positive (a profit is negative).
double ProcessResultaat(std::int16_t year);
// The opening balance of year + 1 from `year`'s balance-sheet lines, in balance journal `journal`,
// as a concept (1) or final (0); an earlier opening balance of year + 1 is replaced.
void ProcessJaarovergang(std::int16_t year, std::uint8_t journal, std::uint8_t as_concept);
// Removes entry `id` with its lines.
void ProcessJaarovergangDelete(std::int32_t id);
// The form of the booking rule in the BOEKINGSREGEL buffer, for the request in GLOBALREQUEST.
void UpdateBoekingsregel();
