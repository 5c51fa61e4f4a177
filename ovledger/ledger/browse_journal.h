#pragma once
// The list of the journal entries of one journal and book year, per period: the bookkeeper's
// way into the entry form, the quick booking of a purchase invoice and the copy of an entry.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/decimal.h"

namespace rt::ui {
struct ListDecl;
}

namespace ovledger {

// What a row of the list shows of line 0 of an entry: the amount (the foreign one in an entry
// of another currency) split into debit and credit.
struct JournalRowAmounts {
  rt::Decimal debit, credit;
};
JournalRowAmounts journal_row_amounts(const rt::Decimal& amount, const rt::Decimal& foreign, bool foreign_entry);

// Whether a statement entry's counter-booking (line 0) differs from its closing balance less
// its opening balance: the foreign amount of line 0, or its base amount while that is 0.
bool counter_booking_differs(const rt::Decimal& begin, const rt::Decimal& end, const rt::Decimal& counter,
                             const rt::Decimal& counter_foreign);

// The icon (numbered in the list's icons, 0 none) of a marker 1 to 6.
int journal_marker_icon(std::int64_t marker);

// The year-end settings that go when entry `id` of `year`, in period `period` with status
// `status`, is deleted: "ResultaatpostID" & year for a result posting (status 8), and for it or
// the opening-balance entry ("BalanspostID" & year names it, period 0) "BalanspostID" and
// "BalanspostConcept" & year. Empty for any other entry.
std::vector<std::string> year_end_keys_of(std::int32_t id, std::int16_t year, std::uint8_t period, std::uint8_t status);

// The list as the frame opens it, for the journal in the DAGBOEK buffer.
rt::ui::ListDecl journal_entries_list();

}  // namespace ovledger

// The frame's "Journaalposten": a journal chosen first, then its entries.
void BrowseDagboekJournaal();
