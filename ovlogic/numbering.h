#pragma once
// Numbers of documents and their lines. A document's number is taken where the document is
// written, inside the inserting transaction, so that two workstations never get the same one
// and a run that rolls back uses none; the proposal a form shows before is only a proposal.

#include <cstdint>
#include <span>
#include <string_view>

#include "ovlogic/money.h"
#include "runtime/core/decimal.h"
#include "runtime/data/file_manager.h"

namespace ovlogic {

struct NumberRule {
  // The lowest number the document may get: each kind of document has its own (a setting such
  // as "EersteVerkooporder"); 1 when 0 or less.
  std::int64_t floor = 1;
  // A number another writer took in the meantime is tried again, this many attempts in all.
  int attempts = 3;
  // An identifier: never given twice, not even after the record that had it was removed. The
  // highest number given is kept in the administration's BASISVAR under `mark_key`; only for
  // keys of one component.
  bool never_reuse = false;
  std::string_view mark_key;  // e.g. "NummerDBJ:ID"; at most 30 characters
  // A number the user typed: kept and checked again as the record is written (a duplicate is
  // refused, nothing is renumbered). 0: none, the number is given here.
  std::int64_t typed = 0;
  // False: the record is stored past the table's rules (FileManager::try_insert_unchecked), a
  // new document's header written before its form is filled.
  bool checked = true;
  // A second number given by the same insert, in the same transaction and attempt: the last
  // component of this key, within the buffer's values of the components before it (a journal
  // entry's document number per year and journal beside its ID). Kept as it is when the buffer
  // holds one already (not 0).
  const rt::Key* second = nullptr;
  // Fields whose rows the table's rules take as found (FileManager::try_insert_found): the
  // caller read those rows in the transaction that the insert joins. Only with `checked`.
  std::span<const rt::FieldBase* const> found;
};

// Inserts the record in `file`'s buffer, numbering the last component of `key` (within the
// buffer's values of the components before it): the highest stored + 1, at least the floor,
// and for an identifier above every number given before; whatever the field held (a form's
// proposal) is replaced. A typed number (NumberRule::typed) is kept instead. One transaction (joining the caller's): on refusal
// nothing is written and no number is used. The highest number is asked once, under the
// transaction's writer lock, and the insert writes the number given here as it stands. The
// number, or a Dutch message.
Outcome<std::int64_t> insert_numbered(rt::FileManager& file, const rt::Key& key, const NumberRule& rule = {});

// The highest value of the last component of `key` stored within the buffer's values of the
// components before it; 0 when there is none.
std::int64_t highest_number(rt::FileManager& file, const rt::Key& key);

// Line numbers of a document: a main line takes INT(highest) + 1, a sub-line (a follow-up or
// component line) highest + `step` under the same main line. Past line `ceiling`, or a sub-line
// that would reach the next main line, gives a Dutch message. Order and invoice lines
// (DECIMAL(5,2)) step 0.01 up to 999, journal lines (DECIMAL(5,1)) 0.1 up to 9999.
struct LineNumbering {
  rt::Decimal step = rt::Decimal::from_scaled(1, 2);
  rt::Decimal ceiling{999};
};
inline const LineNumbering journal_line_numbering{rt::Decimal::from_scaled(1, 1), rt::Decimal(9999)};
Outcome<rt::Decimal> next_line_number(const rt::Decimal& highest, bool sub_line, const LineNumbering& rule = {});

}  // namespace ovlogic
