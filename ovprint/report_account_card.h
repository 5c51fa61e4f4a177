#pragma once
// The card of one debtor or creditor for one fiscal year: every ledger line of the relation in
// that year with its journal and document, each amount under debit or credit, the two totals
// and the balance marked D or C; on paper or as a spreadsheet.

#include <cstdint>
#include <string_view>

namespace ovprint {

// The caller has the relation current in REL (its kind names the card). preview 1 shows the
// print preview, 0 prints straight away; mode "E" writes a sheet. A relation without lines in
// the year gives no card and no message, so a run over all relations skips it.
void ReportSubGrootboekkaart(std::int32_t relation, std::int16_t year, std::uint8_t preview, std::string_view mode);

}  // namespace ovprint
