#pragma once
// What the import window does with a bank statement once it is read: it proposes for each entry
// how it is booked (against open items of a debtor or creditor, on a ledger account, or on the
// suspense account), and books the statement as one journal document of the bank journal. Both
// without a window, so that the window, the tests and the benchmark share them.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ovledger/receivables/camt/camt.h"
#include "ovlogic/ledger.h"
#include "ovlogic/money.h"
#include "runtime/core/decimal.h"

namespace ovlogic {
class OpenItemsFile;
}

namespace ovledger::receivables {

// One stored booking proposal (BOEKINGSVOORSTEL): recognised by the counterparty's IBAN or by a
// text in the reference, booked on a relation or on an account with its VAT code.
struct BookingProposal {
  std::string iban;       // IBAN normal form; blank for a proposal by reference
  std::string reference;  // as stored; blank for a proposal by IBAN
  std::int32_t relation = 0;
  std::int32_t account = 0;
  std::uint8_t vat_code = 0;
};

// One open item of a debtor or creditor, debit positive.
struct OpenItem {
  std::int32_t relation = 0;
  std::int32_t invoice = 0;
  rt::Decimal balance;
};

// What the matching reads, read once per "Voorstel": the proposals in the order of their
// reference (blank ones first), the relations by IBAN, the open items in the order of the
// work file's relation key (relation, then invoice).
struct MatchBasis {
  std::vector<BookingProposal> proposals;
  std::map<std::string, std::int32_t> relation_by_iban;  // IBAN normal form -> REL:NUMMER
  std::vector<OpenItem> open_items;
  std::int32_t suspense = 0;  // "RekeningVraagposten"; 0 when not set
};

// The stored proposals and relations, and the open items of `file` (filled by the caller with
// the open items of kind 'B'). False with nothing read when a table cannot be read.
bool read_match_basis(ovlogic::OpenItemsFile& file, std::int32_t suspense, MatchBasis& basis);

// The status of an entry as the window shows its icon.
enum class EntryStatus : std::uint8_t { None = 0, Matched = 1, Failed = 2, Uncertain = 3 };

// One row of an entry's proposal: a relation row (relation and invoice, 0 when none), an
// account row (account and VAT code), or the rest on the suspense account (account, no relation).
struct ProposalRow {
  std::int32_t relation = 0;
  std::int32_t invoice = 0;
  std::int32_t account = 0;
  std::uint8_t vat_code = 0;
  rt::Decimal amount;  // signed as the entry: positive money in
};

// The proposal of one entry of the statement (by the entry's id); without rows it is booked in
// full on the suspense account.
struct EntryProposal {
  std::int32_t entry = 0;
  EntryStatus status = EntryStatus::None;
  std::vector<ProposalRow> rows;
};

// Whether `reference` names `invoice`: its number stands in it as a whole number, not as a
// part of a longer run of digits (123 is not named by "1234").
bool names_invoice(std::string_view reference, std::int32_t invoice);

// The proposal of every entry of `statement`, in its order. `own_iban` is the journal's
// account, which is never taken for the counterparty.
std::vector<EntryProposal> propose(const camt::LoadedStatement& statement, const MatchBasis& basis,
                                   std::string_view own_iban);

// Where a statement is booked.
struct BookingTarget {
  std::uint8_t journal = 0;
  std::int16_t year = 0;
  std::uint8_t period = 0;
  std::int32_t suspense = 0;
};

// A statement of this journal booked before: its id in the entry's description, its closing
// date and both balances. The document number, 0 when none.
std::int32_t booked_before(const BookingTarget& target, const camt::LoadedStatement& statement);

// The journal entry the statement makes, header values and lines, without writing it: line 0
// on the journal's account balancing the others, each proposal row a line (numbered 1, 2, ...,
// its VAT, computed inclusive, as sub-line n.1), an entry without rows on the suspense account.
// Refused, naming what is missing, before anything is written: another currency, no suspense
// account while a row needs one, a relation or VAT code without its account, the journal
// without its account, a closing date outside the fiscal year or in a closed period.
struct StatementEntry {
  std::vector<ovlogic::LedgerLine> lines;  // line 0 first when it is not 0
  rt::Decimal opening, closing;
  rt::DateNum closing_date = 0;
  std::int32_t journal_account = 0;
};
ovlogic::Outcome<StatementEntry> statement_entry(const BookingTarget& target, const camt::LoadedStatement& statement,
                                                 const std::vector<EntryProposal>& proposals);

// Books the statement as one new document of the journal, in one transaction: refused as
// statement_entry refuses it, or when booked_before finds it; on a failed write nothing is
// kept and the message names the statement. The document number.
ovlogic::Outcome<std::int32_t> book_statement(const BookingTarget& target, const camt::LoadedStatement& statement,
                                              const std::vector<EntryProposal>& proposals);

}  // namespace ovledger::receivables
