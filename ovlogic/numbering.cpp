/*
 * Gives a record its number and inserts it, both in one transaction. insert_numbered takes the
 * highest stored number, the rule's floor and, for an identifier, the mark kept in BASISVAR, puts
 * the result in the buffer's field, inserts, raises the mark and commits. A duplicate rolls the
 * attempt back and starts the next one, so the highest number is asked again too. next_line_number
 * stands apart: it is arithmetic on a given highest line and touches no table.
 */
#include "ovlogic/numbering.h"

#include <algorithm>
#include <string>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/table_access.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"

namespace ovlogic {

namespace {

using rt::data::Status;

// The highest number given before for an identifier, read and raised in the caller's
// transaction, so that a run that rolls back takes its raise back with it.
class Mark {
public:
  explicit Mark(std::string_view key) : key_(key), file_(basisvar_file()), use_(file_, use_reported) {}
  bool usable() const { return static_cast<bool>(use_); }
  rt::FileManager& file() { return file_; }

  // The mark, 0 when there is none.
  std::int64_t read() {
    auto& row = static_cast<BASISVAR&>(file_.buffer());
    row.clear();
    row.NUMMER = GLO::ADMIN.load();
    row.SLEUTEL = key_;
    found_ = file_.try_fetch(row.NummerKey) == Status::Ok;
    if (!found_) return 0;
    // Text that does not start with a number, or one too large for 64 bits, ends in the catch and
    // counts as no mark.
    try {
      return std::stoll(std::string(row.WAARDE.str()));
    } catch (const std::exception&) {
      return 0;
    }
  }
  // Needs read() first: found_ chooses between update and insert, and for an update the buffer
  // still holds the row read() fetched, so that only WAARDE changes.
  bool raise(std::int64_t to) {
    auto& row = static_cast<BASISVAR&>(file_.buffer());
    if (!found_) {
      row.clear();
      row.NUMMER = GLO::ADMIN.load();
      row.SLEUTEL = key_;
    }
    row.WAARDE = std::to_string(to);
    return (found_ ? file_.try_update() : file_.try_insert()) == Status::Ok;
  }

private:
  std::string_view key_;
  rt::FileManager& file_;
  // Declared after file_, since members are built in this order and the guard takes file_.
  rt::OpenGuard use_;
  bool found_ = false;
};

std::string number_text(std::int64_t n) { return std::to_string(n); }

}  // namespace

std::int64_t highest_number(rt::FileManager& file, const rt::Key& key) {
  if (key.parts().empty()) return 0;
  // The store's own highest of the key (its maximum, not a read of the last row whole).
  rt::data::TableStore* store = file.table_store();
  std::int64_t next = 0;
  // The store answers with the next number, 42 when 41 is the highest. A store that cannot answer
  // gives 0, the same as an empty table.
  if (store == nullptr || store->next_number(file.key_def(key), file.buffer(), next) != Status::Ok) return 0;
  return next - 1;
}

Outcome<std::int64_t> insert_numbered(rt::FileManager& file, const rt::Key& key, const NumberRule& rule) {
  using Result = Outcome<std::int64_t>;
  if (key.parts().empty()) return Result::refused("Deze tabel kent geen nummering.");
  rt::FieldBase& numbered = *key.parts().back().field;
  const bool identifier = rule.never_reuse && key.parts().size() == 1 && !rule.mark_key.empty();
  const std::int64_t present = numbered.get_int();
  const bool typed = rule.typed != 0;
  const std::int64_t floor = std::max<std::int64_t>(rule.floor, 1);
  rt::FieldBase* second = rule.second != nullptr && !rule.second->parts().empty() ? rule.second->parts().back().field : nullptr;
  // Settled before the loop, which writes this field itself: asked again in a second attempt, the
  // first attempt's number would pass for a typed one.
  const bool second_typed = second != nullptr && second->get_int() != 0;

  for (int attempt = 1; attempt <= std::max(rule.attempts, 1); ++attempt) {
    std::optional<Mark> mark;
    // Built anew for each attempt, and before the transaction, which has to span the mark's file
    // as well as the record's.
    if (identifier) mark.emplace(rule.mark_key);
    if (mark && !mark->usable()) return Result::refused("De nummering kan niet worden gelezen.");
    rt::FileManager* tables[2] = {&file, mark ? &mark->file() : nullptr};
    rt::Transaction tx(std::span<rt::FileManager* const>(tables, mark ? 2 : 1));
    if (tx.status() != Status::Ok)
      return Result::refused("De gegevens zijn bezet; probeer het zo nog eens. (" + tx.error_text() + ")");
    std::int64_t number = rule.typed;
    std::int64_t given = 0;
    if (mark) given = mark->read();
    // With 41 stored, a floor of 1000 and a mark of 1203 this is max(42, 1000, 1204) = 1204.
    if (!typed) number = std::max({highest_number(file, key) + 1, floor, given + 1});
    numbered.set_int(number);
    // Read back because a field too narrow for the number does not return the same value.
    if (numbered.get_int() != number)
      return Result::refused("Alle nummers zijn gebruikt: " + number_text(number) + " past niet in het nummer.");
    if (second != nullptr && !second_typed) {
      const std::int64_t next = highest_number(file, *rule.second) + 1;
      second->set_int(next);
      if (second->get_int() != next)
        return Result::refused("Alle nummers zijn gebruikt: " + number_text(next) + " past niet in het nummer.");
      file.keep_number(*second);
    }
    // Asked under this transaction's writer lock, the number is still free: the insert need not
    // ask again, as it would for a form's proposal.
    if (!typed) file.keep_number(numbered);
    const Status st = !rule.checked         ? file.try_insert_unchecked()
                      : rule.found.empty() ? file.try_insert()
                                           : file.try_insert_found(rule.found);
    if (st == Status::DuplicateKey) {
      tx.rollback();
      if (typed) return Result::refused("Het nummer " + number_text(number) + " is al gebruikt.");
      continue;  // another writer took it: number again
    }
    if (st != Status::Ok) {
      tx.rollback();
      if (!typed) numbered.set_int(present);
      if (second != nullptr && !second_typed) second->set_int(0);
      std::string why = file.refused_text();
      return Result::refused(why.empty() ? "Het record kan niet worden toegevoegd." : why);
    }
    // A typed number below the mark leaves it alone: at mark 1204, 500 changes nothing and 1300
    // raises it to 1300. The raise precedes the commit, so record and mark are kept together.
    if (mark && number > given && !mark->raise(number)) {
      tx.rollback();
      return Result::refused("De nummering kan niet worden bijgewerkt.");
    }
    if (tx.commit() != Status::Ok) {
      if (!typed) numbered.set_int(present);
      if (second != nullptr && !second_typed) second->set_int(0);
      return Result::refused("Het nummer kan niet worden vastgelegd. (" + tx.error_text() + ")");
    }
    return Result::ok(number);
  }
  // Reached when each attempt ended in a duplicate; the fields get back what they held before.
  numbered.set_int(present);
  if (second != nullptr && !second_typed) second->set_int(0);
  return Result::refused("Er kon geen vrij nummer worden gevonden; probeer het zo nog eens.");
}

Outcome<rt::Decimal> next_line_number(const rt::Decimal& highest, bool sub_line, const LineNumbering& rule) {
  using Result = Outcome<rt::Decimal>;
  const rt::Decimal main = highest.truncate(0);
  // After 3.02 a main line gets 4 and a sub-line with step 0.01 gets 3.03. After 3.99 the sub-line
  // would become 4.00, which the next check refuses.
  const rt::Decimal next = sub_line ? (highest + rule.step).round(2) : (main + 1).round(2);
  // A sub-line that reached the next whole number would take the place of the next main line.
  if (sub_line && !main.is_zero() && next.truncate(0) != main)
    return Result::refused("Onder regel " + main.to_string() + " is geen ruimte voor nog een subregel.");
  // Sub-lines of the last main line stay allowed: at ceiling 999, 999.01 passes and 1000 is
  // refused.
  if (next >= rule.ceiling + 1)
    return Result::refused("Een document heeft ten hoogste " + rule.ceiling.truncate(0).to_string() +
                           " regels; er kan geen regel meer bij.");
  return Result::ok(next);
}

}  // namespace ovlogic
