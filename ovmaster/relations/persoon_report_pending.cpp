// Until the report is built.
#include "ovmaster/relations/persoon_report.h"

void PresetPersoon() {}
void ReportPersoon(std::string_view, std::string_view, std::uint8_t, std::string_view) {}
