#pragma once
// The import of one journal entry from another bookkeeping package's transaction XML: its first
// `header` (description, currency, date) and the `line` elements of its first `lines` (account,
// cost centre, amount, debit or credit, description), booked as one new entry with the next
// document number of the chosen journal and year. The file is read with pugixml from disk
// only: no network, no document type, no entities beyond XML's own.

#include <cstdint>
#include <string>
#include <vector>

#include "ovlogic/money.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace ovledger::statements {

// One `line` of the file as it reads, checked but not yet against the store.
struct XmlJournalLine {
  std::int32_t account = 0;      // dim1
  std::int16_t cost_centre = 0;  // dim2, 0 when empty
  rt::Decimal amount;            // value, negated when debitcredit is "credit"
  std::string description;       // cut to the journal's width
};

struct XmlJournalEntry {
  std::string code;      // header/code, cut to 20 characters
  std::string currency;  // header/currency in upper case, empty when the file names none
  rt::DateNum date = 0;  // header/date, yyyymmdd
  std::vector<XmlJournalLine> lines;
};

// Reads the file at `path`: the entry, or the Dutch message that names what is wrong (and the
// element and line where it is a value).
ovlogic::Outcome<XmlJournalEntry> read_xml_journal(const std::string& path);
// The same from text in memory.
ovlogic::Outcome<XmlJournalEntry> read_xml_journal_text(const std::string& text);

}  // namespace ovledger::statements

// Books the entry of the file named in the thread's BST::EXPORT in `journal`, year `year` and
// period `period`: one transaction through the ledger core, all or nothing. Ends with one
// message, the new document number ("Voltooid") or why nothing was booked ("Fout").
void PROCESSIMPORTERENJOURNAALPOSTENTWINFIELD(std::uint8_t journal, std::int16_t year, std::uint8_t period);
