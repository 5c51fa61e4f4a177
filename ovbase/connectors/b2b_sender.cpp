/*
 * Talks to the ordering portal over HTTP: it sends queued messages, checks login and server, and
 * fetches pending orders and dashboard figures. An interactive request is written as an envelope
 * and handed to carry, which passes it to the installed carrier or else to a process window; the
 * reply comes back to be read as XML. Both built-in carriers and portal_send_row end in
 * portal_post, where the password enters the body. Dashboard figures land in the shared B2B
 * queues, fetched orders in a B2BSYNCIN row, and the outcome of a send in the B2BSYNCOUT row or in
 * the result given to the caller.
 */
#include "ovbase/connectors/b2b_sender.h"

#include <atomic>
#include <charconv>
#include <mutex>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/connectors/b2b_envelope.h"
#include "ovbase/connectors/b2b_producers.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sync_tables.h"
#include "runtime/core/date.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/office/xml_message.h"
#include "runtime/ui/kit/process_window.h"

namespace ovbase::connectors {

namespace {

using rt::data::Status;
using rt::office::XmlElement;
using rt::office::XmlMessage;

constexpr std::string_view blanks = " \t\r\n";

// Keeps the replaceable carrier together with the mutex that guards reading and swapping it. An
// empty carrier means the process window is used.
struct Carrier {
  std::mutex mutex;
  PortalCarrier carrier;
};
// The local static is built at the first call, and C++ makes that construction thread-safe, so
// there is no dependence on initialisation order between source files.
Carrier& installed_carrier() {
  static Carrier c;
  return c;
}

std::optional<rt::net::HttpReply> carry(const PortalRequest& request) {
  // The carrier is copied under the lock and called after the lock is released. A slow request
  // therefore does not hold up set_portal_carrier, and a carrier that itself swaps carriers cannot
  // deadlock here.
  PortalCarrier carrier;
  {
    Carrier& c = installed_carrier();
    std::lock_guard lock(c.mutex);
    carrier = c.carrier;
  }
  return carrier ? carrier(request) : carry_in_window(request);
}

std::string stripped(std::string_view s) { return rt::stripped(s, blanks); }

void show_error(const std::string& text) {
  // Blank text means there is nothing to report, so callers may pass their status text without
  // testing it first.
  if (rt::rtrim(text).empty()) return;
  rt::message_service()->show({.title = "Fout",
                               .text = std::string(rt::rtrim(text)),
                               .icon = rt::MessageIcon::Stop,
                               .buttons = rt::MessageButtons::Ok});
}

// The text of the first element of that name anywhere in the reply, cut to `most` characters.
std::string read(const XmlMessage& m, std::string_view name, int most) {
  // A missing element and an empty one both give an empty string; callers cannot tell them apart.
  const XmlElement e = m.first(name);
  return e ? rt::fit_string(stripped(e.text()), most) : std::string();
}

// A request with the login (and what `more` adds); nullopt when it could not be written.
std::optional<std::string> login_request(const std::function<bool(PortalEnvelope&)>& more = {}) {
  PortalEnvelope e;
  // The login is written before the addition of `more`, and a failure of either drops the whole
  // request. The nullopt travels on to ask, which reports it.
  if (!e.start_login() || (more && !more(e))) return std::nullopt;
  return e.finish();
}

// The element of a record of a list as the queue loader matches it: by name, any capitals.
std::string field_of(const XmlElement& record, std::string_view name, int most) {
  const XmlElement e = record.child(name);
  return e ? rt::fit_string(stripped(e.text()), most) : std::string();
}

// Reads a number only when the whole stripped text is one: " 12 " gives 12 and "-3" gives -3,
// while "12a", "+5", an empty text and a value beyond 32 bits give 0. A caller cannot distinguish
// such a 0 from a real one.
std::int32_t whole(std::string_view text) {
  const std::string t = stripped(text);
  std::int32_t v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  return ec == std::errc() && end == t.data() + t.size() ? v : 0;
}

// A date as the portal writes one ("20261226" or "2026-12-26"); 0 when it is none.
rt::DateNum date_of(std::string_view text) {
  // Everything but digits is dropped, so the separator does not matter, but the order must be
  // year, month, day.
  std::string digits;
  for (const char ch : stripped(text))
    if (ch >= '0' && ch <= '9') digits += ch;
  // Month and day need their leading zeros: "2026-1-5" leaves six digits and gives 0.
  if (digits.size() != 8) return 0;
  // "2026-12-26" has become "20261226", which splits into 2026, 12 and 26; the validity check then
  // refuses such dates as 30 February.
  const int y = whole(digits.substr(0, 4)), m = whole(digits.substr(4, 2)), d = whole(digits.substr(6, 2));
  return rt::is_valid_date(y, m, d) ? rt::make_date(y, m, d) : 0;
}

// A time as "hh:mm", "hh:mm:ss" or "hhmmss"; 0 when it is none.
rt::TimeNum time_of(std::string_view text) {
  std::string digits;
  for (const char ch : stripped(text))
    if (ch >= '0' && ch <= '9') digits += ch;
  // The hour needs two digits: "9:30" leaves three digits and gives 0, while "09:30" leaves "0930"
  // and is read as 9 hours, 30 minutes and 0 seconds.
  if (digits.size() != 4 && digits.size() != 6) return 0;
  const int h = whole(digits.substr(0, 2)), m = whole(digits.substr(2, 2));
  const int s = digits.size() == 6 ? whole(digits.substr(4, 2)) : 0;
  if (h > 23 || m > 59 || s > 59) return 0;
  return rt::make_time(h, m, s);
}

// Works through the source one character at a time and appends to a separate string, so the
// ampersand of an entity just written is not escaped again. Bytes of multi-byte characters pass
// unchanged.
std::string xml_text(std::string_view text) {
  std::string out;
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

// A contact's new password that a row's message carries, kept out of the log.
std::vector<std::string> row_secrets(const rt::FieldBase* password) {
  if (password == nullptr) return {};
  const std::string p = rt::rtrimmed(password->get_text());
  // An empty field or a lone star yields no secret; other text is returned without its trailing
  // blanks.
  if (p.empty() || p == "*") return {};
  return {p};
}

// Posts a request whose reply is XML; nullopt (the failure shown) when none came or it was
// not XML.
std::optional<XmlMessage> ask(PortalRequest carried, const std::optional<std::string>& request,
                              std::string* reply_text = nullptr) {
  // Without a request nothing is sent; login_request and the callers that build their own envelope
  // leave this report to ask.
  if (!request) {
    show_error("Er kan geen bericht worden aangemaakt");
    return std::nullopt;
  }
  carried.envelope = *request;
  const std::optional<rt::net::HttpReply> got = carry(carried);
  // The built-in carriers show their own failure before returning nullopt, so a second message is
  // not raised here.
  if (!got) return std::nullopt;
  const rt::net::HttpReply& r = *got;
  if (r.body.empty()) return std::nullopt;
  std::optional<XmlMessage> m = XmlMessage::parse(r.body);
  // The caller's text is filled only once the body has parsed, so it stays untouched when ask
  // returns nullopt.
  if (m && reply_text != nullptr) *reply_text = std::string(rt::rtrim(r.body));
  return m;
}

}  // namespace

// Server, service and password are read from the settings at each call, so a change applies from
// the next request, also for messages queued earlier. The password is put into a copy of the
// envelope; the caller's text stays as it was. A null `cancel` means the request cannot be stopped
// by the caller.
rt::net::HttpReply portal_post(std::string_view operation, std::string_view envelope, std::size_t max_reply,
                               const std::atomic<bool>* cancel, std::vector<std::string> secrets) {
  const std::string password = rt::rtrimmed(B2B::WACHTWOORD.get());
  rt::net::HttpPost post{.url = rt::rtrimmed(B2B::SERVER.get()),
                         .body = with_portal_password(envelope, password),
                         .content_type = "text/xml; charset=utf-8",
                         .headers = {"SOAPAction: " + portal_soap_action(B2B::SERVICE.get(), operation)},
                         .max_reply = max_reply};
  // An empty password is not added, as an empty secret would match everywhere.
  if (!password.empty()) secrets.push_back(password);
  // As the body carries them, escaped for XML, and as they are.
  for (const std::string& secret : secrets) {
    post.secrets.push_back(secret);
    const std::string escaped = xml_text(secret);
    // A secret without special characters has the same escaped form and is listed once; one
    // holding an ampersand is listed in both forms.
    if (escaped != secret) post.secrets.push_back(escaped);
  }
  return rt::net::http_post(post, cancel);
}

void show_portal_unreachable(const std::string& error) {
  rt::message_service()->show({.title = "Geen verbinding",
                               .text = "De server aanvraag kon niet worden uitgevoerd.|" + std::string(rt::rtrim(error)),
                               .icon = rt::MessageIcon::Stop,
                               .buttons = rt::MessageButtons::Ok});
}

// Returns the carrier that was installed, so a caller can put it back later. Passing an empty one
// restores the process window.
PortalCarrier set_portal_carrier(PortalCarrier carrier) {
  Carrier& c = installed_carrier();
  std::lock_guard lock(c.mutex);
  return std::exchange(c.carrier, std::move(carrier));
}

// Runs on the calling thread and blocks until the post ends, without a way to stop it. Only a
// filled error text counts as failure; a reply with an HTTP error status is returned for the
// caller to judge.
std::optional<rt::net::HttpReply> carry_directly(const PortalRequest& request) {
  rt::net::HttpReply r = portal_post(request.operation, request.envelope, request.max_reply, nullptr, request.secrets);
  if (!r.error.empty()) {
    show_portal_unreachable(r.error);
    return std::nullopt;
  }
  return r;
}

std::optional<rt::net::HttpReply> carry_in_window(const PortalRequest& request) {
  namespace ui = rt::ui;
  // Stays empty until a post succeeds, so a failed attempt followed by a new one in the same
  // window leaves no half result behind.
  std::optional<rt::net::HttpReply> got;
  ui::ProcessWindowDecl d{.procedure = request.procedure,
                          .caption = request.caption,
                          .start_text = "Verzenden",
                          .again_text = "Opnieuw",
                          .start_at_once = true,
                          .busy_status = request.busy,
                          .failed_status = "Geen verbinding met de server",
                          .stopped_status = std::string(rt::net::http_cancelled_text),
                          .stop_title = request.caption,
                          .stop_question = "De aanvraag loopt nog.|Weet u zeker dat u wilt stoppen?",
                          .failure_title = "Geen verbinding",
                          .failure_lead = "De server aanvraag kon niet worden uitgevoerd.",
                          .ask_again = true};
  // The work captures `request` and `got` by reference; both must outlive the window, which they
  // do because run_process_window is called from this same scope.
  d.prepare = [&](ui::Window&) {
    return ui::ProcessWork{.run = [&request, &got](const std::atomic<bool>& stop) -> std::string {
      rt::net::HttpReply r = portal_post(request.operation, request.envelope, request.max_reply, &stop, request.secrets);
      // A non-empty return marks the attempt as failed; the added question belongs with ask_again,
      // which lets the user start the request once more.
      if (!r.error.empty()) return r.error + "||Wilt u het opnieuw proberen?";
      got = std::move(r);
      return {};
    }};
  };
  // Any response but Completed, such as a stop by the user, gives nullopt.
  if (ui::run_process_window(d, {}) != ui::Response::Completed) return std::nullopt;
  return got;
}

// Passes three gates in turn: transport error, empty body, unreadable XML. `reply` is set only
// past the last one, so callers can use its presence to decide whether there is an answer worth
// keeping.
PortalJudgement judge_portal_reply(const rt::net::HttpReply& reply) {
  PortalJudgement j;
  if (!reply.error.empty()) {
    j.error = reply.error;
    return j;
  }
  if (reply.body.empty()) {
    j.error = "Geen bericht ontvangen van de server";
    return j;
  }
  const std::optional<XmlMessage> m = XmlMessage::parse(reply.body);
  if (!m) {
    j.error = "Het antwoord van de server is onleesbaar: " + XmlMessage::last_error();
    return j;
  }
  j.reply = std::string(rt::rtrim(reply.body));
  // Success is the exact text "false" in errorcode, meaning no error. A missing or empty element,
  // or another spelling such as "False", counts as not processed.
  j.processed = read(*m, "errorcode", 20) == "false";
  if (!j.processed) j.error = "Het bericht is door de portal niet verwerkt.";
  return j;
}

// Sends the row now in the queue's buffer without a window or message, and does not write the row
// itself; the caller acts on the result. The row must have been read before the call.
SendResult portal_send_row(rt::FileManager& queue) {
  const QueueRow row(queue.buffer());
  const rt::net::HttpReply r =
      portal_post("Update", row.message().get_text(), portal_short_reply, nullptr, row_secrets(row.password()));
  // 429 (too many requests) and 503 (service unavailable) mean try later, so they are reported as
  // Busy with the server's waiting time and do not become a failure of the message.
  if (r.error.empty() && (r.status == 429 || r.status == 503))
    return {.kind = SendResult::Kind::Busy, .retry_after = r.retry_after};
  const PortalJudgement j = judge_portal_reply(r);
  SendResult out{.kind = j.processed ? SendResult::Kind::Sent : SendResult::Kind::Failed, .error = j.error};
  // A reply that is no XML leaves the one kept before.
  out.reply = j.reply ? *j.reply : std::string(row.reply().get_text());
  return out;
}

std::string portal_login_result() {
  PortalEnvelope e;
  std::optional<std::string> request;
  // When the login cannot be written, `request` stays empty and ask reports it, which ends in
  // "mislukt".
  if (e.start_login()) request = e.finish();
  const std::optional<XmlMessage> m =
      ask({.procedure = "B2BloginCheck",
           .caption = "Aanmelden controleren",
           .busy = "Aanmelden wordt gecontroleerd",
           .operation = "LoginCheck"},
          request);
  // Every outcome except the exact text "ok" reads as failed, including a stopped window or an
  // unreadable reply.
  return m && read(*m, "logincheckresult", 20) == "ok" ? "geslaagd" : "mislukt";
}

std::string portal_server_result() {
  PortalEnvelope e;
  std::optional<std::string> request;
  // Started with start_empty instead of start_login, since this check asks about the server and
  // not about the account.
  if (e.start_empty()) request = e.finish();
  const std::optional<XmlMessage> m =
      ask({.procedure = "B2BserverCheck", .caption = "Webserver controleren", .busy = "De webserver wordt gecontroleerd",
           .operation = "ServerCheck"},
          request);
  return m && read(*m, "servercheckresult", 20) == "online" ? "online" : "offline";
}

// Returns nullopt only for a reply that is not XML. Missing elements are no failure: they give an
// empty error, zero orders and no addresses.
std::optional<PortalOrdersReply> read_portal_orders(std::string_view reply) {
  const std::optional<XmlMessage> m = XmlMessage::parse(reply);
  if (!m) return std::nullopt;
  PortalOrdersReply out;
  out.error = read(*m, "ErrorMessage", 80);
  // Kept in a byte: the request asks for a hundred at most.
  const std::int32_t count = whole(read(*m, "NumberOfHeaders", 20));
  // Clamps to 0 through 255: -1 becomes 0 and 300 becomes 255.
  out.orders = count < 0 ? 0 : count > 255 ? 255 : count;
  if (const XmlElement asked = m->first("RequestForNewPassword")) {
    for (const XmlElement& entry : asked.children()) {
      // Two shapes are accepted: a record with an EMAIL child, or an entry that is itself the
      // EMAIL element. The second is tried only when the first gives nothing, and entries without
      // an address are skipped.
      std::string address = field_of(entry, "EMAIL", 80);
      if (address.empty() && rt::office::same_xml_name(entry.local_name(), "EMAIL"))
        address = rt::fit_string(stripped(entry.text()), 80);
      if (!address.empty()) out.new_passwords.push_back(std::move(address));
    }
  }
  return out;
}

// Stores the reply as one B2BSYNCIN row and then handles the password requests; the orders
// themselves are not imported here. The returned text is the error to show, empty when there is
// none.
std::string fetch_portal_orders() {
  const std::optional<std::string> request =
      login_request([](PortalEnvelope& e) { return e.value("MaxNumberOfOrders", "100"); });
  std::string reply;
  if (!ask({.procedure = "B2BgetOrders", .caption = "Orders ophalen", .busy = "De orders worden opgehaald",
            .operation = "GetPendingOrders", .max_reply = portal_long_reply},
           request, &reply))
    return {};
  const std::optional<PortalOrdersReply> read = read_portal_orders(reply);
  if (!read) return {};
  // Starts with the portal's own error; a failure to store the orders replaces it. An error from
  // the portal does not prevent orders in the same reply from being stored.
  std::string error = read->error;
  if (read->orders != 0) {
    B2BSYNCIN row;
    rt::FileManager in(row);
    if (in.try_open() != Status::Ok) {
      error = "Aanmaken bericht ID mislukt.";
    } else {
      // Gives the new row its ID before the fields are filled; an ID still 0 afterwards means none
      // was obtained, and nothing is inserted.
      in.prime_record();
      if (row.ID == 0) {
        error = "Aanmaken bericht ID mislukt.";
      } else {
        row.USER = rt::rtrimmed(GLO::USER.get());
        row.OMSCHRIJVING = "Orders ontvangen: " + std::to_string(read->orders);
        row.DATUM = rt::today();
        row.TIJD = rt::clock_time();
        row.STATUS = 1;
        // A new row: no warning and no log of an import that has not run yet.
        row.WAARSCHUWING = 0;
        row.LOG = "";
        // This is the envelope as it was before portal_post put the password into its own copy.
        row.BERICHT = std::string(rt::rtrim(*request));
        row.ANTWOORD = reply;
        if (in.try_insert() != Status::Ok) error = "Bericht kon niet worden opgeslagen.";
      }
      in.close();
    }
  }
  // The contacts who asked the portal for a new password get one, orders or not.
  if (!read->new_passwords.empty()) {
    rt::FileManager* found = rt::find_file_manager("PERSOON");
    std::unique_ptr<rt::FileManager> own;
    // B2BUPDATETABEL takes the record from the table's shared buffer, so the contact must be
    // fetched into PER. A registered file manager is used only when it is bound to that buffer;
    // otherwise a local one is made on PER.
    if (found == nullptr || &found->buffer() != &PER) {
      own = std::make_unique<rt::FileManager>(PER);
      found = own.get();
    }
    if (found->try_open() == Status::Ok) {
      for (const std::string& address : read->new_passwords) {
        // Clearing first keeps values of the previous contact out of the key and the record.
        PER.clear();
        PER.EMAILLOGIN = address;
        // An address that matches no contact is passed over and the loop goes on to the next.
        if (found->try_fetch(PER.LOGINKEY) != Status::Ok) continue;
        // Only a contact who is online and not on hold gets a new password.
        if (PER.ONLINE == 0 || PER.ONLINEHOLD != 0) continue;
        // Must run before the next turn of the loop, which clears PER.
        B2BUPDATETABEL("PER", 1, "NPW");
      }
      found->close();
    }
  }
  return error;
}

}  // namespace ovbase::connectors

// Sends one queued message by its ID with the user watching. Returns 0 only when the portal
// processed it and 1 in every other case; the row is updated after each attempt, failed ones
// included.
std::uint8_t B2BsendSOAP(std::int32_t id) {
  using namespace ovbase::connectors;
  using rt::data::Status;
  // A local buffer and file manager, so the record a caller may have in a shared buffer is not
  // disturbed.
  B2BSYNCOUT row;
  rt::FileManager queue(row);
  std::string status_text;
  std::uint8_t result = 1;
  if (queue.try_open() != Status::Ok) {
    show_error("Bericht niet gevonden");
    return 1;
  }
  row.clear();
  row.ID = id;
  // The key is looked up by the ID set just above, after the clear has emptied the other fields.
  if (queue.try_fetch(row.IDkey) != Status::Ok) {
    status_text = "Bericht niet gevonden";
  } else if (row.STATUS == 0) {
    // Status 0 stands for already sent; stopping here prevents the same message from going out
    // twice.
    status_text = "Bericht is reeds verzonden";
  } else {
    const std::optional<rt::net::HttpReply> carried =
        carry({.procedure = "B2BsendSOAP",
               .caption = "Verzenden",
               .busy = "Bericht ID: " + std::to_string(id) + " wordt verzonden",
               .operation = "Update",
               .envelope = std::string(row.BERICHT.get_text()),
               .secrets = row_secrets(&row.WACHTWOORD)});
    // No reply: its failure has been told once, by the carrier.
    const rt::net::HttpReply r = carried ? *carried : rt::net::HttpReply{.error = "Geen verbinding"};
    const PortalJudgement j = judge_portal_reply(r);
    // Text is set only when a reply did arrive; a transport failure has a filled error and would
    // otherwise be shown a second time.
    if (r.error.empty() && !j.processed) {
      status_text = j.reply ? "Het bericht is door de portal niet verwerkt." : "Geen bericht ontvangen van de server";
    }
    // Without a readable answer the one stored earlier stays in the row.
    if (j.reply) row.ANTWOORD = *j.reply;
    if (j.processed) {
      row.STATUS = queue_status_done;
      result = 0;
    } else {
      // Derived from the present status, so the outcome of earlier attempts can count.
      row.STATUS = status_after_failure(row.STATUS);
    }
    // A failed update changes the text but not the result: a message the portal has processed
    // still returns 0.
    if (queue.try_update() != Status::Ok)
      status_text = j.processed ? "Bericht verwerkt, maar niet gearchiveerd"
                                : "Het bericht " + std::to_string(id) + " kan niet worden bijgewerkt.";
  }
  queue.close();
  // Shown after the queue is closed, so the file is not held open while the message waits for the
  // user.
  show_error(status_text);
  return result;
}

void B2BloginCheck() {
  rt::message_service()->show({.title = "Login", .text = "Aanmelden is: " + ovbase::connectors::portal_login_result()});
}

void B2BserverCheck() {
  rt::message_service()->show(
      {.title = "Server", .text = "De webserver is: " + ovbase::connectors::portal_server_result()});
}

void B2BgetOrders() { ovbase::connectors::show_error(ovbase::connectors::fetch_portal_orders()); }

void B2BgetDashboard2() {
  using namespace ovbase::connectors;
  // Emptied before the request, so a failed call leaves an empty list and not figures of an
  // earlier one.
  B2B::QUEUEDASHBOARD.clear();
  const std::optional<XmlMessage> m =
      ask({.procedure = "B2BgetDashboard2", .caption = "Dashboard", .busy = "De cijfers worden opgehaald",
           .operation = "GetDashboard2", .max_reply = portal_long_reply},
          login_request());
  if (!m) return;
  const std::string error = read(*m, "ErrorMessage", 80);
  std::vector<ovbase::PortalDay> days;
  if (const XmlElement list = m->first("arrDashboard")) {
    for (const XmlElement& r : list.children())
      days.push_back({.DDATE = field_of(r, "DDATE", 10),
                      .NHOME = field_of(r, "NHOME", 10),
                      .NLOGIN = field_of(r, "NLOGIN", 10),
                      .NVIEWS = field_of(r, "NVIEWS", 10),
                      .NORDER = field_of(r, "NORDER", 10),
                      .NDETAIL = field_of(r, "NDETAIL", 20)});
  }
  // The list is built aside and put in place in one step; a reply without arrDashboard leaves it
  // empty.
  B2B::QUEUEDASHBOARD.assign(std::move(days));
  // An error text from the portal does not discard the figures that came with it; it is shown
  // after they are in place.
  show_error(error);
}

void B2BgetDashboard() {
  using namespace ovbase::connectors;
  // Both lists are emptied up front. The logins further down are appended straight to their queue,
  // so without this a second call would double them.
  B2B::QUEUEAANMELDING.clear();
  B2B::QUEUEWINKELWAGEN.clear();
  const std::optional<XmlMessage> m =
      ask({.procedure = "B2BgetDashboard", .caption = "Dashboard", .busy = "De winkelwagens worden opgehaald",
           .operation = "GetDashboard", .max_reply = portal_long_reply},
          login_request());
  if (!m) return;
  const std::string error = read(*m, "ErrorMessage", 80);
  // An unreadable PERSONID becomes 0 through whole, and the line is still added.
  std::vector<ovbase::CartLine> carts;
  if (const XmlElement list = m->first("ShoppingCart")) {
    for (const XmlElement& r : list.children())
      carts.push_back({.PERSONID = whole(field_of(r, "PERSONID", 11)),
                       .ARTICLEID = field_of(r, "ARTICLEID", 14),
                       .QUANTITY = field_of(r, "QUANTITY", 11)});
  }
  B2B::QUEUEWINKELWAGEN.assign(std::move(carts));
  if (const XmlElement list = m->first("LastLogin")) {
    // The cuts leave room for the longest forms the readers take: 10 characters for "2026-12-26"
    // and 8 for "09:30:15". A date or time that cannot be read becomes 0 and the login is kept.
    for (const XmlElement& r : list.children())
      B2B::QUEUEAANMELDING.push_back({.PERSONID = whole(field_of(r, "PERSONID", 11)),
                                      .TIMESTAMP = field_of(r, "TIMESTAMP", 14),
                                      .DATUM = date_of(field_of(r, "DATUM", 10)),
                                      .TIJD = time_of(field_of(r, "TIJD", 8))});
  }
  show_error(error);
}

void B2BCHECKSYNC() {}
