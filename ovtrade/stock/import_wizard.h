#pragma once
// The import of a file of stock mutations for one warehouse, in three steps: the file with the
// posting's journal, counter-account and description; the file's columns linked to "Artikel"
// and "Mutatie"; the trial list of the lines it accepts, its trial report and "Start", which
// posts them all (import_posting.h) and prints what was booked. The trial list lives in a work
// table of the window's own, passed to its reports and gone when the window closes, however it
// closes.

#include <cstdint>
#include <string_view>

#include "ovlogic/table_report.h"

namespace ovtrade::stock {

// The report over the window's work table: the trial report with journal 0, else the mutations
// as booked under that journal and document number.
ovlogic::TableReport import_report(std::uint8_t warehouse, std::uint8_t journal, std::int32_t document);

}  // namespace ovtrade::stock

// From the stock browse, for its warehouse; the answer is left in GLOBALRESPONSE.
void ImportVoorraad(std::uint8_t warehouse);
// Only while the wizard is open: it prints the wizard's work table.
void ReportImportVoorraad(std::uint8_t warehouse, std::string_view output, std::uint8_t journal, std::int32_t document);
