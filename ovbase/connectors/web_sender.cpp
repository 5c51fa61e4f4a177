/*
 * Posts SOAP requests to the web shop and turns what comes back into a queue status, a stored
 * order or a message to the user. A request is built by web_request or web_server_test_request, or
 * comes from a queued row, and web_post adds the URL, the password and the list of secrets to it.
 * After the post the outcome of the SoapAnswer is looked at first and its body only then. Sending
 * reads and updates WEBSYNCOUT, while fetching adds rows to WEBSYNCIN. Address, login and service
 * name are read from the GLO settings at each call, so nothing is remembered between two requests.
 */
#include "ovbase/connectors/web_sender.h"

#include <charconv>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/connectors/soap_post.h"
#include "ovbase/connectors/web_envelope.h"
#include "ovbase/connectors/web_producers.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/sync_tables.h"
#include "runtime/core/date.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/status.h"
#include "runtime/office/xml_message.h"
#include "runtime/office/xml_writer.h"
#include "runtime/ui/clipboard.h"

namespace ovbase::connectors {

namespace {

using rt::data::Status;
using rt::office::XmlMessage;
using rt::office::XmlWriter;

// WebSoapImport and WebResetOrders start with this text as their error, so a cancelled post and an
// empty body both end in it without a branch of their own.
constexpr std::string_view no_reply_text = "Geen bericht ontvangen van de webserver.";
constexpr std::string_view not_posted_text = "De server aanvraag kon niet worden uitgevoerd.";
constexpr std::string_view not_processed_text = "SOAP bericht is niet verwerkt.";
constexpr std::string_view fetch_failed_text = "Ophalen bericht(en) mislukt.";
// The place in GLO::USERBEVOEGDHEID that WebServerReset reads: 0 there lets the user through, any
// other value refuses.
constexpr std::int16_t right_web_connector = 911;

// Trailing blanks are cut because the value goes out both as the URL and as the SOAP action.
std::string server() { return rt::rtrimmed(GLO::WEBSERVER.get()); }
std::string service_password() { return rt::rtrimmed(GLO::WEBWACHTWOORD.get()); }

void tell(std::string_view title, std::string_view text, rt::MessageIcon icon = rt::MessageIcon::Stop) {
  rt::message_service()->show({.title = std::string(title), .text = std::string(text), .icon = icon});
}

// Works character by character in a single pass, so the ampersand that starts a replacement is not
// escaped again. An apostrophe is left as it is.
std::string xml_escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// The request of a window, with the password filled in only in what is posted. The secrets are
// kept from the log as they stand and as the envelope writes them.
SoapRequest web_post(std::string procedure, std::string caption, std::string prompt, std::string shown,
                     std::string_view envelope, std::vector<std::string> secrets = {}) {
  // Read once, so that the password filled into the envelope and the one listed as a secret are
  // the same text.
  const std::string password = service_password();
  if (!password.empty()) secrets.push_back(password);
  // The loop adds to the list it walks. The bound n is therefore taken beforehand, which keeps the
  // escaped forms from being escaped in their turn, and the index stays valid when the vector
  // moves its storage. A secret a&b gives one extra entry; a secret without special characters
  // gives none.
  for (std::size_t i = 0, n = secrets.size(); i < n; ++i)
    if (std::string escaped = xml_escaped(secrets[i]); escaped != secrets[i]) secrets.push_back(std::move(escaped));
  // The list of secrets holds a copy of the password, so moving the list away leaves the password
  // whole for the envelope.
  return {.procedure = std::move(procedure),
          .caption = std::move(caption),
          .prompt = std::move(prompt),
          .shown = std::move(shown),
          .url = server(),
          .soap_action = server(),
          .envelope = with_service_password(envelope, password),
          .secrets = std::move(secrets)};
}

// A client failure as the check windows and the order fetch tell it.
void tell_not_posted(const SoapAnswer& a) {
  tell("Geen verbinding", std::string(not_posted_text) + " Fout: " + a.error, rt::MessageIcon::Stop);
}

// Blanks are stripped before the text is fitted, so leading ones use up none of the length.
std::string cut(std::string_view text, int length) { return rt::fit_string(rt::stripped(text), length); }

// A missing element and an empty one both give an empty string, so a comparison with "T" fails for
// either. The default of 20 characters has room for any std::int64_t with its sign.
std::string value_of(const XmlMessage& m, std::string_view name, int length = 20) {
  const rt::office::XmlElement e = m.first(name);
  return e ? cut(e.text(), length) : std::string();
}

// The whole text has to be a number: " 12 " gives 12, but "12a", "+12", an empty text and a number
// too large for 64 bits all give 0. A caller cannot tell these from a real 0.
std::int64_t whole_number(std::string_view text) {
  const std::string t = rt::stripped(text);
  std::int64_t n = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  return ec == std::errc() && end == t.data() + t.size() ? n : 0;
}

// The text of the answer's ResultOK; empty when the answer is no XML or has none.
std::string result_ok(const SoapAnswer& a) {
  if (a.outcome != SoapAnswer::Outcome::Answered) return {};
  return web_reply_value(a.body, "ResultOK").value_or("");
}

// Whether WEBSYNCIN holds the shop's order `order_id` already (a fetch that was answered
// twice, or a marker set back).
bool order_in_queue(std::string_view order_id) {
  WEBSYNCIN row;
  rt::FileManager in(row);
  // A table that does not open counts as not holding the order, and the caller then goes on to
  // queue it.
  if (in.try_open() != Status::Ok) return false;
  // Has to stay in step with web_order_description. The text behind the number keeps order 12 from
  // matching a row of order 123. It stops at the colon because the row's text is trimmed, and with
  // an empty reference nothing follows the colon. With a number of 10 characters the mark is 31
  // long, which is within the 40 of a description.
  const std::string mark = "Weborder " + std::string(order_id) + " referentie:";
  bool found = false;
  // The order number is recognised by the description alone, so the rows are read one by one in
  // IDkey order until one matches or no further row is read.
  in.set(&row.IDkey);
  while (!found && in.try_next() == Status::Ok) found = rt::rtrimmed(row.OMSCHRIJVING.str()).starts_with(mark);
  in.close();
  return found;
}

}  // namespace

// The steps hang together with &&, so the first one that fails stops the writing and the caller
// gets nullopt instead of half an envelope.
std::optional<std::string> web_request(std::string_view operation, std::string_view action,
                                       const std::optional<std::string>& code, const std::optional<WebAfter>& after) {
  XmlWriter x;
  bool ok = x.create_in_memory({.encoding = "ISO-8859-1"}) && x.start("soap:Envelope") &&
            x.attribute("xmlns:soap", soap_envelope_namespace) &&
            x.attribute("xmlns:urn", "urn:" + rt::rtrimmed(GLO::WEBSERVICE.get())) && x.start("soap:Header") &&
            x.end() && x.start("soap:Body") && x.start("urn:" + std::string(operation)) && x.start("Login") &&
            x.element("LIC", GLO::WEBLICENTIE.get()) && x.element("GN", GLO::WEBGEBRUIKERSNAAM.get()) &&
            // Filled as it is posted, never kept.
            x.element("PWD", "") && x.element("Actie", action) && (!code || x.element("ACode", *code)) &&
            x.element("OvrimVersie", web_version_text()) && x.end();
  // Login is closed by now but the operation element is still open, so this element lands beside
  // Login, inside the operation.
  if (ok && after) ok = x.element(after->name, after->value);
  if (!ok) return std::nullopt;
  return x.finish();
}

// The service's namespace is set as the default on Test itself, so this element carries no urn
// prefix as the operations of web_request do.
std::optional<std::string> web_server_test_request() {
  XmlWriter x;
  const bool ok = x.create_in_memory({.encoding = "ISO-8859-1"}) && x.start("soap:Envelope") &&
                  x.attribute("xmlns:soap", soap_envelope_namespace) &&
                  x.attribute("xmlns:xsi", "http://www.w3.org/1999/XMLSchema-instance") &&
                  x.attribute("xmlns:xsd", "http://www.w3.org/1999/XMLSchema") && x.start("soap:Body") &&
                  x.start("Test") && x.attribute("xmlns", "urn:" + rt::rtrimmed(GLO::WEBSERVICE.get())) && x.end();
  if (!ok) return std::nullopt;
  return x.finish();
}

// An element without text gives an empty string, not nullopt. Each call parses the whole reply
// again; code that needs several values of one reply parses it once and uses value_of, as
// WebSoapImport does.
std::optional<std::string> web_reply_value(std::string_view reply, std::string_view name, int length) {
  const std::optional<XmlMessage> m = XmlMessage::parse(reply);
  if (!m) return std::nullopt;
  const rt::office::XmlElement e = m->first(name);
  if (!e) return std::nullopt;
  return cut(e.text(), length);
}

// The number comes before the reference, so the cut at 40 falls on the reference: a number of 10
// characters leaves 8 for it. order_in_queue finds a fetched order again by the start of this
// text.
std::string web_order_description(std::string_view order_id, std::string_view reference) {
  return rt::fit_string("Weborder " + rt::rtrimmed(order_id) + " referentie: " + std::string(reference), 40);
}

namespace {

// Without an answer there is no reply to keep, so store_reply goes off and the caller leaves the
// row's earlier reply alone. The kind is not touched on these two paths; only web_reply_result
// sets it to Sent or Busy.
SendResult send_result_of(const SoapAnswer& a) {
  SendResult r;
  switch (a.outcome) {
    case SoapAnswer::Outcome::Cancelled:
      r.error = std::string(no_reply_text);
      r.store_reply = false;
      return r;
    case SoapAnswer::Outcome::Failed:
      r.error = std::string(not_posted_text) + "|" + a.error;
      r.store_reply = false;
      return r;
    case SoapAnswer::Outcome::Answered:
      break;
  }
  return web_reply_result(a.status, a.retry_after, a.body);
}

}  // namespace

// The number is only what the window shows; it does not go into the envelope.
SendResult web_send_envelope(std::string_view envelope, std::int64_t number) {
  return send_result_of(
      post_soap(web_post("WebSoapExport", "Verzenden", "SOAP bericht:", std::to_string(number), envelope)));
}

// Goes through web_post and send_result_of just as web_send_envelope does, so a row is judged
// alike whichever of the two posts it.
SendResult web_post_envelope(std::string_view envelope, const std::atomic<bool>* stop) {
  return send_result_of(post_soap_here(web_post("WebSoapExport", "Verzenden", "SOAP bericht:", "", envelope), stop));
}

SendResult web_reply_result(long status, long retry_after, std::string_view body) {
  SendResult r;
  // Looked at before the body, so a 429 that carries XML is still Busy and its body is not kept.
  // The error stays empty here, and WebSoapExport puts in a text of its own.
  if (status == 429 || status == 503) {
    r.kind = SendResult::Kind::Busy;
    r.retry_after = retry_after;
    r.store_reply = false;
    return r;
  }
  if (body.empty()) {
    r.error = std::string(no_reply_text);
    r.store_reply = false;
    return r;
  }
  // The reply is kept only when it is XML; a reply of anything else leaves the row's as it was.
  const std::optional<XmlMessage> m = XmlMessage::parse(body);
  r.store_reply = m.has_value();
  if (m) r.reply = std::string(rt::rtrim(body));
  // Only the exact text "T" counts as confirmed. An XML reply with another value, or without
  // ResultOK, falls through to the error below but is still kept, so the refusal can be read in
  // the row.
  if (m && value_of(*m, "ResultOK") == "T") {
    r.kind = SendResult::Kind::Sent;
    return r;
  }
  r.error = std::string(not_processed_text);
  return r;
}

std::uint8_t WebSoapExport(std::int32_t id) {
  WEBSYNCOUT row;
  rt::FileManager out(row);
  if (out.try_open() != Status::Ok) {
    tell("Fout", "SOAP bericht niet gevonden.");
    return 1;
  }
  // Clears the buffer and sets the key field before each read, since the same lambda serves before
  // and after the post.
  const auto fetch = [&] {
    row.clear();
    row.ID = id;
    return out.try_fetch(row.IDkey) == Status::Ok;
  };
  if (!fetch()) {
    out.close();
    tell("Fout", "SOAP bericht niet gevonden.");
    return 1;
  }
  const SendResult r = web_send_envelope(row.BERICHT.get_text(), id);
  std::string error = r.error;
  // Stays 1 unless the service confirmed the message and the row could be read again.
  std::uint8_t result = 1;
  // Read again: the window's thread may have used the buffer meanwhile.
  if (fetch()) {
    if (r.kind == SendResult::Kind::Sent) {
      row.STATUS = queue_status_done;
      result = 0;
      error.clear();
    } else {
      // Counts on from the status just read again, not from the one before the post.
      row.STATUS = status_after_failure(row.STATUS);
      if (error.empty()) error = std::string(not_processed_text);
    }
    if (r.store_reply) row.ANTWOORD.set_text(r.reply);
    // A failed update does not change the result: the service has confirmed the message, so it
    // stays 0 and only the message tells of it. After a failed send the error is already filled,
    // and the reason for that failure is kept.
    if (out.try_update() != Status::Ok && error.empty())
      error = "SOAP bericht correct verwerkt, archivering mislukt.";
    // A file's last block delivered: the file is uploaded, and not sent again.
    if (r.kind == SendResult::Kind::Sent) (void)web_upload_delivered(row.BERICHT.get_text());
  } else if (error.empty()) {
    error = "SOAP bericht correct verwerkt, archivering mislukt.";
  }
  // Closed first, so the table is no longer open while the message is shown.
  out.close();
  if (!error.empty()) tell("Fout", error);
  return result;
}

void WebLoginCheck() {
  const std::optional<std::string> request = web_request("Test_LoginClarion", "?");
  if (!request) return;
  const SoapAnswer a = post_soap(web_post("WebLoginCheck", "Weblogin", "Aanmelden is:", "", *request));
  if (a.outcome == SoapAnswer::Outcome::Cancelled) return;
  if (a.outcome == SoapAnswer::Outcome::Failed) {
    tell_not_posted(a);
    return;
  }
  // The HTTP status plays no part. A reply that is not XML, lacks the element or holds anything
  // but "T" counts as a failed login.
  const bool passed = web_reply_value(a.body, "Test_LoginClarionResult").value_or("") == "T";
  tell("Weblogin", std::string("Aanmelden is: ") + (passed ? "geslaagd" : "mislukt"),
       passed ? rt::MessageIcon::Information : rt::MessageIcon::Exclamation);
  // The user can pass the service's answer on.
  if (!passed) rt::ui::copy_to_clipboard(a.body);
}

void WebServerCheck() {
  const std::optional<std::string> request = web_server_test_request();
  if (!request) return;
  const SoapAnswer a = post_soap(web_post("WebServerCheck", "Webserver", "De webserver is:", "", *request));
  if (a.outcome == SoapAnswer::Outcome::Cancelled) return;
  if (a.outcome == SoapAnswer::Outcome::Failed) {
    tell_not_posted(a);
    return;
  }
  // Online asks for exactly this word in TestResult; an answer from some other page on that
  // address therefore reads as offline.
  const bool online = web_reply_value(a.body, "TestResult").value_or("") == "connectie";
  tell("Webserver", std::string("De webserver is: ") + (online ? "online" : "offline"),
       online ? rt::MessageIcon::Information : rt::MessageIcon::Exclamation);
  if (!online) rt::ui::copy_to_clipboard(a.body);
}

std::uint8_t WebSoapImport() {
  // One order is asked for at a time, and the reply is read with first(), which takes one element
  // of a name. A caller goes on fetching as long as the result is 1.
  const std::optional<std::string> request =
      web_request("KWT_AUTO_GetOrders", "?", std::nullopt, WebAfter{.name = "BatchSize", .value = "1"});
  if (!request) {
    tell("Fout", "Er kan geen SOAP envelope worden aangemaakt.");
    return 2;
  }
  const SoapAnswer a = post_soap(web_post("WebSoapImport", "Ontvangen", "SOAP bericht:", "", *request));
  std::string error(no_reply_text);
  std::uint8_t result = 0;
  if (a.outcome == SoapAnswer::Outcome::Failed) {
    error = std::string(no_reply_text) + "|" + a.error;
  } else if (a.outcome == SoapAnswer::Outcome::Answered && !a.body.empty()) {
    const std::optional<XmlMessage> m = XmlMessage::parse(a.body);
    if (!m || value_of(*m, "ResultOK") != "T") {
      error = std::string(fetch_failed_text);
    } else {
      error.clear();
      // A confirmed reply without an order is no error: the result stays 0 and nothing is shown.
      if (m->first("Order")) {
        // The number cut to 10 is used both for the search and for the description, so the two
        // agree on a longer one as well.
        const std::string order_id = value_of(*m, "PS_OrderID", 10);
        // An order already held skips the insert but not the comparison below, so a repeated order
        // does not end the fetching while the shop has more.
        if (!order_in_queue(order_id)) {
          WEBSYNCIN row;
          rt::FileManager in(row);
          // The fill lambda holds this text by reference, so it has to live until queue_message
          // returns.
          const std::string reply(rt::rtrim(a.body));
          // The request as sent, but for the password, which is kept nowhere.
          const Queued q = queue_message(in, {.description = web_order_description(order_id, value_of(*m, "PS_Referentie")),
                                              .message = *request,
                                              .contact = 0,
                                              .password = {},
                                              .fill = [&reply](rt::Record& r) {
                                                // The file manager was made on a WEBSYNCIN, so the
                                                // record handed to the fill is one.
                                                auto& wsi = static_cast<WEBSYNCIN&>(r);
                                                wsi.VERKOOPORDER = 0;
                                                wsi.ANTWOORD.set_text(reply);
                                              }});
          if (q.fault == QueueFault::NoNumber) error = "Er kan geen SOAP envelope worden aangemaakt.";
          if (q.fault == QueueFault::NotInserted) error = "SOAP bericht kon niet in wachtrij worden geplaatst.";
        }
        // Skipped after a failed insert, which ends in 2. With 120 here and 125 in the shop the
        // result is 1; with 125 and 125 it is 0. A shop value that is missing or no number reads
        // as 0.
        if (error.empty() && m->first("MaxOrderID_Highest")) {
          const std::int64_t highest = whole_number(value_of(*m, "MaxOrderID_Highest"));
          const std::int64_t in_shop = whole_number(value_of(*m, "MaxOrderID_DB_Highest"));
          if (highest < in_shop) result = 1;
        }
      }
    }
  }
  if (!error.empty()) {
    tell("Fout", error);
    return 2;
  }
  return result;
}

// Changes nothing in WEBSYNCIN. Orders the shop then hands out again are kept from being stored
// twice by order_in_queue.
void WebResetOrders(std::int32_t highest) {
  const std::optional<std::string> request = web_request("KWT_RPC_Reset_OrderID_Highest", "?", std::nullopt,
                                                         WebAfter{.name = "HighestID", .value = std::to_string(highest)});
  if (!request) return;
  const SoapAnswer a = post_soap(web_post("WebResetOrders", "Verzenden", "SOAP bericht:", "", *request));
  std::string error(no_reply_text);
  if (a.outcome == SoapAnswer::Outcome::Failed) {
    error = std::string(no_reply_text) + "|" + a.error;
  } else if (a.outcome == SoapAnswer::Outcome::Answered && !a.body.empty()) {
    // Here a good reply goes to the clipboard, whereas the checks and WebServerReset copy the
    // reply of a failure.
    if (result_ok(a) == "T") {
      rt::ui::copy_to_clipboard(a.body);
      error.clear();
    } else {
      error = std::string(fetch_failed_text);
    }
  }
  if (!error.empty()) tell("Fout", error);
}

void WebServerReset() {
  // Right and code are both checked before a request is built, so a refusal posts nothing.
  if (GLO::USERBEVOEGDHEID[right_web_connector].load() != 0) {
    tell("Geen toegang", "U bent niet bevoegd om de webshop te resetten.");
    return;
  }
  const std::string code = rt::rtrimmed(GLO::WEBRESETCODE.get());
  if (code.empty()) {
    tell("Fout", "Er is geen resetcode van de webshop ingesteld.|Vul deze in bij de instellingen van de webshop.");
    return;
  }
  // Posted only, never kept, and written to no log as it stands.
  const std::optional<std::string> request = web_request("KWT_RPC_Init", "INITALL", code);
  if (!request) return;
  // The code goes along as a secret beside the password, and web_post adds its escaped form when
  // that differs.
  const SoapAnswer a = post_soap(web_post("WebServerReset", "Webshop reset", "Reset webshop:", "", *request, {code}));
  // A cancelled post and an empty reply end without a message; only a client failure is told.
  if (a.outcome != SoapAnswer::Outcome::Answered || a.body.empty()) {
    if (a.outcome == SoapAnswer::Outcome::Failed) tell_not_posted(a);
    return;
  }
  const bool done = result_ok(a) == "T";
  tell("Webshop reset", std::string("Reset webshop: ") + (done ? "geslaagd" : "mislukt"),
       done ? rt::MessageIcon::Information : rt::MessageIcon::Exclamation);
  if (!done) rt::ui::copy_to_clipboard(a.body);
}

void GETVOORRAADWEB(std::string_view) {}

}  // namespace ovbase::connectors
