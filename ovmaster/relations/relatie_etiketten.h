#pragma once
// Address labels: the sheets of labels for the relations a filter passes, the single label on a
// label printer, and its options window for the relation in the buffer.

#include <cstdint>
#include <string_view>

#include "ovmaster/relations/relatie_filter.h"

// contact 'S' or blank; sort and adres as the options window's choices.
void ReportRelatieAveryL7160(std::string_view kind, std::string_view contact, std::string_view sort,
                             std::string_view adres, const ovmaster::RelatieKeuze& keuze);
void ReportRelatieAveryL7161(std::string_view kind, std::string_view contact, std::string_view sort,
                             std::string_view adres, const ovmaster::RelatieKeuze& keuze);
void ReportRelatieAveryL7162(std::string_view kind, std::string_view contact, std::string_view sort,
                             std::string_view adres, const ovmaster::RelatieKeuze& keuze);
void ReportRelatieAveryL7163(std::string_view kind, std::string_view contact, std::string_view sort,
                             std::string_view adres, const ovmaster::RelatieKeuze& keuze);
// kind as digits: only that relation; adres as digits: that delivery address. printer: a
// device name (blank: the current printer); count: labels per relation.
void ReportRelatieEtiket(std::string_view kind, std::string_view contact, std::string_view sort,
                         std::string_view adres, const ovmaster::RelatieKeuze& keuze, std::string_view printer,
                         std::int32_t count);
// For the relation in the RELATIE buffer; the argument is not used.
void PresetRelatieEtiket(std::string_view unused);
