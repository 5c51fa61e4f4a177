#pragma once
// What the reminder run and the account statement run share, without a window: the work table
// of open items built on a worker thread of its own, the debtors it lists, the address a
// reminder goes to, the level an item gets next, and the reminder run itself: per ticked
// debtor its reminders and their invoice rows stored in one transaction, then its documents in
// a fixed order, then its follow-up activity. A debtor whose rows cannot be stored keeps none
// and is named in the run's outcome; the run goes on with the next.

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "ovbase/connectors/payment_request.h"
#include "ovlogic/open_items.h"
#include "ovprint/document_outcome.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/core/messages.h"

struct OPENPOSTEN;

namespace ovledger::receivables {

// ------------------------------------------------------------------------------------------
// The work table on a worker thread.

// The worker that builds it is the open-items rules' own (ovlogic/open_items.h).
using OpenItemsWorker = ovlogic::OpenItemsWorker;

// ------------------------------------------------------------------------------------------
// The work table read.

// One open item of the work table, as the runs use it.
struct OpenItem {
  std::int32_t relation = 0, id = 0, invoice = 0;
  rt::DateNum date = 0, due = 0;
  std::int16_t age = 0, overdue = 0;
  rt::Decimal balance{0}, balance_foreign{0};
  std::array<rt::DateNum, 4> reminded{};  // levels 1 to 4, 0 where none was sent
};
OpenItem open_item(const OPENPOSTEN& row);

// The level an item gets next: the first of 1 to 4 without a reminder date; 0 when all four
// have one (the item has left the dunning track).
int next_level(const OpenItem& item);

// The open items of the work table per debtor, each debtor's in invoice order, and the debtors
// in the order the table first names them, without the one-time debtor.
struct WorkTable {
  std::vector<std::int32_t> debtors;
  std::map<std::int32_t, std::vector<OpenItem>> items;
  bool read = false;  // false: the table could not be read
};
WorkTable read_work_table(const std::string& name, std::int32_t one_time_debtor);

// The one-time debtor of the administration ("Eenmaligedebiteur"); 0 when none.
std::int32_t one_time_debtor();

// Whether item `id` has a dispute note ("DVF").
bool disputed(std::int32_t id);

// Where a reminder or statement of `relation` is mailed to: the reminder contact's address,
// else the invoice contact's, else the relation's own; empty when none.
std::string reminder_address(std::int32_t relation);

// ------------------------------------------------------------------------------------------
// The settings of the reminder run.

struct LevelSettings {
  int term = 14;  // days; a stored 0 reads 14
  std::uint8_t print_layout = 0, mail_layout = 0;
  bool invoice_copies = false;
};
struct FollowUp {
  bool on = false;
  std::uint8_t kind = 0, marker = 0;
  std::string subject;
  rt::DateNum date = 0;  // not stored: tomorrow at every opening
};
struct DunningSettings {
  std::array<LevelSettings, 4> levels;
  bool copy_letter = false, pdf_copy = false;
  FollowUp follow_up;
};
// Read from the administration's settings, the follow-up date tomorrow.
DunningSettings read_dunning_settings();
void store_dunning_settings(const DunningSettings& settings);

// ------------------------------------------------------------------------------------------
// The documents a run sends, each through one call, so that a test records what goes out and in
// which order. The default calls the documents and the payment-request service.

// A call of the reminder letter: as paper, as a PDF archive copy (`archive` "A"), as a copy
// marked so, or mailed to `address` with the level's invoice copies.
struct LetterCall {
  std::int32_t reminder = 0;
  int level = 0;
  std::uint8_t layout = 0;
  bool copy = false;
  std::string archive, address;
  bool attach_invoices = false;
};

// A call of the account statement: its layout, flags, reference date and target (empty the
// printer, an address mails it, "ARCHIEF" the archive copy alone), with or without a payment
// request.
struct StatementCall {
  std::int32_t relation = 0;
  std::uint8_t layout = 0;
  bool overdue_only = false, disputed = false;
  rt::DateNum date = 0;
  std::string target;
  bool payment_request = false;
};

class DunningDocuments {
public:
  virtual ~DunningDocuments() = default;
  // The statement from the work table the thread names; whether it was produced (not cancelled).
  virtual bool statement(const StatementCall& call);
  // Prints a copy of invoice `invoice` in `layout` on the current printer; false when the
  // invoice is not there.
  virtual bool invoice_copy(std::int32_t invoice, std::uint8_t layout);
  // Asks the payment request of the reminder in the AANMANING buffer; the request's token,
  // empty when none was made.
  virtual std::string payment_request(const ovbase::PaymentRequest& request);
  // Whether the program has the payment-request service.
  virtual bool payment_requests_available();
  virtual ovprint::DocumentOutcome letter(const LetterCall& call);
  virtual void tell(const rt::Message& message);
};

// ------------------------------------------------------------------------------------------
// The reminder run.

// One reminder the run made for a debtor: its level, number, due date, covered invoices and
// their total, and whether one of them is in a foreign currency.
struct LevelReminder {
  int level = 0;
  std::int32_t id = 0;
  rt::DateNum due = 0;
  std::vector<std::int32_t> invoices;
  rt::Decimal total{0};
  bool foreign = false;
};

// What the run did for one debtor: done (its reminders stored, possibly none), or not stored
// with the reason; the documents that did not go out, each as "level n: why".
struct DebtorOutcome {
  std::int32_t relation = 0;
  std::string name;
  bool stored = false;
  std::string failure;
  std::vector<LevelReminder> reminders;
  std::vector<std::string> failed_documents;
};

// The reminders of one debtor's items at `date`, not yet stored: the items that are disputed or
// past level 4 left out, one reminder per level in level order with its items in invoice order.
std::vector<LevelReminder> plan_reminders(const std::vector<OpenItem>& items, rt::DateNum date,
                                          const DunningSettings& settings, const std::vector<std::int32_t>& disputed_ids);

// Stores the planned reminders of `relation` with their invoice rows in one transaction,
// numbering them; on a failure nothing is stored and the answer is the reason.
std::string store_reminders(std::int32_t relation, rt::DateNum date, std::vector<LevelReminder>& reminders,
                            const std::vector<OpenItem>& items);

// The run over the ticked debtors, in the order given: per debtor stored, then documents,
// then the follow-up activity. The outcome per debtor in the same order.
std::vector<DebtorOutcome> run_reminders(const std::vector<std::int32_t>& ticked, const WorkTable& table,
                                         rt::DateNum date, const DunningSettings& settings, DunningDocuments& documents);

// The lines of the closing list: each debtor not stored, with why, and each document that did
// not go out; empty when everything went.
std::vector<std::string> closing_lines(const std::vector<DebtorOutcome>& outcomes);

// ------------------------------------------------------------------------------------------
// The account statement run.

struct StatementSettings {
  std::uint8_t print_layout = 0, mail_layout = 0;
  bool overdue_only = false, disputed = false, archive = false;
  FollowUp follow_up;
};
StatementSettings read_statement_settings();
void store_statement_settings(const StatementSettings& settings);

// One statement per ticked debtor, in the order given: mailed (with a payment request where the
// debtor takes one) or printed, and then, printed or not, its archive copy. The debtors whose
// statement was produced, in order; each of them gets its follow-up activity.
std::vector<std::int32_t> run_statements(const std::vector<std::int32_t>& ticked, rt::DateNum date,
                                         const StatementSettings& settings, DunningDocuments& documents);

// The follow-up activity of `relation` (the reminder and statement runs make one per processed
// debtor while it is on); false, with the message told, when it could not be stored.
bool add_follow_up(std::int32_t relation, const FollowUp& follow_up, DunningDocuments& documents);

}  // namespace ovledger::receivables
