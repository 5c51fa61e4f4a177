#pragma once
// The ledger statements of a fiscal year and a range of periods: the balance sheet, the profit
// and loss account and the column balance, printed (to the preview, from which they are
// printed or saved as PDF) or as sheets, and the window that chooses between them. Each takes
// the store's sums per account (account_run.h).

#include <cstdint>
#include <string_view>

namespace rt::ui {
struct PrintOptionsDecl;
}

namespace ovledger::statements {

// The options window of statement `kind` ("B", "V" or "K"; another kind reads as "V" and runs
// nothing), for the walk over the declared windows.
rt::ui::PrintOptionsDecl statement_options(std::string_view kind);

// The deepest subtotal level the window offers: one digit short of the administration's
// account numbers ("PositiesSchema"; a level of all digits makes every account a group of its
// own), and never above 5, the group key's length.
int deepest_subtotal_level();

}  // namespace ovledger::statements

void PresetReportBalans(std::string_view kind);

void ReportBalans(std::int16_t year, std::uint8_t from, std::uint8_t to, std::uint8_t level);
void ReportVerliesWinst(std::int16_t year, std::uint8_t from, std::uint8_t to, std::uint8_t level);
void ReportKolommenbalans(std::int16_t year, std::uint8_t from, std::uint8_t to, std::uint8_t level,
                          std::string_view output);

// The sheets, each started on a thread of its own with its numbers as text.
void ExcelBalans(std::string_view year, std::string_view from, std::string_view to);
void ExcelVerliesWinst(std::string_view year, std::string_view from, std::string_view to);
void ExcelKolommenbalans(std::string_view year, std::string_view from, std::string_view to);
