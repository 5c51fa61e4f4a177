#pragma once
// The print options of the article list and sheet.

#include <cstdint>
#include <string_view>

namespace rt::ui {
struct PrintOptionsDecl;
}

namespace ovlogic {
struct TableReport;
}

void PresetArtikel(std::int16_t group);
// sort "C" code, "Z" search code, "O" description, "G" group; group and brand 0: all; output
// "P" printer, "E" spreadsheet. Expired articles are never listed.
void ReportArtikel(std::string_view sort, std::uint8_t short_list, std::int16_t group, std::int32_t brand,
                   std::uint8_t last_date, std::string_view output);

namespace ovmaster {

rt::ui::PrintOptionsDecl artikel_preset(std::int16_t group);
ovlogic::TableReport artikel_report(std::string_view sort, bool short_list, std::int16_t group, std::int32_t brand,
                                    bool last_date);
// The fill colour of an article's flag in the sheet, a number of the classic palette; 0: none.
int artikel_vlag_kleur(int flag);

}  // namespace ovmaster
