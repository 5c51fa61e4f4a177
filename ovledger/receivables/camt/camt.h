#pragma once
// The bank statement file (ISO 20022 camt.053, versions .02 through .13) as the import window
// books it: typed statements and entries, amounts exact, read by a streaming reader so that a
// file of any size holds no more than one entry in memory at a time.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace ovledger::camt {

// One balance of a statement as the file gives it: the type code in capitals ("OPBD", "PRCD",
// "CLBD", ...), the amount signed (negative for "DBIT"), its currency and its date.
struct Balance {
  std::string code;
  rt::Decimal amount;
  std::string currency;
  rt::DateNum date = 0;
};

// One booked entry: the amount signed (positive money in, negative money out, from
// CdtDbtInd), both related parties as the file names them, and the texts already joined and cut
// to the fields the window shows (repeated Ustrd joined by a blank).
struct Entry {
  std::int32_t id = 0;         // 1, 2, 3 ... within its statement; entries of 0 take none
  rt::Decimal amount;          // signed
  std::string currency;
  rt::DateNum booking_date = 0;
  std::string batch_id;        // NtryDtls/Btch/PmtInfId
  std::string debtor_name;
  std::string debtor_iban;     // IBAN normal form (ovlogic::iban_normal)
  std::string creditor_name;
  std::string creditor_iban;
  std::string additional_info; // AddtlNtryInf
  std::string remittance;      // RmtInf/Ustrd, joined
  std::int64_t line = 0;       // where the entry starts in the file, for messages
};

// The statement's head, given before its entries: id, account, and its balances as read so
// far (the balances stand before the entries in every version), each kind once: a later balance
// of a kind takes the earlier one's place.
struct Statement {
  std::string id;
  std::string iban;            // IBAN normal form
  std::string currency;        // the account's currency when the file gives one
  std::vector<Balance> balances;
  std::int64_t line = 0;
};

// The opening (PRCD or OPBD) and closing (CLBD) balance of a statement, the last of a kind
// winning; `has_opening`/`has_closing` false when the file gives none.
struct Balances {
  bool has_opening = false;
  rt::Decimal opening;
  rt::DateNum opening_date = 0;
  std::string currency;
  bool has_closing = false;
  rt::Decimal closing;
  rt::DateNum closing_date = 0;
};
Balances balances_of(const Statement& statement);

// The counterparty of an entry by its direction: money in names the debtor, money out the
// creditor; the other party only when that one is absent and is not `own_iban`.
struct Counterparty {
  std::string name;
  std::string iban;
};
Counterparty counterparty(const Entry& entry, std::string_view own_iban);

// The reference the window shows and matches on: the remittance text, else the additional
// information, else "Batch :" followed by the batch id.
std::string reference_of(const Entry& entry);

// What a read is told, in the file's order. A callback answering false stops the read (no
// message). On a fault nothing more is told and the caller drops what it was told: a broken
// file loads nothing.
struct Sink {
  std::function<bool(const Statement&)> statement;            // head, before its entries
  std::function<bool(const Statement&, const Entry&)> entry;  // one booked entry
  std::function<bool(const Statement&)> statement_end;        // after its last entry
};

// The outcome of a read: the version found (2..13, 0 when none) and, on a fault, one Dutch
// message naming line and element ("Regel 17, element Ntry/Amt: '12,50' is geen geldig
// bedrag.").
struct ReadResult {
  int version = 0;
  std::string message;
  bool ok() const { return message.empty(); }
};

ReadResult read_file(const std::filesystem::path& file, const Sink& sink);
ReadResult read_memory(std::string_view bytes, const Sink& sink);

// A whole file collected: its statements, each with its entries. For the import window and the
// tests; the benchmark and the checker read through a Sink.
struct LoadedStatement {
  Statement head;
  std::vector<Entry> entries;
};
struct Loaded {
  ReadResult result;
  std::vector<LoadedStatement> statements;  // empty unless result.ok()
};
Loaded load_file(const std::filesystem::path& file);
Loaded load_memory(std::string_view bytes);

}  // namespace ovledger::camt
