#pragma once
// The WooCommerce sender and order fetch: WCSEND posts one queued row of WCOUT to the shop's
// REST interface and keeps the id mapping WCKOPPELING in step with what the shop created or
// deleted; wc_send_run walks the queue with the queue kit's send run; WCGETORDERS fetches the
// orders that wait for processing, page by page, into WCIN, each with its order as an XML
// document ("Order" holding "Header", "Detail" per line and "Btw" per tax line).
//
// What the shop gets and what a row keeps:
// - The method follows the action: 1 create (POST), 2 change (PUT), 3 delete (DELETE, with
//   "?force=true"); the shop id of articles, categories and brands is looked up in the mapping
//   at send time. No request goes out without an id where the shop needs one: a change of an
//   object the shop lacks is sent as its create, and a delete of one is done here alone.
// - An article is looked up by its code ("/products?sku=") before it is created, a category or
//   brand by its slug, so that a create whose reply was lost (the shop made it, the answer never
//   came) makes no second one: the one found is mapped and changed.
// - A transfer that failed leaves the row as it was and ends the run. 401 and 403 end the run
//   with a message about the key and count no attempt; 404 of a delete counts as done; 429 and
//   503 are waited for as the queue kit waits (stoppable, at most two minutes per row); any
//   other refusal counts an attempt, so that no row blocks every later run.
// - The key pair goes only into the Authorization header (WC::AUTH, in memory only); the
//   connector log writes it as "***".

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ovbase/connectors/queue.h"

namespace ovbase::connectors {

// Sends the WCOUT row of that number on the calling thread. 0: sent and accepted, no such row,
// or the transfer failed (after its message); otherwise the status of the shop's refusal. A
// busy shop (429, 503) is waited for as the send run waits, on the real clock.
std::int16_t WCSEND(std::int32_t number);
// The same on the caller's clock (whose wait may be stopped), waiting at most `busy_waits` times.
std::int16_t wc_send(std::int32_t number, const SendClock& clock, int busy_waits = 3);

// Fetches the orders waiting for processing into WCIN; tells what failed in one message.
void WCGETORDERS();

// One row sent, as the send run takes it.
struct WcSent {
  SendResult result;
  long status = 0;  // the shop's answer; 0 when none came or no request was needed
};
// Sends the row (read in a buffer of its own) and stores what the shop answered: the mapping,
// the shop id found and the reply, and with `count` the row's status too. With `count` off the
// status is the caller's (the send run stores it).
WcSent wc_send_row(std::int64_t number, bool count);

struct WcSendRun {
  const std::atomic<bool>* stop = nullptr;
  SendClock clock;  // empty: the real one, stopped by `stop`
  std::function<void(const SendProgress&)> progress;
  int purge_days = 0;  // done rows older than this go (WC::DELETEOUT in the console)
  bool tell = true;    // the failure's one message box
};
struct WcSendSummary {
  SendSummary run;
  std::string refusal;  // another workstation sends: nothing was done
};
// The queue once, in number order, while this workstation is its one sender.
WcSendSummary wc_send_run(const WcSendRun& run);

// ---- Orders -----------------------------------------------------------------------------

// One order of the shop as the fetch reads it: the fields of its header (the billing and
// shipping groups under their names), its lines and its tax lines, each as (name, text) in the
// order of the document.
struct WcOrder {
  using Fields = std::vector<std::pair<std::string, std::string>>;
  std::int32_t id = 0;
  std::int32_t number = 0;
  std::string date_created;
  std::string company, first_name, last_name;
  Fields header, billing, shipping;
  std::vector<Fields> lines, taxes;
};

// The orders of one page of the shop's reply (a JSON array); nullopt with the reason when the
// reply is no such array, or an order lacks its id or holds a member of the wrong kind.
std::optional<std::vector<WcOrder>> wc_read_orders(std::string_view json, std::string* error = nullptr);
// The order's document, UTF-8, whole.
std::string wc_order_document(const WcOrder& order);
// The customer's name as WCIN keeps it: the billing company, else first and last name.
std::string wc_order_name(const WcOrder& order);

struct WcFetch {
  int pages = 0, stored = 0, known = 0, not_stored = 0;
  std::string error;  // empty: every page came and was read
};
WcFetch wc_fetch_orders(const std::atomic<bool>* stop = nullptr);

}  // namespace ovbase::connectors
