#pragma once
// The queue kit of the shop connectors: what every channel (web shop, B2B portal, WooCommerce)
// does with its out- and in-queues, once for all of them.
//
// - The producer's write: one message as one new row (number first, then the fields, then the
//   insert), with status 1. A producer runs at the commit of the write that caused it (the
//   change triggers); a queueing that fails undoes nothing of that write and is told once, as
//   "<reason>|U moet uw handeling opnieuw uitvoeren.".
// - The status rules of every queue: 0 done, 1 to 5 pending (1 plus the failed attempts), 6 and
//   higher given up.
// - The send run: the rows in ascending number; a done row is purged when its date plus the
//   purge days lies before today; a given-up row is passed over; a pending row is sent, and the
//   first failure ends the run. A service that answers "too busy" (429, 503) is waited for as its
//   Retry-After says, else 2, 4 and 8 seconds, before the row counts as failed. The run stops
//   only between two rows. Its clock is the caller's, so that a test never sleeps.
// - One sender per queue over all workstations (SenderClaim), because the order of the
//   messages matters to the service: a second console is told that another sends.
// - The claim for imports: the next pending row that no other connection holds, taken without
//   waiting and read again once held.
// - Secrets: a stored envelope's PWD is empty; the sender fills it from the sealed setting as
//   it posts (with_service_password). A customer's new password is shown masked and cleared
//   from the row once its mail has gone (clear_sent_password).
//
// The six queue tables share their field names (ID or NUMMER, USER, OMSCHRIJVING, DATUM, TIJD,
// STATUS, BERICHT, ANTWOORD; CONTACTPERSOON and WACHTWOORD on the account queues): the kit finds
// them by name in the table's buffer, the number as the first field of its first key.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/core/date.h"
#include "runtime/data/file_manager.h"

namespace ovbase::connectors {

// ---- Status rules -------------------------------------------------------------------------

inline constexpr std::uint8_t queue_status_new = 1;
inline constexpr std::uint8_t queue_status_done = 0;
inline constexpr std::uint8_t queue_status_given_up = 6;

constexpr bool queue_done(int status) { return status == 0; }
constexpr bool queue_pending(int status) { return status >= 1 && status <= 5; }
constexpr bool queue_given_up(int status) { return status >= 6; }
// The status after an attempt that failed: one more, up to the field's highest.
constexpr std::uint8_t status_after_failure(int status) {
  return static_cast<std::uint8_t>(status >= 255 ? 255 : status < 1 ? 2 : status + 1);
}

// The web shop's change producers queue only while the channel is on for writes and the
// calling thread is not excluded from it (a run that writes what the shop already knows).
bool web_change_queueing_on();

// ---- The fields of a queue row ------------------------------------------------------------

class QueueRow {
public:
  // The fields of `row`, a buffer of one of the queue tables; a program fault when one is missing.
  explicit QueueRow(rt::Record& row);

  rt::Record& record() const { return row_; }
  const rt::Key& number_key() const { return *key_; }
  rt::FieldBase& number() const { return *number_; }
  rt::FieldBase& status() const { return *status_; }
  rt::FieldBase& date() const { return *date_; }
  rt::FieldBase& time() const { return *time_; }
  rt::FieldBase& user() const { return *user_; }
  rt::FieldBase& description() const { return *description_; }
  rt::FieldBase& message() const { return *message_; }
  rt::FieldBase& reply() const { return *reply_; }
  rt::FieldBase* contact() const { return contact_; }    // account queues only
  rt::FieldBase* password() const { return password_; }  // account queues only
  // A row another producer keeps in the queue (WEBSYNCOUT's feed-year declarations, SOORT not
  // 0): no send run sends, purges or counts it.
  bool foreign() const { return kind_ != nullptr && kind_->get_int() != 0; }

private:
  rt::Record& row_;
  rt::Key* key_ = nullptr;
  rt::FieldBase *number_ = nullptr, *status_ = nullptr, *date_ = nullptr, *time_ = nullptr, *user_ = nullptr,
                *description_ = nullptr, *message_ = nullptr, *reply_ = nullptr, *contact_ = nullptr,
                *password_ = nullptr, *kind_ = nullptr;
};

// ---- The producer's write -----------------------------------------------------------------

struct QueuedMessage {
  std::string description;   // cut to the field
  std::string message;       // the envelope or body; stored without trailing blanks
  std::int32_t contact = 0;  // account messages: the contact person
  std::string password;      // account messages: the new password, or the sign-off word
  // Further fields of the channel's own (WooCommerce's table, action and ids), set after the
  // number was taken.
  std::function<void(rt::Record&)> fill;
};

// Who queues, and when; by default the signed-on user and the clock.
struct QueueStamp {
  std::string user;
  rt::DateNum date = 0;
  rt::TimeNum time = 0;
};
QueueStamp queue_stamp_now();

enum class QueueFault : std::uint8_t {
  None,
  NoNumber,     // no row number could be taken (or the table not opened): nothing written
  NotInserted,  // the row could not be written: its number is left for the next message
};

struct Queued {
  QueueFault fault = QueueFault::None;
  std::int64_t number = 0;  // the row's number when queued
  std::string detail;       // the store's reason, for the log
  explicit operator bool() const { return fault == QueueFault::None; }
};

// Queues one message in the table of `queue` (a manager on the calling thread, open or not: it
// is opened for the write and closed after). Shows nothing: the producer says what failed in
// its own words through report_queue_failure.
Queued queue_message(rt::FileManager& queue, const QueuedMessage& message, const QueueStamp& stamp = queue_stamp_now());

// The one message of a producer that failed: `reason` without its trailing blanks, and on a
// new line "U moet uw handeling opnieuw uitvoeren.", under "Fout" with the stop icon.
std::string queue_failure_text(std::string_view reason);
void report_queue_failure(std::string_view reason);

// ---- Secrets ------------------------------------------------------------------------------

// The envelope with the first empty PWD element (any prefix) filled with `password`, escaped
// for XML; as it is when it has none. What is stored and logged keeps the element empty.
std::string with_service_password(std::string_view envelope, std::string_view password);

// A customer's new password as forms and traces show it: a star for each character.
std::string masked_password(std::string_view password);

// The mail a sent account row asks for: "Aan" (sign-up, with the password), "Af" (the word
// "Afmelden", any capitals) or none (blank, or the portal's "*").
std::optional<std::string> account_mail_kind(std::string_view password_field);

// After the account mail of a sent row went, or failed: the row read again by its number, the
// password blanked and the message emptied, so that the password is kept nowhere. False when the
// row could not be written (the store's message has been shown).
bool clear_sent_password(rt::FileManager& queue, std::int64_t number);

// ---- Sending -----------------------------------------------------------------------------

struct SendResult {
  enum class Kind : std::uint8_t {
    Sent,    // the service took the message: status 0
    Failed,  // refused or not delivered: the attempt counts, the run ends
    Busy,    // 429 or 503: wait and send the row again
    Kept,    // not delivered, and not counted as an attempt: the row stays as it was, the run ends
  };
  Kind kind = Kind::Failed;
  long retry_after = -1;  // Busy: the seconds the service asked for; -1 none
  std::string reply;      // stored in the row's reply (Sent and Failed), unless:
  bool store_reply = true;  // false: the row keeps the reply it had (no reply, or none worth keeping)
  std::string error;      // why it failed, for the caller's message
};

struct SendClock {
  std::function<rt::DateNum()> today;
  // Waits the seconds (or until the run is stopped: false).
  std::function<bool(std::chrono::seconds)> wait;
};
// The real clock; its wait looks at `stop` every tenth of a second.
SendClock send_clock(const std::atomic<bool>* stop);

struct SendProgress {
  std::int64_t number = 0;  // the row just handled
  int sent = 0, purged = 0, passed_over = 0;
  int pending = 0;  // pending rows not yet sent, as counted at the start less those sent
};

struct SendRun {
  int purge_days = 0;  // done rows whose date plus these days lies before today go; 0: none
  int busy_waits = 3;  // waits for a busy service before the row counts as failed
  // Posts the row of this number (the row is in the queue's buffer as read).
  std::function<SendResult(std::int64_t number)> send;
  // After a row was sent and stored as done: the account mail, the follow-ups.
  std::function<void(std::int64_t number)> after_sent;
  std::function<void(const SendProgress&)> progress;
  const std::atomic<bool>* stop = nullptr;
  SendClock clock;
};

struct SendSummary {
  int sent = 0, purged = 0, passed_over = 0;
  bool failed = false;   // a row failed and ended the run
  bool stopped = false;  // stopped between two rows
  std::int64_t failed_number = 0;
  std::string error;     // the failure's reason, or the store's
};

// Walks the queue of `queue` (a manager on the calling thread) once.
SendSummary run_send(rt::FileManager& queue, const SendRun& run);

// The queue's one sender over all workstations while the claim lives. `who` names this sender
// (the user) to a second console of the same program.
class SenderClaim {
public:
  SenderClaim(rt::FileManager& queue, std::string who);
  ~SenderClaim();
  SenderClaim(const SenderClaim&) = delete;
  SenderClaim& operator=(const SenderClaim&) = delete;

  bool held() const { return held_; }
  // Why not: another sends, or the store could not tell (Dutch, for a message box).
  const std::string& refusal() const { return refusal_; }

private:
  rt::FileManager& queue_;
  std::string key_;
  bool held_ = false;
  std::string refusal_;
};

// ---- Importing --------------------------------------------------------------------------

// The next pending row (status 1 to 5, in number order) that no other connection holds, held
// for this manager (until queue.release()) and read again once held, in the queue's buffer;
// nullopt when there is none. Waits for nobody.
std::optional<std::int64_t> claim_next_pending(rt::FileManager& queue);

}  // namespace ovbase::connectors
