/*
 * Empty bodies for the label prints: a call to any of them, or to the options window, returns at
 * once, reads none of its arguments and puts nothing on paper, so a caller notices no error and no
 * result.
 */
#include "ovmaster/relations/relatie_etiketten.h"

using ovmaster::RelatieKeuze;
void ReportRelatieAveryL7160(std::string_view, std::string_view, std::string_view, std::string_view, const RelatieKeuze&) {}
void ReportRelatieAveryL7161(std::string_view, std::string_view, std::string_view, std::string_view, const RelatieKeuze&) {}
void ReportRelatieAveryL7162(std::string_view, std::string_view, std::string_view, std::string_view, const RelatieKeuze&) {}
void ReportRelatieAveryL7163(std::string_view, std::string_view, std::string_view, std::string_view, const RelatieKeuze&) {}
void ReportRelatieEtiket(std::string_view, std::string_view, std::string_view, std::string_view, const RelatieKeuze&,
                         std::string_view, std::int32_t) {}
void PresetRelatieEtiket(std::string_view) {}
