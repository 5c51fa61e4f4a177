#pragma once
// The packing slip list report ("Pakbonlijst"): the slips of a period, one line each, with the
// customer, the delivery postcode and country, the parcel number, weight and parcels,
// optionally of one customer, one shipping method and only the user's own customers; printed
// or written to a sheet. Its options window comes from the slip list's "Lijst".

#include <cstdint>
#include <string_view>

#include "runtime/core/date.h"

namespace rt::ui {
struct PrintOptionsDecl;
}

namespace ovtrade::slips {

rt::ui::PrintOptionsDecl slip_report_options(std::int32_t customer, std::uint8_t shipping, std::uint8_t own_only);

}  // namespace ovtrade::slips

void PresetPakbonnen(std::int32_t customer, std::uint8_t shipping, std::uint8_t own_only);
void ReportPakbonnen(rt::DateNum from, rt::DateNum to, std::int32_t customer, std::uint8_t shipping,
                     std::string_view output, std::uint8_t own_only);
