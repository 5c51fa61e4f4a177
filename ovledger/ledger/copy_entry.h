#pragma once
// The copy of a journal entry into a chosen year, period and date: a recurring memorial booking
// or a repeated purchase invoice, booked as a whole entry through the ledger core.

#include <cstdint>
#include <string>

#include "ovlogic/ledger.h"

namespace ovledger {

// What the copy takes of the form.
struct EntryCopy {
  std::int16_t year = 0;
  std::uint8_t period = 0;
  std::int32_t date = 0, due = 0;
  std::int32_t invoice = 0;
  std::string description;
};

// The due date a copy proposes: the source's term after the new date, never before it.
std::int32_t copied_due_date(std::int32_t date, std::int32_t source_date, std::int32_t source_due);

// Copies entry `source` as a new entry of its journal, inside the caller's transaction over
// DAGBOEKJOURNAAL and GROOTBOEKJOURNAAL: every line with its own number, account, relation and
// amounts, the year, period, date and description of `copy`, line 0's invoice number the new
// one. The copy's status is 0: the year-end marks stay the source's. Refused (nothing written)
// for an entry with lines booked from received invoices, which would clear that account twice.
// The DAGBOEKJOURNAAL buffer holds the new header after; its ID, or a Dutch message.
ovlogic::Outcome<std::int32_t> copy_entry(std::int32_t source, const EntryCopy& copy);

}  // namespace ovledger

// "Journaalpost kopiëren" of entry `id`.
void CopyDagboekjournaal(std::int32_t id);
