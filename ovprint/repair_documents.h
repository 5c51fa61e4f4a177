#pragma once
// The workshop's documents of the repair in REP's buffer, as the repair windows leave it (with
// its currency in VAL's).

#include <cstdint>
#include <string_view>

// By the repair's status: 0 the return authorisation, 1 the intake slip, 2 the price quote, 9
// the return slip; `mode` 2 the work sheet whatever the status. `layout` of kind "W", 0 the own
// design; `copy` nonzero shows "Kopie". `mode` 0 with the preview, 1 and 2 straight to the
// printer. A non-blank `recipient` saves the PDF in the customer's document folder and mails
// it. 1 when it went, 0 when cancelled or failed (told in Dutch).
std::uint8_t ReportReparatie(std::uint8_t layout, std::uint8_t copy, std::uint8_t mode, std::string_view recipient);
