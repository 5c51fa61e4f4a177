/*
 * Both entry points have empty bodies, so a call returns at once without any output.
 */
#include "ovmaster/relations/relatie_print.h"

void PresetRelatie(std::string_view, std::int16_t) {}
void ReportRelatie(std::string_view, std::string_view, std::uint8_t, std::string_view, std::string_view,
                   std::string_view, const ovmaster::RelatieKeuze&) {}
