#pragma once
// Finalising and posting a sales invoice: the open invoice gets its number and date, its due
// date, payment discount and frozen rate, one VAT line per VAT code, and one journal document
// in the sales journal with a line per ledger account and the debtor line, all in one
// transaction under the invoice's reservation. The figures come from the one VAT calculator
// (ovlogic/money), so the posting books what the form and the printed invoice show.
//
// The invoice is the one whose VKF:ID is in the thread's VERKOOPFACTUUR buffer; it is read again
// once reserved, so a stale buffer is never written back. Runs on the caller's thread with its
// buffers; afterwards the buffer holds the invoice as posted, or as read with the new number and
// date after a failure, when nothing is stored.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ovlogic/reservations.h"
#include "ovlogic/settings.h"
#include "runtime/core/date.h"
#include "runtime/core/messages.h"
#include "runtime/data/open_guard.h"

namespace ovtrade::invoicing {

struct PostingOutcome {
  bool posted = false;
  // Why not, in Dutch, for the one box "Fout tijdens verwerking"; empty when posted.
  std::string error;
  // Notices that did not stop the posting (a favourite that could not be stored, under
  // "Melding"), in order.
  std::vector<rt::Message> notices;
};

// The posting without a word to the user, for runs and tests.
PostingOutcome post_sales_invoice(std::int32_t number, rt::DateNum date);

// Tells the user what the posting had to say: its notices, then a failure in one box
// "Fout tijdens verwerking". True when the invoice was posted.
bool tell_posting(const PostingOutcome& outcome);

// Keeps the tables a posting uses open on the calling thread while it lives, for a run that
// posts invoice after invoice: on a data server every opening of a table asks for its
// definition. It holds no rows, and no reservation but the one of the invoice it was told it
// posts next (post_next), between postings; each posting reads what it needs in its own
// transaction, as without it, except the administration's settings: those the postings ask for
// are read once while it lives, so a setting changed meanwhile counts from the next run on; and
// the ledger accounts, VAT codes and sales journal that a posting of the run has booked on, as
// that posting read them: booked on, they can no longer be removed, and a change to them (an
// account that expires, a VAT code's percentage) counts from the next run on, as a setting's does.
class PostingTables {
public:
  PostingTables();
  ~PostingTables();
  PostingTables(const PostingTables&) = delete;
  PostingTables& operator=(const PostingTables&) = delete;

  // The innermost one living on the calling thread, or null.
  static PostingTables* current();
  // The setting `key` of the open administration, without its blanks, as the run first read it.
  const std::string& setting(std::string_view key);
  // What the run's committed postings booked on.
  struct Booked;
  Booked& booked() { return *booked_; }
  // The reads a posting makes, kept over the run with the records they read into.
  struct Reads;
  Reads& reads() { return *reads_; }
  // The invoice (VKF:ID) the run posts after the one it posts now, 0 for none: the posting that
  // commits takes its reservation in the same commit that ends its own, and the next posting of
  // that invoice finds it reserved. A reservation so taken that the run does not post is given
  // up when the next posting is of another invoice, or when the run ends.
  void post_next(std::int32_t id) { next_ = id; }
  std::int32_t next() const { return next_; }
  // The invoice whose reservation the last commit took, handed to the caller; 0 for none.
  std::int32_t take_reserved() { return std::exchange(reserved_, 0); }
  void reserved(std::int32_t id) { reserved_ = id; }

private:
  std::unique_ptr<Booked> booked_;
  std::optional<rt::OpenGuard> tables_;
  std::unique_ptr<Reads> reads_;
  ovlogic::ReservationRegister register_;
  ovlogic::SettingsTableOpen settings_open_;
  std::map<std::string, std::string, std::less<>> settings_;
  PostingTables* outer_ = nullptr;
  std::int32_t next_ = 0;
  std::int32_t reserved_ = 0;
};

}  // namespace ovtrade::invoicing

namespace Ovtrade {

// The posting with the program's message service: the notices, then the failure in one box
// "Fout tijdens verwerking". 0 posted, 1 not.
std::uint8_t PROCESSVERKOOPFACTUUR(std::int32_t number, rt::DateNum date);

}  // namespace Ovtrade
