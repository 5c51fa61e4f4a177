#pragma once
// The print options of the sales price list (PresetPrijslijst): order, printer or spreadsheet,
// web articles only, one group, one brand, the articles of one preferred supplier, a stock
// column of one warehouse, positive stock only, and a language; with a customer that
// customer's conditional price list. "OK" hands it all to the document report
// ReportPrijslijst, found by name: while the program has no such report, "OK" stays off. The
// output chosen is the next time's default, kept in the user's default settings file (section
// "Uitvoer", value "Prijslijst").

#include <cstdint>
#include <string_view>

namespace rt::ui {
struct PrintOptionsDecl;
}

namespace ovtrade {

rt::ui::PrintOptionsDecl prijslijst_preset(std::string_view valuta, std::int32_t klant, std::int16_t groep,
                                           std::int32_t merk);

}  // namespace ovtrade

void PresetPrijslijst(std::string_view valuta, std::int32_t klant, std::int16_t groep, std::int32_t merk);
