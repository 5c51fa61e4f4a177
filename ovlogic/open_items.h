#pragma once
// The open items of debtors or creditors at a reference date, gathered from the ledger into a
// work table of OPENPOSTEN rows on the data server. Each run names a work table of its own, so
// that two windows, threads or workstations never share one.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

struct OPENPOSTEN;

namespace rt::data {
class TableStore;
}

namespace ovlogic {

// A work table of open items, by name, opened (made when missing) on the calling thread's
// connection to the data server.
class OpenItemsFile {
public:
  explicit OpenItemsFile(std::string name);
  ~OpenItemsFile();
  OpenItemsFile(const OpenItemsFile&) = delete;
  OpenItemsFile& operator=(const OpenItemsFile&) = delete;

  bool usable() const { return table_ != nullptr; }
  const std::string& name() const { return name_; }
  bool add(const OPENPOSTEN& row);
  // Every row in the order the rows were added; false when the table could not be read.
  bool each(const std::function<void(const OPENPOSTEN&)>& take);
  // Removes the table; the object is then unusable.
  void remove();

private:
  std::string name_;
  std::unique_ptr<rt::data::TableStore> table_;
};

// Builds the work table of open items of `kind` (as collect_open_items takes it) at `date` on a
// thread of its own, under a name of its own, so that two runs never share a table. The window
// asks done() on its timer. The destructor stops the worker (which leaves off at its next step
// or debtor) and waits for it before it removes the table, so that a window closed while the
// table is being written neither waits for the whole table nor removes it under the writer.
class OpenItemsWorker {
public:
  OpenItemsWorker(std::string kind, rt::DateNum date);
  ~OpenItemsWorker();
  OpenItemsWorker(const OpenItemsWorker&) = delete;
  OpenItemsWorker& operator=(const OpenItemsWorker&) = delete;

  const std::string& table_name() const { return name_; }
  rt::DateNum date() const { return date_; }
  // Whether the worker has finished (also when it could not read the ledger, or was stopped).
  bool done() const;
  // Waits for the worker; false when it did not finish within `limit`.
  bool wait(std::chrono::milliseconds limit = std::chrono::minutes(10)) const;
  // Asks the worker to leave off; it is done at its next step or debtor, its table unfinished.
  void stop();

private:
  struct State {
    mutable std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::stop_source stop;
  };
  std::string name_;
  rt::DateNum date_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Fills `file` with one row per open item of `kind` at `date`: the ledger lines of the fiscal
// year of `date`, dated on or before it, that carry a relation and stand on a control account,
// summed per relation and invoice, where the balance is not 0 (debit positive). The control
// accounts are those of the relation groups of the kind and the relations' own accounts:
//   "D" debtors, "C" creditors, "B" both,
//   "A" debtors for the reminder run, without those that take no reminders (REL:GEENAANMANING):
//       each item also with the dates of the reminders of levels 1 to 4 sent for it on or
//       before `date`, and as due date that of its last reminder;
//   a relation number in digits: that relation's items on its own control account.
// A row holds the relation and its name, the invoice, debit, credit and balance in the base
// currency and in the item's own currency, date, document number, due date, payment condition
// and currency of the item's first document, and the payment discount its condition grants.
// False when the ledger could not be read or a row not written, or when `stop` was asked: a
// worker that builds the table for a window checks it between the steps of its reading and
// between the debtors it writes, and leaves the rest unwritten.
bool collect_open_items(std::string_view kind, rt::DateNum date, OpenItemsFile& file, std::stop_token stop = {});
bool collect_open_items(char kind, rt::DateNum date, OpenItemsFile& file, std::stop_token stop = {});

// The control account of `relation`: its own, else its group's; 0 when it has neither.
std::int32_t relation_account(std::int32_t relation);

// The open receivable of `relation` at `date` (the balance of its open items in the base
// currency) plus `amount`, when that exceeds its credit limit; nullopt within the limit or
// without one.
struct CreditExcess {
  rt::Decimal limit, exposure;
};
std::optional<CreditExcess> credit_excess(std::int32_t relation, const rt::Decimal& amount, rt::DateNum date);

}  // namespace ovlogic

namespace Ovlogic {

// The open items of `kind` (see collect_open_items) at the day number in `date`, into the work
// table named `file_name` (made when missing); the name comes with the call, never from the
// process-wide work-file name, so that runs on several threads keep their files apart. When done,
// also when called on the caller's own thread and also when nothing could be read, the entry of
// the running thread in GLO:WACHTTHREAD is set. The caller removes the table.
void PROCESSOPENPOSTEN(std::string_view kind, std::string_view date, std::string_view file_name);

// Asks the reference date, proposing the booking date; 0 when cancelled.
rt::DateNum GETPEILDATUM();

// The relation's receivable or payable account (see relation_account).
std::int32_t GETRELATIEREKENING(std::int32_t relation);

// Whether the open receivable of `relation` at the booking date (else today) plus `amount` (including VAT, base currency) exceeds
// its credit limit: then the user is told limit and exposure and the answer is 1. `confirm` (the
// order confirmation and pick list pass 1) changes nothing: the callers that pass it ignore the
// answer.
std::uint8_t CHECKKREDIETRUIMTE(std::int32_t relation, const rt::Decimal& amount, std::uint8_t confirm = 0);

}  // namespace Ovlogic
