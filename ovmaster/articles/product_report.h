#pragma once
// The print of one product's composition: the options window, the printed report and the
// spreadsheet, each line's share of the warehouse price as the composition window has it.

#include <cstdint>
#include <string_view>

namespace rt::ui {
struct PrintOptionsDecl;
}

namespace ovlogic {
struct TableReport;
}

namespace ovmaster {

rt::ui::PrintOptionsDecl product_preset(std::string_view product, std::string_view omschrijving,
                                        std::uint8_t magazijnprijs);
ovlogic::TableReport product_report(std::string_view product, std::string_view omschrijving, bool magazijnprijs);

// The spreadsheet of the product's lines, written on the calling thread (ExcelProduct starts
// it on a thread of its own); `opened` receives nothing: the sheet opens with the desktop's
// program. False when there were no lines, so that no file was made.
bool product_sheet(std::string_view product, std::string_view omschrijving, bool magazijnprijs);

}  // namespace ovmaster

void PresetProduct(std::string_view product, std::string_view omschrijving, std::uint8_t magazijnprijs);
void ReportProduct(std::string_view product, std::string_view omschrijving, std::uint8_t magazijnprijs);
// The flag as the text of the number: "1" shows the warehouse prices.
void ExcelProduct(std::string_view product, std::string_view omschrijving, std::string_view magazijnprijs);
