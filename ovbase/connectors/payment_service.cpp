/*
 * Creates a payment request at the service or asks for the state of an existing one, and keeps the
 * outcome in the TIKKIE table. Both ways go through one transfer, which adds the credentials,
 * repeats a busy call and sorts the reply into a JSON object or a reason for failure. A create
 * checks its input before it posts and stores the row only after a complete answer; a query first
 * needs that row. Document numbers come from the table buffers, so the caller must have the
 * document's row current. Failures are shown here, and the caller gets an empty text.
 */
#include "ovbase/connectors/payment_service.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/net/http.h"
#include "runtime/net/json_writer.h"

namespace ovbase::connectors {

namespace {

using rt::Decimal;
using rt::data::Status;
using Json = nlohmann::json;

// The service's answers are a few hundred bytes; one past this is no answer of it.
constexpr std::size_t reply_limit = 16384;
// A service that asks to wait is asked again this often before the call gives up; the call
// has no window to stop it from, so a service that asks for longer is not waited for.
constexpr int busy_tries = 3;
constexpr std::chrono::seconds longest_wait{10};

// Guards g_timing, which is set by set_payment_service_timing and read only as a copy.
std::mutex g_timing_mutex;
PaymentServiceTiming g_timing;

// The defaults are filled in on the copy, so g_timing keeps its gaps and a call works with one
// consistent set. A `wait` that returns false ends the repeated tries; an idle timeout of zero or
// less becomes 60 seconds.
PaymentServiceTiming timing() {
  std::lock_guard lock(g_timing_mutex);
  PaymentServiceTiming t = g_timing;
  if (!t.today) t.today = [] { return rt::today(); };
  if (!t.now) t.now = [] { return rt::clock_time(); };
  if (!t.wait) t.wait = [](std::chrono::seconds s) {
    std::this_thread::sleep_for(s);
    return true;
  };
  if (t.idle_timeout.count() <= 0) t.idle_timeout = std::chrono::milliseconds(60000);
  return t;
}

std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string iso_date(rt::DateNum d) {
  const rt::Ymd y = rt::to_ymd(d);
  return std::to_string(y.year) + "-" + two(y.month) + "-" + two(y.day);
}

// "yyyy-mm-dd" at the start of the text; 0 for anything else.
rt::DateNum read_iso_date(std::string_view text) {
  // Only the first ten characters count, so a timestamp such as "2024-03-05T10:15:00" reads as 5
  // March 2024.
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return 0;
  int parts[3] = {0, 0, 0};
  // Start and length of year, month and day within the text.
  const std::pair<std::size_t, std::size_t> at[3] = {{0, 4}, {5, 2}, {8, 2}};
  for (int i = 0; i < 3; ++i)
    for (std::size_t c = at[i].first; c < at[i].first + at[i].second; ++c) {
      if (text[c] < '0' || text[c] > '9') return 0;
      parts[i] = parts[i] * 10 + (text[c] - '0');
    }
  // Digits in the right places can still be no date: "2023-02-30" gives 0.
  if (!rt::is_valid_date(parts[0], parts[1], parts[2])) return 0;
  return rt::make_date(parts[0], parts[1], parts[2]);
}

// Whole euros with a point between thousands: "1.000".
std::string whole_euros(std::uint32_t euros) {
  std::string digits = std::to_string(euros);
  // Works from the right, so earlier insertions do not shift the next place: "1234567" becomes
  // "1234.567", then "1.234.567". Stopping at 0 keeps "500" without a leading point.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ".");
  return digits;
}

// Cents in the reply as a decimal with two places; nullopt when the member is no whole number.
std::optional<Decimal> cents_member(const Json& doc, const char* name) {
  const auto it = doc.find(name);
  // 1250 gives 12.50. A fraction such as 12.5 or a quoted "1250" is refused, not converted.
  if (it == doc.end() || !it->is_number_integer()) return std::nullopt;
  return Decimal::from_scaled(static_cast<rt::Int128>(it->get<std::int64_t>()), 2);
}

// A token goes into the address of its query: letters, digits, "-" and "_" only, and it must
// fit the row.
bool usable_token(std::string_view token) {
  if (token.empty() || token.size() > 40) return false;
  for (const char c : token)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
      return false;
  return true;
}

// An absent member and one of another type both give an empty text; checking the type first keeps
// get from throwing.
std::string text_member(const Json& doc, const char* name) {
  const auto it = doc.find(name);
  if (it == doc.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

// The service's own words in an error document: its first "errors" entry's message.
std::string service_words(std::string_view body) {
  // Parsing without exceptions gives a discarded value for bad text, and that is no object, so an
  // HTML error page ends here with an empty result.
  const Json doc = Json::parse(body, nullptr, false);
  if (!doc.is_object()) return {};
  const auto errors = doc.find("errors");
  if (errors == doc.end() || !errors->is_array() || errors->empty() || !errors->front().is_object()) return {};
  std::string said = text_member(errors->front(), "message");
  // An error without a message is told by its code.
  if (said.empty()) said = text_member(errors->front(), "code");
  return rt::fit_string(said, 200);
}

// What one call to the service came to.
struct Answer {
  std::string why;  // empty: a 2xx answer that is a JSON object
  // The service may have done what was asked, though the call cannot tell (no answer, or an
  // answer that is not the service's).
  bool maybe_done = false;
  Json doc;
  std::string body;
};

Answer transfer(const std::string& method, const std::string& url, const std::string& body) {
  const PaymentServiceTiming t = timing();
  const std::string token = rt::rtrimmed(GLO::TIKKIETOKEN.get());
  const std::string key = rt::rtrimmed(GLO::TIKKIEKEY.get());
  rt::net::HttpRequest request{.method = method,
                               .url = url,
                               .headers = {"X-App-Token: " + token, "API-Key: " + key},
                               .body = body,
                               .content_type = "application/json",
                               .idle_timeout = t.idle_timeout,
                               .max_reply = reply_limit,
                               .secrets = {token, key}};
  Answer a;
  rt::net::HttpReply r;
  for (int attempt = 1;; ++attempt) {
    r = rt::net::http_request(request);
    // Only 429 and 503 are repeated. A failed connection is not, because a create may have reached
    // the service and a second one could make a second request.
    if (!r.error.empty() || (r.status != 429 && r.status != 503) || attempt == busy_tries) break;
    // Asked to wait: the service did nothing with this request, so it may go again.
    const std::chrono::seconds wait = r.retry_after >= 0 ? std::chrono::seconds(r.retry_after) : std::chrono::seconds(2);
    if (wait > longest_wait || !t.wait(wait)) break;
  }
  // Only a create can leave something behind at the service, so a query never sets maybe_done.
  const bool create = method == "POST";
  if (!r.error.empty()) {
    a.why = r.error;
    a.maybe_done = create;
    return a;
  }
  a.body = r.body;
  if (r.status == 401 || r.status == 403) {
    a.why = "De betaaldienst weigert de API-key of het token (HTTP " + std::to_string(r.status) + ").";
    return a;
  }
  // Reached when the tries ran out, when the wait asked for was too long, or when `wait` returned
  // false.
  if (r.status == 429 || r.status == 503) {
    a.why = "De betaaldienst is bezet (HTTP " + std::to_string(r.status) + "); probeer het later opnieuw.";
    return a;
  }
  if (r.status < 200 || r.status > 299) {
    const std::string said = service_words(r.body);
    a.why = "De betaaldienst antwoordde met HTTP-status " + std::to_string(r.status) +
            (said.empty() ? std::string(".") : ": " + said);
    return a;
  }
  a.doc = Json::parse(r.body, nullptr, false);
  if (!a.doc.is_object()) {
    // The unusable value is replaced by an empty document, so `doc` is an object exactly when
    // `why` is empty.
    a.doc = Json();
    a.why = "Het antwoord van de betaaldienst is geen JSON.";
    a.maybe_done = create;
  }
  return a;
}

void show_error(const std::string& text) {
  rt::message_service()->show(
      rt::Message{.title = "Fout", .text = text, .icon = rt::MessageIcon::Stop, .buttons = rt::MessageButtons::Ok});
}

// The text of a failed call: the one sentence, why, and where a create may have been made
// after all, where to look before asking again.
std::string failed(const Answer& a) {
  std::string text(payment_request_failed_text);
  if (!a.why.empty()) text += "|" + a.why;
  if (a.maybe_done) text += "|Het betaalverzoek kan toch zijn aangemaakt: kijk in uw Tikkie App voordat u het opnieuw probeert.";
  return text;
}

std::string service_url() { return rt::rtrimmed(GLO::TIKKIEURL.get()); }

std::string create(std::string_view kind_given, std::string_view document, std::string_view currency,
                   const Decimal& amount, rt::DateNum expiry) {
  const std::string kind = rt::rtrimmed(kind_given).empty() ? std::string("F") : rt::rtrimmed(kind_given);
  if (kind != "F" && kind != "V" && kind != "A" && kind != "R") {
    show_error("Onbekende soort betaalverzoek \"" + rt::fit_string(kind, 10) +
               "\".|Een betaalverzoek is voor een factuur (F), een order (V), een aanmaning (A) of een rekeningoverzicht (R).");
    return {};
  }
  if (currency != "EUR") {
    show_error("Tikkie betaalverzoeken zijn alleen mogelijk in euro.");
    return {};
  }
  // Rounded before the checks, so 0.004 becomes 0.00 and is refused, and the limit is compared
  // with the amount that is really sent.
  const Decimal cents_amount = amount.round(2);
  if (cents_amount.sign() <= 0) {
    show_error("Het bedrag van een betaalverzoek moet groter zijn dan nul.");
    return {};
  }
  // In whole euros; an amount equal to the maximum passes. It is read once, so that the check and
  // the message use the same figure.
  const std::uint16_t maximum = GLO::TIKKIEMAXAMOUNT.load();
  if (cents_amount > Decimal(static_cast<int>(maximum))) {
    show_error("Het maximale tikkie bedrag is \xE2\x82\xAC " + whole_euros(maximum));
    return {};
  }

  const PaymentServiceTiming t = timing();
  const std::string doc(document);
  std::string reference, description;
  // The reference shows the kind and the document: order 1001 gives "V_1001", the reminder with ID
  // 12 gives "A_12". A statement has no number here and takes date and time, so 5 March 2024 at
  // 09:07 gives "R_05-03-2024_09:07". Reminders and statements use the document text as it is for
  // the description.
  if (kind == "A") {
    reference = "A_" + std::to_string(AAN.ID.value());
    description = doc;
  } else if (kind == "R") {
    const rt::Hms hms = rt::to_hms(t.now());
    const rt::Ymd day = rt::to_ymd(t.today());
    reference = "R_" + two(day.day) + "-" + two(day.month) + "-" + std::to_string(day.year) + "_" + two(hms.hours) +
                ":" + two(hms.minutes);
    description = doc;
  } else {
    reference = kind + "_" + doc;
    description = (kind == "V" ? "Order " : "Factuur ") + doc;
  }
  rt::net::JsonWriter w;
  // The amount goes out as whole cents: 12.50 times 100, rounded to no decimals, is 1250.
  w.open_object()
      .number("amountInCents", (cents_amount * Decimal(100)).round(0).to_string())
      .text("referenceId", reference)
      .text("description", description);
  // The date sent is the day after the one given, so 31 January goes out as 1 February; 0 leaves
  // the member out.
  if (expiry != 0) w.text("expiryDate", iso_date(expiry + 1));
  w.close();
  const std::string body = w.str();

  // Which document the row belongs to, taken from the buffer of its kind before the post. The
  // numbers that do not apply stay 0; the reminder number is what reminder_payment_link later
  // searches on.
  std::int32_t relation = 0, invoice = 0, order = 0, reminder = 0;
  if (kind == "A") {
    relation = AAN.RELATIE.value();
    reminder = AAN.ID.value();
  } else if (kind == "R") {
    relation = OPP.RELATIE.value();
  } else if (kind == "V") {
    relation = VKO.RELATIE.value();
    order = VKO.NUMMER.value();
  } else {
    relation = VKF.RELATIE.value();
    invoice = VKF.NUMMER.value();
  }

  Answer a = transfer("POST", service_url(), body);
  std::string token, url;
  std::optional<Decimal> asked;
  if (a.why.empty()) {
    token = text_member(a.doc, "paymentRequestToken");
    url = text_member(a.doc, "url");
    asked = cents_member(a.doc, "amountInCents");
    // What the row cannot hold whole, or an address cannot carry, is no token a query could use.
    if (!usable_token(token) || url.empty() || !asked) {
      a.why = "Het antwoord van de betaaldienst is onvolledig.";
      // The service did answer with success, so a request may exist even though its token, link or
      // amount cannot be used.
      a.maybe_done = true;
    }
  }
  if (!a.why.empty()) {
    show_error(failed(a));
    return {};
  }

  // From here on the request exists at the service. A table that does not open therefore ends in
  // the same message as a failed insert, and not in a plain failure that invites another try.
  const rt::OpenGuard use(*Access::TIKKIE, {.report = false, .keep_position = false});
  bool stored = false;
  if (use) {
    TIK.clear();
    TIK.RELATIE = relation;
    TIK.FACTUUR = invoice;
    TIK.ORDER = order;
    TIK.AANMANING = reminder;
    TIK.VERZONDEN.set_text(body);
    TIK.PAYMENTREQUESTTOKEN = token;
    TIK.URL = url;
    TIK.STATUS = payment_status_of(text_member(a.doc, "status"));
    // The amount as the service confirmed it, not the one passed in; query compares the paid total
    // with this value.
    TIK.BEDRAG = *asked;
    TIK.REFERENTIE = text_member(a.doc, "referenceId");
    // Only the day of the creation time is kept; a missing or unreadable date becomes 0.
    TIK.DATUMAANMAAK = read_iso_date(text_member(a.doc, "createdDateTime"));
    TIK.DATUMVERVAL = read_iso_date(text_member(a.doc, "expiryDate"));
    TIK.ONTVANGEN.set_text(a.body);
    rt::Transaction tx({Access::TIKKIE});
    stored = tx.status() == Status::Ok && Access::TIKKIE->try_insert() == Status::Ok && tx.commit() == Status::Ok;
    // A transaction that never started has nothing to roll back.
    if (!stored && tx.active()) tx.rollback();
  }
  if (!stored) {
    TIK.clear();
    show_error("Betaalverzoek wel aangemaakt, maar kon niet worden opgeslagen.|Kijk in uw Tikkie App.");
    return {};
  }
  return token;
}

std::string query(std::string_view token_given) {
  const std::string token = rt::rtrimmed(token_given);
  const rt::OpenGuard use(*Access::TIKKIE, {.report = false, .keep_position = false});
  TIK.clear();
  TIK.PAYMENTREQUESTTOKEN = token;
  // The token is checked before the fetch, and only one with a row here is sent, so the service is
  // never asked about a request that this table does not know.
  if (!use || !usable_token(token) || Access::TIKKIE->try_fetch(TIK.TokenKey) != Status::Ok) {
    TIK.clear();
    show_error("Tikkie (Ovrim) niet gevonden");
    return {};
  }
  Answer a = transfer("GET", rt::rtrimmed(service_url() + "/" + token), {});
  std::optional<Decimal> paid;
  std::string status_text;
  if (a.why.empty()) {
    paid = cents_member(a.doc, "totalAmountPaidInCents");
    const auto status = a.doc.find("status");
    // Both the paid total and the status are required: a missing total must not pass for nothing
    // paid.
    if (!paid || status == a.doc.end() || !status->is_string())
      a.why = "Het antwoord van de betaaldienst is onvolledig.";
    else
      status_text = status->get<std::string>();
  }
  if (!a.why.empty()) {
    show_error(failed(a));
    return {};
  }

  const std::uint8_t was_status = TIK.STATUS.value();
  const Decimal was_paid = TIK.BETAALD.value();
  std::uint8_t status = payment_status_of(status_text);
  // Money received outranks the service's own status. With 25.00 asked, 10.00 paid is part paid
  // and 25.00 or more is paid; with 0.00 the service's status, such as expired, stands.
  if (!paid->is_zero()) status = *paid < TIK.BEDRAG.value() ? payment_part_paid : payment_paid;
  // The row is written only when the status or the paid total changed; otherwise the query leaves
  // the table alone and still returns the status.
  if (status != was_status || *paid != was_paid) {
    const auto payments = a.doc.find("numberOfPayments");
    const std::int64_t count = payments != a.doc.end() && payments->is_number_integer() ? payments->get<std::int64_t>() : 0;
    TIK.STATUS = status;
    TIK.BETAALD = *paid;
    // The count is held in one byte: 300 is stored as 255 and a negative number as 0. A missing
    // count is 0 too and does not fail the query.
    TIK.AANTALBETALINGEN = static_cast<std::uint8_t>(std::clamp<std::int64_t>(count, 0, 255));
    rt::Transaction tx({Access::TIKKIE});
    const bool written = tx.status() == Status::Ok && Access::TIKKIE->try_update() == Status::Ok && tx.commit() == Status::Ok;
    if (!written) {
      if (tx.active()) tx.rollback();
      show_error("Status wijziging kon niet worden vastgelegd.");
      return {};
    }
  }
  // The status number as text is never empty, not even for 0, so query_payment_request can take an
  // empty answer as failure.
  return std::to_string(status);
}

}  // namespace

// The input is put in capitals before the comparison, so "open" matches too, and a text added to
// the table has to be in capitals. A status not listed, or an empty one, gives payment_unknown.
std::uint8_t payment_status_of(std::string_view status) {
  static constexpr std::pair<std::string_view, PaymentStatus> known[] = {
      {"OPEN", payment_open},
      {"CLOSED", payment_closed},
      {"EXPIRED", payment_expired},
      {"MAX_YIELD_REACHED", payment_max_yield},
      {"MAX_SUCCESSFUL_PAYMENTS_REACHED", payment_max_payments},
  };
  const std::string capitals = rt::upper(status);
  for (const auto& [text, number] : known)
    if (capitals == text) return number;
  return payment_unknown;
}

// Takes effect at the next read of the timing; a transfer already under way keeps the copy it
// took.
void set_payment_service_timing(PaymentServiceTiming t) {
  std::lock_guard lock(g_timing_mutex);
  g_timing = std::move(t);
}

// The token alone decides: when it holds more than blanks this is a query and the other arguments
// are ignored.
std::string TIKKIEBETAALVERZOEK(std::string_view token, std::string_view kind, std::string_view document,
                                std::string_view currency, const rt::Decimal& amount, rt::DateNum expiry) {
  if (!rt::rtrimmed(token).empty()) return query(token);
  return create(kind, document, currency, amount, expiry);
}

}  // namespace ovbase::connectors
