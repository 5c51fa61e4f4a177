/*
 * Stores messages as rows of a queue table, sends them in number order and hands pending rows to
 * importers. Each operation lays a QueueRow over the manager's one record buffer, so whatever
 * reads another row into that buffer changes what the row's fields return. The status ties the
 * steps together: queue_message writes 1, run_send turns it into 0 or raises it after a failed
 * attempt, and a later run may purge the row once it is done. run_send does not look for a
 * SenderClaim itself; its caller has to hold one for as long as the run lasts.
 */
#include "ovbase/connectors/queue.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/status.h"
#include "runtime/data/transaction.h"

namespace ovbase::connectors {

namespace {

using rt::FileManager;
using rt::data::Status;

// A missing required field throws, since the table definition then does not fit the kit; a missing
// optional one comes back as null, which callers test before use.
rt::FieldBase* field_of(rt::Record& row, std::string_view name, bool required) {
  rt::FieldBase* f = row.find(name);
  if (f == nullptr && required)
    throw std::logic_error("queue table " + std::string(row.def().label()) + " has no field " + std::string(name));
  return f;
}

bool same_word(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal takes its length from `a` alone. The casts
  // matter too: tolower is undefined for a negative char.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Keeps a manager open for one operation of the kit, however it ends.
class OpenForKit {
public:
  explicit OpenForKit(FileManager& f) : f_(f), status_(f.try_open()) {}
  ~OpenForKit() {
    // Closes only what this object opened: after a failed open there is nothing to give back.
    if (status_ == Status::Ok) f_.close();
  }
  OpenForKit(const OpenForKit&) = delete;
  OpenForKit& operator=(const OpenForKit&) = delete;
  Status status() const { return status_; }

private:
  FileManager& f_;
  Status status_;
};

// The row of this number into the buffer.
Status fetch_number(FileManager& queue, const QueueRow& row, std::int64_t number) {
  row.record().clear();
  row.number().set_int(number);
  return queue.try_fetch(row.number_key());
}

// The first row whose number is above `after`, into the buffer.
Status next_after(FileManager& queue, const QueueRow& row, std::int64_t after) {
  row.record().clear();
  // Seeks by number instead of continuing from the last position, so a loop can go on after a
  // callback has moved the buffer. After 17 it seeks from 18 and finds 20 when 18 and 19 are gone.
  row.number().set_int(after + 1);
  queue.set_from(row.number_key());
  return queue.try_next();
}

std::string xml_escaped(std::string_view text) {
  std::string out;
  // Reads the input once and appends to a separate string, so the ampersand of an entity just
  // written is not escaped again: "a&<" becomes "a&amp;&lt;".
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

// The senders of this process, by queue file, for the second console's message.
struct SenderRegister {
  std::mutex mutex;
  std::map<std::string, std::string> who;
};
// Built at the first call, which the language makes safe between threads; its contents are guarded
// by the mutex, which every user must lock.
SenderRegister& sender_register() {
  static SenderRegister r;
  return r;
}

// The hold that stands for the queue as a whole: no row has this number.
constexpr rt::data::RowId whole_queue = -1;

}  // namespace

bool web_change_queueing_on() { return GLO::WEBSYNCOUTDIRECT.load() != 0 && GLO::WEBSYNCEXCLUDE == 0; }

QueueRow::QueueRow(rt::Record& row) : row_(row) {
  if (row.keys().empty()) throw std::logic_error("queue table " + std::string(row.def().label()) + " has no key");
  key_ = row.keys().front();
  // The number is taken by its place in the key, not by name, so tables that name it differently
  // work alike. The pointers kept here lead into the row's own fields: a QueueRow must not outlive
  // its buffer.
  number_ = key_->parts().front().field;
  status_ = field_of(row, "STATUS", true);
  date_ = field_of(row, "DATUM", true);
  time_ = field_of(row, "TIJD", true);
  user_ = field_of(row, "USER", true);
  description_ = field_of(row, "OMSCHRIJVING", true);
  message_ = field_of(row, "BERICHT", true);
  reply_ = field_of(row, "ANTWOORD", true);
  contact_ = field_of(row, "CONTACTPERSOON", false);
  password_ = field_of(row, "WACHTWOORD", false);
  kind_ = field_of(row, "SOORT", false);
}

QueueStamp queue_stamp_now() {
  return {.user = rt::rtrimmed(GLO::USER.get()), .date = rt::today(), .time = rt::clock_time()};
}

Queued queue_message(FileManager& queue, const QueuedMessage& message, const QueueStamp& stamp) {
  const QueueRow row(queue.buffer());
  OpenForKit open(queue);
  if (open.status() != Status::Ok) return {.fault = QueueFault::NoNumber, .detail = std::string(rt::data::status_text(open.status()))};
  // The number first: the message is numbered before anything else of it is filled.
  queue.prime_record();
  // A number still zero after priming means none was taken, so the function leaves before filling
  // or inserting anything.
  if (row.number().get_int() == 0) return {.fault = QueueFault::NoNumber, .detail = queue.refused_text()};
  row.user().set_text(stamp.user);
  row.description().set_text(message.description);
  if (rt::FieldBase* c = row.contact()) c->set_int(message.contact);
  if (rt::FieldBase* p = row.password()) p->set_text(message.password);
  row.date().set_int(stamp.date);
  row.time().set_int(stamp.time);
  row.status().set_int(queue_status_new);
  row.message().set_text(rt::rtrim(message.message));
  row.reply().set_text("");
  // Runs after the standard fields and before the insert: what it sets overrides them and is
  // stored in the same write.
  if (message.fill) message.fill(row.record());
  Status inserted;
  {
    // At the commit of the write that caused the message: its failure is this producer's to
    // tell, and keeps that write.
    rt::Transaction::OwnFailures own;
    inserted = queue.try_insert();
  }
  if (inserted != Status::Ok) return {.fault = QueueFault::NotInserted, .detail = std::string(rt::data::status_text(inserted))};
  return {.number = row.number().get_int()};
}

std::string queue_failure_text(std::string_view reason) {
  return std::string(rt::rtrim(reason)) + "|U moet uw handeling opnieuw uitvoeren.";
}

void report_queue_failure(std::string_view reason) {
  rt::message_service()->show({.title = "Fout",
                               .text = queue_failure_text(reason),
                               .icon = rt::MessageIcon::Stop,
                               .buttons = rt::MessageButtons::Ok});
}

std::string with_service_password(std::string_view envelope, std::string_view password) {
  for (std::size_t at = envelope.find('<'); at != std::string_view::npos; at = envelope.find('<', at + 1)) {
    const std::size_t end = envelope.find('>', at);
    if (end == std::string_view::npos) break;
    std::string_view tag = envelope.substr(at + 1, end - at - 1);
    const bool closed_at_once = !tag.empty() && tag.back() == '/';
    // The slash goes first, then the blanks before it: "ns:PWD /" becomes "ns:PWD", the name both
    // written tags need.
    if (closed_at_once) tag.remove_suffix(1);
    while (!tag.empty() && tag.back() == ' ') tag.remove_suffix(1);
    if (tag.empty() || tag.front() == '/' || tag.front() == '?' || tag.front() == '!') continue;
    const std::size_t colon = tag.rfind(':');
    if (tag.substr(colon == std::string_view::npos ? 0 : colon + 1) != "PWD") continue;
    const std::string name(tag);
    std::string out(envelope.substr(0, at));
    if (closed_at_once) {
      // An element closed at once has no room for text, so it is written out as an opening and a
      // closing tag around the password.
      out += "<" + name + ">" + xml_escaped(password) + "</" + name + ">";
      out += envelope.substr(end + 1);
      return out;
    }
    const std::string closing = "</" + name + ">";
    if (envelope.substr(end + 1, closing.size()) != closing) continue;  // not empty: left alone
    out += envelope.substr(at, end + 1 - at);
    out += xml_escaped(password);
    out += envelope.substr(end + 1);
    return out;
  }
  return std::string(envelope);
}

std::string masked_password(std::string_view password) {
  return std::string(rt::char_count(rt::rtrim(password)), '*');
}

std::optional<std::string> account_mail_kind(std::string_view password_field) {
  const std::string_view p = rt::ltrim(rt::rtrim(password_field));
  // Both ends are trimmed before the compare, so a field padded with blanks counts as empty and "
  // afmelden " still gives "Af".
  if (p.empty() || p == "*") return std::nullopt;
  if (same_word(p, "Afmelden")) return "Af";
  return "Aan";
}

bool clear_sent_password(FileManager& queue, std::int64_t number) {
  const QueueRow row(queue.buffer());
  OpenForKit open(queue);
  if (open.status() != Status::Ok) return false;
  if (fetch_number(queue, row, number) != Status::Ok) return false;
  if (rt::FieldBase* p = row.password()) p->set_text("");
  row.message().set_text("");
  return queue.update() == rt::Severity::Benign;
}

SendClock send_clock(const std::atomic<bool>* stop) {
  return {.today = [] { return rt::today(); },
          .wait = [stop](std::chrono::seconds how_long) {
            // The steady clock keeps the wait its full length when the system time is changed.
            // With a null `stop` the wait cannot be cut short.
            const auto until = std::chrono::steady_clock::now() + how_long;
            while (std::chrono::steady_clock::now() < until) {
              if (stop != nullptr && stop->load()) return false;
              std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            return stop == nullptr || !stop->load();
          }};
}

SendSummary run_send(FileManager& queue, const SendRun& run) {
  const QueueRow row(queue.buffer());
  SendSummary summary;
  OpenForKit open(queue);
  if (open.status() != Status::Ok) {
    summary.failed = true;
    summary.error = "De wachtrij " + queue.file_name() + " kan niet worden geopend.";
    return summary;
  }
  SendProgress progress;
  // A separate pass before the sending, so that progress can show from the first row how many are
  // still to go.
  for (Status s = next_after(queue, row, 0); s == Status::Ok; s = queue.try_next())
    if (!row.foreign() && queue_pending(static_cast<int>(row.status().get_int()))) ++progress.pending;

  // Read once, so that a run passing midnight judges all its rows by the same day.
  const rt::DateNum today = run.clock.today ? run.clock.today() : rt::today();
  const auto tell = [&](std::int64_t number) {
    progress.number = number;
    progress.sent = summary.sent;
    progress.purged = summary.purged;
    progress.passed_over = summary.passed_over;
    if (run.progress) run.progress(progress);
  };
  const auto store_failed = [&](std::int64_t number) {
    summary.failed = true;
    summary.failed_number = number;
    summary.error = "Het bericht " + std::to_string(number) + " kan niet worden bijgewerkt.";
  };

  std::int64_t last = 0;
  while (true) {
    if (run.stop != nullptr && run.stop->load()) {
      summary.stopped = true;
      break;
    }
    const Status s = next_after(queue, row, last);
    if (s != Status::Ok) {
      if (s != Status::RecordNotAvailable && s != Status::NoRecord) {
        summary.failed = true;
        summary.error = "De wachtrij " + queue.file_name() + " kan niet worden gelezen.";
      }
      break;
    }
    // Moves on before the row is judged, because each `continue` below relies on it: without this
    // the same row would be found again for ever.
    last = row.number().get_int();
    const int status = static_cast<int>(row.status().get_int());
    if (row.foreign()) {
      ++summary.passed_over;
      tell(last);
      continue;
    }
    if (queue_done(status)) {
      const auto date = static_cast<rt::DateNum>(row.date().get_int());
      // With 30 purge days a row of day 100 is kept on day 130 and goes on day 131.
      if (run.purge_days > 0 && date + run.purge_days < today) {
        if (queue.try_delete_record() != Status::Ok) {
          store_failed(last);
          break;
        }
        ++summary.purged;
      }
      tell(last);
      continue;
    }
    if (queue_given_up(status)) {
      ++summary.passed_over;
      tell(last);
      continue;
    }

    SendResult result;
    // With three waits and no time given by the service it waits 2, 4 and 8 seconds, and a fourth
    // Busy counts as a failure. A given time of 0 is honoured as no delay.
    for (int waits = 0;; ++waits) {
      result = run.send(last);
      if (result.kind != SendResult::Kind::Busy) break;
      if (waits >= run.busy_waits) {
        // Still too busy after every wait: the attempt counts as failed.
        result.kind = SendResult::Kind::Failed;
        if (result.error.empty()) result.error = "De dienst is bezet; probeer het later opnieuw.";
        break;
      }
      const long seconds = result.retry_after >= 0 ? result.retry_after : 2L << waits;
      if (run.clock.wait && !run.clock.wait(std::chrono::seconds(seconds))) {
        result.kind = SendResult::Kind::Kept;
        summary.stopped = true;
        break;
      }
    }
    // A stop during the wait leaves here without a failure and with the row untouched. A Kept from
    // the sender itself goes on and ends the run as failed, its status still unchanged.
    if (result.kind == SendResult::Kind::Kept && summary.stopped) break;

    if (result.kind != SendResult::Kind::Kept) {
      // The sender may have used the buffer: the row is read again by its number.
      if (fetch_number(queue, row, last) != Status::Ok) {
        store_failed(last);
        break;
      }
      const bool sent = result.kind == SendResult::Kind::Sent;
      // Counts from the status read before the send: 1 becomes 2, and a row at 5 becomes 6, which
      // later runs pass over.
      row.status().set_int(sent ? queue_status_done : status_after_failure(status));
      if (result.store_reply) row.reply().set_text(result.reply);
      if (queue.try_update() != Status::Ok) {
        store_failed(last);
        break;
      }
    }
    if (result.kind != SendResult::Kind::Sent) {
      summary.failed = true;
      summary.failed_number = last;
      summary.error = result.error;
      tell(last);
      break;
    }
    ++summary.sent;
    --progress.pending;
    // Called once the row is stored as done. It may reuse the buffer, as clear_sent_password does,
    // so what follows works with `last` and not with the row.
    if (run.after_sent) run.after_sent(last);
    tell(last);
  }
  return summary;
}

SenderClaim::SenderClaim(FileManager& queue, std::string who) : queue_(queue) {
  if (queue_.try_open() != Status::Ok) {
    refusal_ = "De wachtrij " + queue_.file_name() + " kan niet worden geopend.";
    return;
  }
  key_ = queue_.file_name();
  // Holds a number no row has, so the claim stands for the queue without locking any message in
  // it. The manager stays open until the destructor releases the hold.
  const Status s = queue_.table_store()->hold(whole_queue);
  if (s == Status::Ok) {
    held_ = true;
    std::lock_guard lock(sender_register().mutex);
    sender_register().who[key_] = std::move(who);
    return;
  }
  if (s == Status::RecordLocked) {
    std::lock_guard lock(sender_register().mutex);
    // The register knows only this process's senders; for one elsewhere no name is found and the
    // general text is used.
    const auto it = sender_register().who.find(key_);
    refusal_ = it != sender_register().who.end() && !it->second.empty()
                   ? "De berichten worden al verzonden door " + it->second + ".|Wacht tot dat klaar is."
                   : "De berichten worden al verzonden vanaf een andere werkplek.|Wacht tot dat klaar is.";
  } else {
    refusal_ = "Er kan niet worden vastgesteld of de berichten al worden verzonden.";
  }
  queue_.close();
}

SenderClaim::~SenderClaim() {
  if (held_) {
    {
      std::lock_guard lock(sender_register().mutex);
      // The name goes before the hold is released. The other way round, a new sender could claim
      // the queue in between and have its own name erased.
      sender_register().who.erase(key_);
    }
    if (queue_.table_store() != nullptr) queue_.table_store()->release(whole_queue);
    queue_.close();
  }
}

std::optional<std::int64_t> claim_next_pending(FileManager& queue) {
  const QueueRow row(queue.buffer());
  // Left open on return, unlike the other operations, because the caller still needs the row and
  // its hold.
  if (!queue.opened() && queue.try_open() != Status::Ok) return std::nullopt;
  std::int64_t last = 0;
  while (next_after(queue, row, last) == Status::Ok) {
    last = row.number().get_int();
    if (!queue_pending(static_cast<int>(row.status().get_int()))) continue;
    const Status held = queue.try_hold();
    if (held == Status::RecordLocked) continue;
    if (held != Status::Ok) return std::nullopt;
    // Held now; another may have imported it between the read and the hold.
    if (queue.try_reget(queue.position()) != Status::Ok || !queue_pending(static_cast<int>(row.status().get_int()))) {
      // Gives back the hold on a row that is no longer pending before trying the next, so that the
      // caller ends up holding only the row it is given.
      queue.release();
      continue;
    }
    return last;
  }
  return std::nullopt;
}

}  // namespace ovbase::connectors
