#pragma once
// The ledger's reports and their options windows: the journal (printed and as a sheet), the
// invoice book of a purchase journal, the three recapitulations, the ledger card, the printed
// journal entry and the cost-centre card. Each report prints through the print preview (from
// which it is printed or saved as PDF) or, with the output "E", writes a sheet that opens when
// the run ends; a run without lines says so and makes nothing.

#include <cstdint>
#include <string_view>

namespace rt::ui {
struct PrintOptionsDecl;
}

namespace ovledger::reports {

// The options windows as declared, for the walk over the declared windows.
rt::ui::PrintOptionsDecl journal_options(std::int16_t year, std::uint8_t period);
rt::ui::PrintOptionsDecl recap_account_options();
rt::ui::PrintOptionsDecl recap_journal_options();
rt::ui::PrintOptionsDecl recap_cost_centre_options();
rt::ui::PrintOptionsDecl card_options(std::string_view account, std::string_view year, std::string_view period);
rt::ui::PrintOptionsDecl cost_centre_card_options(std::string_view cost_centre, std::string_view year);
rt::ui::PrintOptionsDecl entry_print_options();

}  // namespace ovledger::reports

// The journal in the DAGBOEK buffer.
void PresetDagboekJournaal(std::int16_t year, std::uint8_t period);
void ReportDagboekJournaal(std::int16_t year, std::uint8_t first, std::uint8_t last);
void ExcelDagboekJournaal(std::string_view year, std::string_view first, std::string_view last);
void ReportDagboekJournaalInkoop(std::int16_t year, std::uint8_t first, std::uint8_t last, std::string_view output);

void PresetRecapitulatieGrootboek();
void PresetRecapitulatieDagboek();
void PresetRecapitulatieGrootboekKostenplaats();
void ReportRecapitulatieGrootboek(std::int16_t year, std::uint8_t first, std::uint8_t last, std::string_view output);
void ReportRecapitulatieDagboek(std::uint8_t journal, std::int16_t year, std::uint8_t first, std::uint8_t last,
                                std::string_view output);
void ReportRecapitulatieGrootboekKostenplaats(std::int16_t year, std::uint8_t first, std::uint8_t last,
                                             std::uint8_t totals_only, std::string_view output);


void PresetGrootboekkaart(std::string_view account, std::string_view year, std::string_view period);
void ReportGrootboekkaart(std::int32_t account, std::int16_t year, std::uint8_t first, std::uint8_t last,
                          std::uint8_t foreign, std::string_view output, std::uint8_t preview);

void PresetGrootboekKostenplaats(std::string_view cost_centre, std::string_view year);
void ReportGrootboekKostenplaats(std::int16_t cost_centre, std::int16_t year, std::string_view output);

// The entry whose line is in the GROOTBOEKJOURNAAL buffer, its header and journal in theirs.
void PresetGrootboekJournaal();
void ReportGrootboekJournaal();
void ExcelGrootboekJournaal();
