/*
 * Sends the rows queued in WCOUT to the shop as REST requests, and brings the shop's orders in as
 * rows of WCIN. A row goes through send_with whether it is sent alone or by the send run: that
 * finds the shop's id, makes the request, has judged decide what the answer means and stores what
 * came of it. With `count` on send_with keeps the row's status itself; with it off the run does.
 * Orders travel the other way, page by page: wc_read_orders checks and converts the JSON, and
 * wc_order_document turns each new order into the XML that is stored. Both directions need WC::URL
 * and WC::AUTH filled beforehand; while one is empty no request goes out.
 */
#include "ovbase/connectors/wc_sender.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>

#include "ovbase/connectors/wc_mapping.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/sync_tables.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/status.h"
#include "runtime/data/transaction.h"
#include "runtime/net/http.h"
#include "runtime/office/xml_writer.h"

namespace ovbase::connectors {

namespace {

using Json = nlohmann::json;
using rt::data::Status;
using Kind = SendResult::Kind;

// A busy shop is waited for at most this long per wait; the kit waits three times.
constexpr long longest_wait = 40;

void show(std::string_view title, std::string text, rt::MessageIcon icon) {
  rt::message_service()->show(
      {.title = std::string(title), .text = std::move(text), .icon = icon, .buttons = rt::MessageButtons::Ok});
}

// Trailing slashes go because the callers append paths that begin with one. A setting of blanks or
// slashes alone comes out empty, which the callers take as not set.
std::string base_url() {
  std::string url = rt::stripped(WC::URL.get());
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

std::string authorisation() { return rt::stripped(WC::AUTH.get()); }

// Percent-encodes byte by byte, so that a code with a blank or an ampersand stays one query value:
// "A B&C" becomes "A%20B%26C". A character of two bytes in UTF-8 becomes two groups.
std::string query_value(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    // Unsigned, because std::isalnum is undefined for a negative char and the shift below would
    // otherwise index before the digits.
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) != 0 || c == '-' || c == '_' || c == '.' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Makes one request and returns the reply unjudged. Callers test `error` first (the transfer
// failed, there is no answer) and only then the status.
rt::net::HttpReply call(std::string method, std::string url, std::string body) {
  rt::net::HttpRequest request;
  request.method = std::move(method);
  request.url = std::move(url);
  const std::string auth = authorisation();
  request.headers = {"Authorization: Basic " + auth};
  if (!body.empty()) request.content_type = "application/json";
  request.body = std::move(body);
  request.secrets = {auth};
  return rt::net::http_request(request);
}

// The positive whole number a member holds; nullopt when it is missing or of another kind.
std::optional<std::int32_t> positive_id(const Json& object, const char* name) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(name);
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  // An unsigned value beyond 64 bits signed turns negative here and falls to the next test, so
  // 18446744073709551615 is refused like zero.
  const std::int64_t v = it->get<std::int64_t>();
  if (v <= 0 || v > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

// Where a table's rows go, and what their shop id is looked up by.
struct Resource {
  std::string path;
  // Empty when the row's own ID is the only address. Such a row is not looked up, does not create
  // anything and leaves the mapping alone; without an ID it is done without a request.
  std::optional<WcMapping::Kind> mapped;
};
std::optional<Resource> resource_of(std::string_view table) {
  using K = WcMapping::Kind;
  if (table == "ART") return Resource{"/products", K::Article};
  if (table == "ACG" || table == "PRV" || table == "VRD") return Resource{"/products", std::nullopt};
  if (table == "BTW") return Resource{"/taxes", K::Vat};
  if (table == "CAT" || table == "SC1" || table == "SC2" || table == "SC3")
    return Resource{"/products/categories", K::Category};
  if (table == "MRK") return Resource{"/products/categories", K::Brand};
  if (table == "WCI") return Resource{"/orders", std::nullopt};
  return std::nullopt;
}

std::string key_refusal(long status) {
  return "WooCommerce weigert de API-sleutel (foutcode " + std::to_string(status) +
         ").|Controleer de sleutel en het geheim in de instellingen van WooCommerce.";
}

// What an answer of the shop means for the row.
WcSent judged(std::int64_t number, const rt::net::HttpReply& r, bool deleting) {
  WcSent s;
  s.status = r.status;
  s.result.reply = r.body;
  if (r.status >= 200 && r.status <= 299) {
    s.result.kind = Kind::Sent;
  } else if (r.status == 404 && deleting) {
    s.result.kind = Kind::Sent;  // gone already
  } else if (r.status == 401 || r.status == 403) {
    // The status stays 401 or 403, so that send_with still stores the reply with the row. A failed
    // transfer has no status and leaves the row untouched.
    s.result.kind = Kind::Kept;
    s.result.error = key_refusal(r.status);
  } else if (r.status == 429 || r.status == 503) {
    s.result.kind = Kind::Busy;
    // -1 means that the shop named no time and the waiting side picks its own; a request for 120
    // seconds is cut to 40.
    s.result.retry_after = r.retry_after < 0 ? -1 : std::min(r.retry_after, longest_wait);
    s.result.error = "WooCommerce is bezet; bericht " + std::to_string(number) + " is niet verzonden.";
  } else {
    s.result.kind = Kind::Failed;
    s.result.error =
        "Bericht " + std::to_string(number) + " is door WooCommerce geweigerd (foutcode " + std::to_string(r.status) + ").";
  }
  return s;
}

// Leaves the status unset, by which send_with and wc_send tell a message that got no answer from
// one the shop refused.
WcSent not_delivered(std::int64_t number, const std::string& why) {
  WcSent s;
  s.result.kind = Kind::Kept;
  s.result.error = "Bericht " + std::to_string(number) + " kon niet worden verwerkt.";
  if (!why.empty()) s.result.error += "|" + why;
  return s;
}

// The object of the shop in `path` whose `member` is `value` (a product by its sku, a category
// by its slug); 0 when it has none. A failed transfer or a refusal comes back in `failed`.
std::int32_t existing(std::int64_t number, std::string_view path, const char* member, std::string_view value,
                      std::optional<WcSent>& failed) {
  const rt::net::HttpReply r =
      call("GET", base_url() + std::string(path) + "?" + member + "=" + query_value(value), {});
  if (!r.error.empty()) {
    failed = not_delivered(number, r.error);
    return 0;
  }
  // Not judged as a deletion: a 404 here is a failure of the lookup. That the shop has no such
  // object shows as a list without a match.
  WcSent s = judged(number, r, false);
  if (s.result.kind != Kind::Sent) {
    failed = std::move(s);
    return 0;
  }
  // Parsing without exceptions: a broken body gives a discarded value, which is no array and is
  // reported as unreadable.
  const Json found = Json::parse(r.body, nullptr, false);
  if (!found.is_array()) {
    s.result.kind = Kind::Failed;
    s.result.error = "Het antwoord van WooCommerce op bericht " + std::to_string(number) + " is onleesbaar.";
    failed = std::move(s);
    return 0;
  }
  // The filter of the query is checked again on each element: it counts only with a usable id and
  // when its own member equals the value asked for, apart from case. The first match wins.
  for (const Json& p : found) {
    const auto id = positive_id(p, "id");
    const auto named = p.is_object() ? p.find(member) : p.end();
    if (id && named != p.end() && named->is_string() && rt::collate_nocase(named->get<std::string>(), value) == 0)
      return *id;
  }
  return 0;
}

// What a create is looked up by before it goes: an article by its code, a category or brand by
// the slug of its body; empty for other rows.
std::optional<std::pair<const char*, std::string>> identity_of(WcMapping::Kind kind, std::string_view local,
                                                               std::string_view body) {
  if (kind == WcMapping::Kind::Article) return std::pair<const char*, std::string>{"sku", std::string(local)};
  if (kind != WcMapping::Kind::Category && kind != WcMapping::Kind::Brand) return std::nullopt;
  // The slug is taken from the body about to be sent, since that is the name the shop will hold. A
  // body without one, and a VAT row, are created without a lookup.
  const Json b = Json::parse(body, nullptr, false);
  const auto slug = b.is_object() ? b.find("slug") : b.end();
  if (slug == b.end() || !slug->is_string() || slug->get<std::string>().empty()) return std::nullopt;
  return std::pair<const char*, std::string>{"slug", slug->get<std::string>()};
}

}  // namespace

namespace {

// The queue and the mapping in buffers of their own, open for as many rows as a run sends.
struct SendFiles {
  // The order of these members matters: the queue is bound to `row`, and `opened` is set by
  // opening the queue, so both must be declared before what uses them. That binding is also why
  // the struct is not copied.
  WCOUT row;
  rt::FileManager queue{row};
  WcMapping mapping;
  bool opened = queue.try_open() == Status::Ok;
  SendFiles() = default;
  ~SendFiles() {
    if (opened) queue.close();
  }
  SendFiles(const SendFiles&) = delete;
  SendFiles& operator=(const SendFiles&) = delete;
};

// `as_read`: the row as the send run has just read it (null: read here). With `count` off the
// run stores the status and the reply of a row sent or refused; the row is written here only
// for what the run does not store.
WcSent send_with(SendFiles& files, std::int64_t number, bool count, const WCOUT* as_read = nullptr) {
  if (!files.opened) return not_delivered(number, "De wachtrij kan niet worden geopend.");
  WCOUT& row = files.row;
  rt::FileManager& queue = files.queue;
  WcMapping& mapping = files.mapping;
  bool positioned = false;
  // A row handed over is used only when its number is the one asked for; otherwise the queue is
  // read. A copy gives the values but does not position the queue on the record, so the write
  // further down has to fetch it first.
  if (as_read != nullptr && as_read->NUMMER == number) {
    row.copy_from(*as_read);
  } else {
    row.clear();
    row.NUMMER = static_cast<std::int32_t>(number);
    // A row that has left the queue counts as sent, as there is nothing left to do for it.
    if (queue.try_fetch(row.NummerKey) != Status::Ok) return {.result = {.kind = Kind::Sent}};
    positioned = true;
  }

  const std::string table = rt::rtrimmed(row.TABEL.get_text());
  const std::string local = rt::rtrimmed(row.OVRIMID.get_text());
  const std::uint8_t action = static_cast<std::uint8_t>(row.ACTIE.value());
  const std::string body(row.BERICHT.get_text());
  const std::optional<Resource> resource = resource_of(table);
  std::int32_t id = static_cast<std::int32_t>(row.ID.value());

  WcSent sent;
  bool creating = false;
  const bool deleting = action == 3;
  if (base_url().empty() || authorisation().empty()) {
    sent = not_delivered(number, "Het adres of de API-sleutel van WooCommerce is niet ingesteld.");
  } else if (!resource) {
    sent.result.kind = Kind::Failed;
    sent.result.error = "Bericht " + std::to_string(number) + " is voor een onbekende tabel (" + table + ").";
  } else {
    // The mapping goes before the ID in the row. A change queued while its article's create was
    // still waiting has ID 0; once that create has been mapped to 812, the change goes to
    // /products/812.
    if (resource->mapped && !local.empty())
      if (const std::int32_t found = mapping.find(*resource->mapped, local)) id = found;
    std::optional<WcSent> failed;
    // Only a create or change without a shop id is looked up, since only those could make a second
    // object. A deletion without an id has nothing to delete.
    if (id == 0 && resource->mapped && !local.empty() && (action == 1 || action == 2)) {
      // Made by an earlier attempt whose answer never came?
      if (const auto identity = identity_of(*resource->mapped, local, body)) {
        if (const std::int32_t found = existing(number, resource->path, identity->first, identity->second, failed)) {
          // With an id the row is sent as a change instead of a second create. The mapping is
          // added right here, because `creating` will be false and the transaction below then adds
          // none.
          id = found;
          if (!mapping.add(*resource->mapped, local, id))
            show("Fout", "Koppel ID WooCommerce kon niet worden opgeslagen", rt::MessageIcon::Stop);
        }
      }
    }
    // When the lookup failed it is unknown whether the shop has the object, so nothing is sent and
    // the lookup's outcome becomes the row's.
    if (failed) {
      sent = std::move(*failed);
    } else if (id == 0 && (action == 3 || !resource->mapped || (action != 1 && action != 2))) {
      // Nothing the shop holds, or nothing to address: done here.
      sent.result.kind = Kind::Sent;
    } else {
      // The id decides, not the action: a change of an article the shop does not know is posted as
      // new, and a create whose id is known already, say 812, is a PUT to /products/812.
      creating = id == 0;
      const std::string method = creating ? "POST" : action == 3 ? "DELETE" : action == 1 || action == 2 ? "PUT" : "GET";
      std::string url = base_url() + resource->path;
      if (id != 0) url += "/" + std::to_string(id);
      // Without force the shop moves a product to its trash, and it does not delete a category at
      // all.
      if (action == 3) url += "?force=true";
      const rt::net::HttpReply r = call(method, url, body);
      if (!r.error.empty()) {
        sent = not_delivered(number, r.error);
      } else {
        sent = judged(number, r, deleting);
        // A create counts as sent only when the reply gives the new id; without it there is
        // nothing to map later rows to, and the row is marked as failed although the shop accepted
        // it.
        if (sent.result.kind == Kind::Sent && creating) {
          const Json reply = Json::parse(r.body, nullptr, false);
          if (const auto made = positive_id(reply, "id")) {
            id = *made;
          } else {
            sent.result.kind = Kind::Failed;
            sent.result.error = "Het antwoord van WooCommerce op bericht " + std::to_string(number) + " is onleesbaar.";
          }
        }
      }
    }
  }
  // A transfer that failed leaves the row as it was.
  if (sent.result.kind == Kind::Kept && sent.status == 0) return sent;

  // Only a create or a deletion that succeeded changes the mapping. A deletion answered with 404
  // is among them, so that the mapping of an object already gone is cleared too.
  const bool maps = sent.result.kind == Kind::Sent && resource && resource->mapped && !local.empty() &&
                    (creating || deleting);
  // Nothing is left to write here when the run stores status and reply itself and the id is the
  // one already in the row. A row with ID 0 that was sent to 812 by way of the mapping does not
  // qualify: its new id is written below.
  const bool run_stores_all = !count && id == row.ID && (sent.result.kind == Kind::Sent || sent.result.kind == Kind::Failed);
  if (!maps && run_stores_all) return sent;
  {
    // The mapping and the queue share one transaction, so that a new shop id and the row that
    // brought it are kept together or not at all.
    rt::Transaction t({&mapping.manager(), &queue});
    if (t.status() != Status::Ok) {
      // The shop has it; a create is found again by its code or slug at the next send.
      show("Waarschuwing", "Bericht wel verwerkt, maar wachtrij kan niet worden aangepast.|Verwijder dit bericht.",
           rt::MessageIcon::Exclamation);
      return sent;
    }
    if (maps) {
      if (creating && !mapping.add(*resource->mapped, local, id))
        show("Fout", "Koppel ID WooCommerce kon niet worden opgeslagen", rt::MessageIcon::Stop);
      // Once the pair is gone, the same code queued again is treated as unknown and can be created
      // anew, instead of being sent to an id the shop no longer has.
      if (deleting) mapping.remove(*resource->mapped, local);
    }
    if (!positioned) {
      // Read again for the write, the values found kept.
      const std::int32_t number_read = row.NUMMER;
      row.clear();
      row.NUMMER = number_read;
      if (queue.try_fetch(row.NummerKey) != Status::Ok) {
        // The row was removed in the meantime. The mapping change is still committed, since it
        // describes what the shop now holds and not the row.
        t.commit();
        return sent;
      }
    }
    row.ID = id;
    // Without an answer from the shop (an unknown table, nothing to address) the earlier reply
    // stays in the row.
    if (sent.status != 0) row.ANTWOORD = sent.result.reply;
    // A busy shop or a refused key leaves the status as it was, so that neither counts as a
    // failure of this row.
    if (count) {
      const int status = static_cast<int>(row.STATUS.value());
      if (sent.result.kind == Kind::Sent) row.STATUS = queue_status_done;
      else if (sent.result.kind == Kind::Failed) row.STATUS = status_after_failure(status);
    }
    // When the update fails the commit is not reached, so a mapping change made above is not
    // committed either.
    if (queue.try_update() != Status::Ok || t.commit() != Status::Ok)
      show("Waarschuwing", "Bericht wel verwerkt, maar wachtrij kan niet worden aangepast.|Verwijder dit bericht.",
           rt::MessageIcon::Exclamation);
  }
  return sent;
}

}  // namespace

// One attempt for one row, with files opened for this call alone. A busy shop is reported to the
// caller and not waited for.
WcSent wc_send_row(std::int64_t number, bool count) {
  SendFiles files;
  return send_with(files, number, count);
}

// Sends one row and repeats it only while the shop is busy. `busy_waits` counts the waits, not the
// attempts: with 3 the row is sent at most four times. Each attempt reads the row again and stores
// its own reply.
std::int16_t wc_send(std::int32_t number, const SendClock& clock, int busy_waits) {
  SendFiles files;
  WcSent s;
  for (int waits = 0;; ++waits) {
    s = send_with(files, number, true);
    if (s.result.kind != Kind::Busy || waits >= busy_waits) break;
    // As the send run waits: as the shop asks, else 2, 4 and 8 seconds.
    const long seconds = s.result.retry_after >= 0 ? s.result.retry_after : 2L << waits;
    // A wait that returns false was broken off and ends the attempts with the busy answer as the
    // result. A clock without a wait function repeats at once.
    if (clock.wait && !clock.wait(std::chrono::seconds(seconds))) break;
  }
  if (s.result.kind == Kind::Kept) show("Waarschuwing", s.result.error, rt::MessageIcon::Exclamation);
  // Zero covers both a row that was sent and one the shop gave no answer to; otherwise the caller
  // gets the shop's status, for example 404 or 503.
  if (s.result.kind == Kind::Sent || s.status == 0) return 0;
  return static_cast<std::int16_t>(s.status);
}

std::int16_t WCSEND(std::int32_t number) { return wc_send(number, send_clock(nullptr)); }

WcSendSummary wc_send_run(const WcSendRun& run) {
  WcSendSummary summary;
  WCOUT row;
  rt::FileManager queue(row);
  // Held until the function returns, so the claim covers the whole walk. When it is not obtained,
  // no row is touched and the refusal goes back in the summary.
  const SenderClaim claim(queue, rt::rtrimmed(GLO::USER.get()));
  if (!claim.held()) {
    summary.refusal = claim.refusal();
    if (run.tell) show("Fout", summary.refusal, rt::MessageIcon::Stop);
    return summary;
  }
  SendRun walk;
  walk.purge_days = run.purge_days;
  walk.stop = run.stop;
  // The standard clock comes in only when the caller set neither function; a clock with just one
  // of them is used as it is.
  walk.clock = run.clock.today || run.clock.wait ? run.clock : send_clock(run.stop);
  walk.progress = run.progress;
  // Opened once for the whole walk. Its row is another buffer than `row`, so that writing an id or
  // mapping does not overwrite the record the walk is working on.
  SendFiles files;
  // `row` is the buffer the walk reads through, so the record just read is passed on and need not
  // be fetched twice. With `count` off, the status is left to the walk.
  walk.send = [&files, &row](std::int64_t number) { return send_with(files, number, false, &row).result; };
  summary.run = run_send(queue, walk);
  if (run.tell && summary.run.failed && !summary.run.error.empty())
    show("Waarschuwing", summary.run.error, rt::MessageIcon::Exclamation);
  return summary;
}

// ---- Orders -----------------------------------------------------------------------------

namespace {

// A field of the order document: its element name, the shop's member, and what it holds (a
// whole number, an amount, or a text of at most `size` characters).
enum class Holds : std::uint8_t { Whole, Amount, Text };
struct Field {
  const char* name;
  const char* member;
  Holds holds;
  int size = 0;
};

// The order here is the order of the elements in the document. wc_read_orders picks NUMBER and
// DATE_CREATED out again by name, and NUMBER has to stay a whole number because it is converted
// there without a further check.
constexpr Field header_fields[] = {
    {"ID", "id", Holds::Whole},
    {"NUMBER", "number", Holds::Whole},
    {"ORDER_KEY", "order_key", Holds::Text, 20},
    {"STATUS", "status", Holds::Text, 20},
    {"CURRENCY", "currency", Holds::Text, 3},
    {"DATE_CREATED", "date_created", Holds::Text, 19},
    {"DATE_MODIFIED", "date_modified", Holds::Text, 19},
    {"DISCOUNT_TOTAL", "discount_total", Holds::Amount},
    {"DISCOUNT_TAX", "discount_tax", Holds::Amount},
    {"SHIPPING_TOTAL", "shipping_total", Holds::Amount},
    {"SHIPPING_TAX", "shipping_tax", Holds::Amount},
    {"CART_TAX", "cart_tax", Holds::Amount},
    {"TOTAL", "total", Holds::Amount},
    {"TOTAL_TAX", "total_tax", Holds::Amount},
    {"PRICES_INCLUDE_TAX", "prices_include_tax", Holds::Text, 5},
    {"CUSTOMER_ID", "customer_id", Holds::Whole},
    {"CUSTOMER_NOTE", "customer_note", Holds::Text, 2048},
    {"PAYMENT_METHOD", "payment_method", Holds::Text, 20},
    {"PAYMENT_METHOD_TITLE", "payment_method_title", Holds::Text, 40},
    {"TRANSACTION_ID", "transaction_id", Holds::Text, 20},
    {"DATE_PAID", "date_paid", Holds::Text, 19},
    {"DATE_COMPLETED", "date_completed", Holds::Text, 19},
};
// COMPANY, FIRST_NAME and LAST_NAME are looked up again by these names to make up the order's
// name, so renaming one here would silently leave that part empty.
constexpr Field billing_fields[] = {
    {"FIRST_NAME", "first_name", Holds::Text, 20}, {"LAST_NAME", "last_name", Holds::Text, 40},
    {"COMPANY", "company", Holds::Text, 40},       {"ADDRESS_1", "address_1", Holds::Text, 40},
    {"ADDRESS_2", "address_2", Holds::Text, 40},   {"CITY", "city", Holds::Text, 40},
    {"POSTCODE", "postcode", Holds::Text, 7},      {"COUNTRY", "country", Holds::Text, 2},
    {"EMAIL", "email", Holds::Text, 80},           {"PHONE", "phone", Holds::Text, 20},
};
// The members are named as in the billing object; only the S_ prefix keeps the elements of the two
// addresses apart.
constexpr Field shipping_fields[] = {
    {"S_FIRST_NAME", "first_name", Holds::Text, 20}, {"S_LAST_NAME", "last_name", Holds::Text, 40},
    {"S_COMPANY", "company", Holds::Text, 40},       {"S_ADDRESS_1", "address_1", Holds::Text, 40},
    {"S_ADDRESS_2", "address_2", Holds::Text, 40},   {"S_CITY", "city", Holds::Text, 40},
    {"S_POSTCODE", "postcode", Holds::Text, 7},      {"S_COUNTRY", "country", Holds::Text, 2},
};
// The quantity is read as an amount, so that an order for 1.5 of an article is not refused as it
// would be with a whole number.
constexpr Field line_fields[] = {
    {"ID", "id", Holds::Whole},
    {"NAME", "name", Holds::Text, 40},
    {"PRODUCT_ID", "product_id", Holds::Whole},
    {"QUANTITY", "quantity", Holds::Amount},
    {"TAX_CLASS", "tax_class", Holds::Text, 20},
    {"SUBTOTAL", "subtotal", Holds::Amount},
    {"SUBTOTAL_TAX", "subtotal_tax", Holds::Amount},
    {"TOTAL", "total", Holds::Amount},
    {"TOTAL_TAX", "total_tax", Holds::Amount},
    {"SKU", "sku", Holds::Text, 14},
    {"PRICE", "price", Holds::Amount},
};
constexpr Field tax_fields[] = {
    {"ID", "id", Holds::Whole},
    {"TOTAL", "total", Holds::Amount},
    {"SUBTOTAL", "subtotal", Holds::Amount},
};

// Characters XML 1.0 cannot carry (controls other than tab and line breaks) become blanks.
std::string xml_safe(std::string text) {
  for (char& c : text) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up are left alone, so the sequences of UTF-8 stay intact; only single
    // control bytes are replaced, one for one.
    if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') c = ' ';
  }
  return text;
}

// The member's value as the field's text; nullopt when it is of a kind the field cannot take.
std::optional<std::string> value_of(const Json& object, const Field& f) {
  const auto it = object.find(f.member);
  // A missing member and a null give the same default, so each field has its element in the
  // document whatever the shop left out.
  if (it == object.end() || it->is_null()) {
    if (f.holds == Holds::Text) return std::string();
    return std::string(f.holds == Holds::Amount ? "0.00" : "0");
  }
  const Json& v = *it;
  switch (f.holds) {
    case Holds::Whole: {
      std::int64_t n = 0;
      if (v.is_number_integer()) {
        n = v.get<std::int64_t>();
      } else if (v.is_string()) {
        // A number may also come as text. It must be digits to the end: "1001" is taken, while
        // "1001-2" is refused and not read as 1001. Blank text counts as zero.
        const std::string t = rt::stripped(v.get<std::string>());
        if (t.empty()) return std::string("0");
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
        if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
      } else {
        return std::nullopt;
      }
      // Kept within 32 bits because the order's number is later narrowed to that size.
      if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
      return std::to_string(n);
    }
    case Holds::Amount: {
      std::optional<rt::Decimal> d;
      // Amounts come as a number or as text. A fraction is converted only below 1e15, and empty
      // text is zero. What does not parse or fit makes the order unreadable; unlike a text, an
      // amount is not cut down to size.
      if (v.is_number_integer()) d = rt::Decimal(static_cast<long long>(v.get<std::int64_t>()));
      else if (v.is_number_float() && std::fabs(v.get<double>()) < 1e15) d = rt::Decimal::from_double(v.get<double>(), 2);
      else if (v.is_string()) d = rt::stripped(v.get<std::string>()).empty() ? rt::Decimal() : rt::Decimal::parse(v.get<std::string>());
      if (!d || !d->fits(11, 2)) return std::nullopt;
      return d->round(2).to_string();
    }
    case Holds::Text: {
      std::string t;
      // A yes or no becomes the word "true" or "false", which just fits the five characters of
      // PRICES_INCLUDE_TAX. A list or object is refused.
      if (v.is_string()) t = v.get<std::string>();
      else if (v.is_boolean()) t = v.get<bool>() ? "true" : "false";
      else if (v.is_number()) t = v.dump();
      else return std::nullopt;
      return xml_safe(rt::fit_string(t, f.size));
    }
  }
  return std::nullopt;
}

// Appends the fields in the order of the table and stops at the first value that cannot be taken.
// What was appended by then stays in `into`, so after false the caller has to drop the order.
template <std::size_t N>
bool read_fields(const Json& object, const Field (&fields)[N], WcOrder::Fields& into) {
  for (const Field& f : fields) {
    std::optional<std::string> v = value_of(object, f);
    if (!v) return false;
    into.emplace_back(f.name, std::move(*v));
  }
  return true;
}

// The group's fields from its object (missing: all empty).
template <std::size_t N>
bool read_group(const Json& order, const char* member, const Field (&fields)[N], WcOrder::Fields& into) {
  const auto it = order.find(member);
  if (it == order.end() || it->is_null()) return read_fields(Json::object(), fields, into);
  return it->is_object() && read_fields(*it, fields, into);
}

// A missing list is an order without such lines; something other than a list, or an element that
// is no object, makes the whole order unreadable.
template <std::size_t N>
bool read_list(const Json& order, const char* member, std::int32_t order_id, const Field (&fields)[N],
               std::vector<WcOrder::Fields>& into) {
  const auto it = order.find(member);
  if (it == order.end() || it->is_null()) return true;
  if (!it->is_array()) return false;
  for (const Json& element : *it) {
    if (!element.is_object()) return false;
    // Comes first in each line and ties it to its order, since the shop's element does not name
    // the order itself.
    WcOrder::Fields line{{"ORDER_ID", std::to_string(order_id)}};
    if (!read_fields(element, fields, line)) return false;
    into.push_back(std::move(line));
  }
  return true;
}

// An unknown name gives a reference to one static empty text, so that what is returned stays valid
// after the call.
const std::string& field(const WcOrder::Fields& fields, std::string_view name) {
  static const std::string none;
  for (const auto& [n, v] : fields)
    if (n == name) return v;
  return none;
}

// "yyyy-mm-dd" and "hh:mm:ss" at the start of a creation time; 0 where it holds none.
rt::DateNum date_part(std::string_view t) {
  // Gives -1 as soon as a character is no digit, which the range checks below then refuse.
  const auto num = [&](std::size_t at, std::size_t n) {
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
      if (i >= t.size() || t[i] < '0' || t[i] > '9') return -1;
      v = v * 10 + (t[i] - '0');
    }
    return v;
  };
  if (t.size() < 10 || t[4] != '-' || t[7] != '-') return 0;
  const int y = num(0, 4), m = num(5, 2), d = num(8, 2);
  if (y < 1801 || m < 1 || m > 12 || d < 1 || d > 31) return 0;
  const rt::DateNum date = rt::make_date(y, m, d);
  // Months differ in length, so the date is converted back and its day compared: "2023-02-31"
  // passes the range checks, but no date can come back as 31 February, and the result is 0.
  return rt::to_ymd(date).day == d ? date : 0;
}
rt::TimeNum time_part(std::string_view t) {
  if (t.size() < 19 || t[13] != ':' || t[16] != ':') return 0;
  int v[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k) {
    // The parts stand three apart from position 11: "2024-05-06T13:07:09" is read at 11, 14 and 17
    // and gives 13, 7 and 9. The length test above keeps the last index, 18, within the text.
    const std::size_t at = 11 + 3 * static_cast<std::size_t>(k);
    if (t[at] < '0' || t[at] > '9' || t[at + 1] < '0' || t[at + 1] > '9') return 0;
    v[k] = (t[at] - '0') * 10 + (t[at + 1] - '0');
  }
  if (v[0] > 23 || v[1] > 59 || v[2] > 59) return 0;
  return rt::make_time(v[0], v[1], v[2]);
}

}  // namespace

// Takes a page as a whole or not at all: the first order without an id or with an unreadable field
// refuses the page and gives the reason in `error`, which may be null.
std::optional<std::vector<WcOrder>> wc_read_orders(std::string_view json, std::string* error) {
  const auto refuse = [&](std::string why) -> std::optional<std::vector<WcOrder>> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  const Json page = Json::parse(json, nullptr, false);
  if (!page.is_array()) return refuse("Het antwoord van WooCommerce is geen lijst van orders.");
  std::vector<WcOrder> orders;
  orders.reserve(page.size());
  for (const Json& o : page) {
    WcOrder order;
    // This also refuses an element that is no object, on which the searches for members below
    // rely.
    const auto id = positive_id(o, "id");
    if (!id) return refuse("Een order in het antwoord van WooCommerce heeft geen nummer.");
    order.id = *id;
    if (!read_fields(o, header_fields, order.header) || !read_group(o, "billing", billing_fields, order.billing) ||
        !read_group(o, "shipping", shipping_fields, order.shipping) ||
        !read_list(o, "line_items", order.id, line_fields, order.lines) ||
        !read_list(o, "tax_lines", order.id, tax_fields, order.taxes))
      return refuse("Order " + std::to_string(order.id) + " in het antwoord van WooCommerce is onleesbaar.");
    // The conversion cannot throw: value_of has made this field a whole number within 32 bits, or
    // "0" when the shop left it out.
    order.number = static_cast<std::int32_t>(std::stol(field(order.header, "NUMBER")));
    order.date_created = field(order.header, "DATE_CREATED");
    order.company = field(order.billing, "COMPANY");
    order.first_name = field(order.billing, "FIRST_NAME");
    order.last_name = field(order.billing, "LAST_NAME");
    orders.push_back(std::move(order));
  }
  return orders;
}

std::string wc_order_name(const WcOrder& order) {
  // The company goes first unless it is blank. The outer strip removes the blank between the names
  // when one of them is missing.
  const std::string name = !rt::strip(order.company).empty()
                               ? rt::stripped(order.company)
                               : rt::stripped(rt::stripped(order.first_name) + " " + rt::stripped(order.last_name));
  // The name field holds what the administration's character set can; the document keeps the
  // name as the shop wrote it, so that a customer's name never keeps an order out.
  return rt::fit_string(rt::cp1252_to_utf8(rt::utf8_to_cp1252(name)), 40);
}

// Builds Order with a Header, in which BILLING and SHIPPING are nested after the header's own
// fields, followed by a Detail for each order line and a Btw for each tax line. The result is
// empty when the writer cannot start or finish.
std::string wc_order_document(const WcOrder& order) {
  rt::office::XmlWriter w;
  if (!w.create_in_memory({.encoding = "UTF-8"})) return {};
  const auto elements = [&w](const WcOrder::Fields& fields) {
    for (const auto& [name, value] : fields) w.element(name, value);
  };
  w.start("Order");
  w.start("Header");
  elements(order.header);
  w.start("BILLING");
  elements(order.billing);
  w.end();
  w.start("SHIPPING");
  elements(order.shipping);
  w.end();
  // Closes Header; the end before it closed SHIPPING.
  w.end();
  for (const WcOrder::Fields& line : order.lines) {
    w.start("Detail");
    elements(line);
    w.end();
  }
  for (const WcOrder::Fields& tax : order.taxes) {
    w.start("Btw");
    elements(tax);
    w.end();
  }
  w.end();
  return w.finish().value_or(std::string());
}

// Fetches the orders in processing and stores the ones not yet in WCIN. Each page is committed by
// itself, so a stop or an error on a later page keeps the earlier ones, and a repeated fetch
// counts those as known.
WcFetch wc_fetch_orders(const std::atomic<bool>* stop) {
  WcFetch fetch;
  if (base_url().empty() || authorisation().empty()) {
    fetch.error = "Het adres of de API-sleutel van WooCommerce is niet ingesteld.";
    return fetch;
  }
  WCIN row;
  rt::FileManager in(row);
  if (in.try_open() != Status::Ok) {
    fetch.error = "De binnengekomen orders van WooCommerce kunnen niet worden geopend.";
    return fetch;
  }
  // Pages as the shop counts them; where it does not say, until a page is not full.
  constexpr int per_page = 100, most_pages = 10000;
  // -1 until the shop has named its number of pages. With 250 orders it names 3 and the loop ends
  // after page 3; without that number, page 3 ends it by holding 50 orders. Exactly 200 orders
  // then take a third, empty page.
  int total = -1;
  for (int page = 1; page <= most_pages && (total < 0 || page <= total); ++page) {
    // Looked at between pages only, so a page that has been started is finished. Stopping is not
    // reported as an error.
    if (stop != nullptr && stop->load()) break;
    const rt::net::HttpReply r = call("GET",
                                      base_url() + "/orders?status=processing&per_page=" + std::to_string(per_page) +
                                          "&page=" + std::to_string(page),
                                      {});
    if (!r.error.empty()) {
      fetch.error = "De orders van WooCommerce kunnen niet worden opgehaald.|" + r.error;
      break;
    }
    if (r.status != 200) {
      fetch.error = r.status == 401 || r.status == 403 ? key_refusal(r.status)
                                                       : "WooCommerce weigert de orders (foutcode " +
                                                             std::to_string(r.status) + ").";
      break;
    }
    std::string why;
    const std::optional<std::vector<WcOrder>> orders = wc_read_orders(r.body, &why);
    if (!orders) {
      fetch.error = why;
      break;
    }
    ++fetch.pages;
    if (total < 0) {
      const std::string pages = rt::stripped(r.header("X-WP-TotalPages"));
      int n = 0;
      const auto [end, ec] = std::from_chars(pages.data(), pages.data() + pages.size(), n);
      // A header that is missing or not wholly a number leaves the total unknown, and the next
      // page is asked again.
      if (!pages.empty() && ec == std::errc() && end == pages.data() + pages.size() && n >= 0) total = n;
    }
    // The page's new orders together.
    rt::Transaction t({&in});
    if (t.status() != Status::Ok) {
      fetch.error = "De orders van WooCommerce kunnen niet worden opgeslagen.";
      break;
    }
    int stored = 0;
    for (const WcOrder& o : *orders) {
      row.clear();
      row.ID = o.id;
      // An order already stored is left as it is, even when the shop has changed it since, so that
      // a repeated fetch does not reset its status.
      if (in.try_fetch(row.IDkey) == Status::Ok) {
        ++fetch.known;
        continue;
      }
      // Cleared again after the fetch that found nothing, so that the new row holds only what is
      // set below.
      row.clear();
      row.ID = o.id;
      row.NUMMER = o.number;
      row.NAAM = wc_order_name(o);
      row.DATUM = date_part(o.date_created);
      row.TIJD = time_part(o.date_created);
      row.STATUS = 1;
      row.INHOUD = wc_order_document(o);
      // A row that cannot be inserted is counted and does not hold up the other orders of the
      // page.
      if (in.try_insert() == Status::Ok) ++stored;
      else ++fetch.not_stored;
    }
    if (t.commit() != Status::Ok) {
      // Without the commit the page's inserts are lost as well: with 30 inserted and 2 refused,
      // this adds 30 to the 2 counted already. For the same reason `stored` reaches the totals
      // only after a commit.
      fetch.not_stored += stored;
      fetch.error = "De orders van WooCommerce kunnen niet worden opgeslagen.";
      break;
    }
    fetch.stored += stored;
    if (total < 0 && static_cast<int>(orders->size()) < per_page) break;
  }
  in.close();
  // The count of orders not stored becomes the message only when no earlier error ended the fetch;
  // that error would otherwise be overwritten.
  if (fetch.error.empty() && fetch.not_stored > 0)
    fetch.error = fetch.not_stored == 1
                      ? std::string("1 order van WooCommerce kon niet worden opgeslagen.")
                      : std::to_string(fetch.not_stored) + " orders van WooCommerce konden niet worden opgeslagen.";
  return fetch;
}

// Runs without a stop flag and reports only an error; a fetch that succeeded shows nothing,
// whatever the number of new orders.
void WCGETORDERS() {
  const WcFetch f = wc_fetch_orders();
  if (!f.error.empty()) show("Fout", f.error, rt::MessageIcon::Stop);
}

}  // namespace ovbase::connectors
