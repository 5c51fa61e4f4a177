#pragma once
// The relation list printed or written to a worksheet, and the options window that also hands
// the choices to the labels and the mail merge.

#include <cstdint>
#include <string_view>

#include "ovmaster/relations/relatie_filter.h"

namespace rt::ui {
struct PrintOptionsDecl;
}

namespace ovmaster {
// The options window for one kind of relation, the group filter preset to `group`.
rt::ui::PrintOptionsDecl relatie_preset(std::string_view kind, std::int16_t group);
}  // namespace ovmaster

// kind 'D', 'C' or 'P'; group preselects the group filter (0: none).
void PresetRelatie(std::string_view kind, std::int16_t group);
// output 'E': the worksheet; anything else prints.
void ReportRelatie(std::string_view kind, std::string_view output, std::uint8_t verkort, std::string_view contact,
                   std::string_view sort, std::string_view adres, const ovmaster::RelatieKeuze& keuze);
