/*
 * Wraps each hub operation in a SOAP envelope, posts it from a small process window and picks one
 * element out of the answer by its local name. The session id that the login gives must be passed
 * on to the later message and logout calls. The message text comes from KLB's buffer, so its row
 * has to be current before it is sent, and the answer goes back into the same buffer for the
 * caller to write. The feed-year declaration takes another path: its envelope is already stored in
 * a WEBSYNCOUT row, goes out unwrapped, and the verdict is written to that row here.
 */
#include "ovbase/connectors/mineral_hub.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ovbase/connectors/service_settings.h"
#include "ovbase/dictionary/agri_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sync_tables.h"
#include "runtime/core/base64.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/net/http.h"
#include "runtime/office/xml_message.h"
#include "runtime/office/xml_writer.h"
#include "runtime/ui/kit/process_window.h"

namespace ovbase::connectors {

namespace {

using rt::data::Status;

constexpr const char* soap_namespace = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr const char* schema_namespace = "http://www.w3.org/2001/XMLSchema";
constexpr const char* instance_namespace = "http://www.w3.org/2001/XMLSchema-instance";
constexpr std::size_t reply_limit = 64000;

// The hub's envelope around one operation; `children` its elements in order.
std::string hub_request(std::string_view operation, const std::vector<std::pair<std::string, std::string>>& children) {
  // After the first failed write `ok` stays false and the rest is skipped, so the result is either
  // a complete envelope or an empty string, never half of one.
  rt::office::XmlWriter xml;
  bool ok = xml.create_in_memory({.encoding = "ISO-8859-1"}) && xml.start("soap:Envelope") &&
            xml.attribute("xmlns:soap", soap_namespace) && xml.attribute("xmlns:xsd", schema_namespace) &&
            xml.attribute("xmlns:xsi", instance_namespace) && xml.start("soap:Body") && xml.start(operation) &&
            xml.attribute("xmlns", service_setting(hub_namespace_setting));
  for (const auto& [name, value] : children) ok = ok && xml.element(name, value);
  // Closes the operation, the body and the envelope, innermost first; an element added to the
  // chain above needs its own end here.
  ok = ok && xml.end() && xml.end() && xml.end();
  std::optional<std::string> text = ok ? xml.finish() : std::nullopt;
  if (!text) xml.abandon();
  return text.value_or(std::string());
}

// The second trim takes off blanks that the cut leaves at the end: "ab cd" cut to 3 is "ab ",
// which becomes "ab".
std::string cut(std::string_view text, int n) { return rt::rtrimmed(rt::fit_string(rt::rtrimmed(text), n)); }

// Only the value 1 selects the test service; any other value goes to production. The host name in
// post_to_hub is chosen by the same test, so address and host stay a pair.
std::string hub_address(std::uint8_t test) {
  return service_setting(test == 1 ? hub_test_address_setting : hub_address_setting);
}

// Posts from the small window "Verzenden", which says what goes and closes itself when the
// answer has come. A connection that fails is told under "Geen verbinding" when `tell` is set
// (the user may then try again or close the window); else the reply carries its error. nullopt:
// no answer came, told, or the user stopped the post.
std::optional<rt::net::HttpReply> post_in_window(std::string_view procedure, const std::string& shown,
                                                 rt::net::HttpPost post, bool tell) {
  namespace ui = rt::ui;
  // Shared between this function and the work below, so the reply outlives whichever of the two
  // lets go of it first.
  auto reply = std::make_shared<rt::net::HttpReply>();
  ui::ProcessWindowDecl d{.procedure = std::string(procedure),
                          .caption = "Verzenden",
                          .start_text = "Verzenden",
                          .again_text = "Opnieuw",
                          .start_at_once = true,
                          .busy_status = "Aangifte: " + shown,
                          .failed_status = "Verzenden mislukt, probeer opnieuw!",
                          .stopped_status = std::string(rt::net::http_cancelled_text),
                          .stop_title = "Verzenden",
                          .stop_question = "Het bericht wordt nog verzonden.|Weet u zeker dat u wilt stoppen?",
                          .failure_title = "Geen verbinding",
                          .failure_lead = "De server aanvraag kon niet worden uitgevoerd."};
  // The work takes its own copy of `post` instead of moving it out, so a further call of prepare
  // still finds the request whole. The reference to `post` holds because the window runs inside
  // this function.
  d.prepare = [&post, reply, tell](ui::Window&) {
    return ui::ProcessWork{.run = [post, reply, tell](const std::atomic<bool>& stop) {
                             *reply = rt::net::http_post(post, &stop);
                             // A text returned here is a failure to the window. Without `tell` it
                             // is always empty, so the window completes even when the connection
                             // failed and the caller finds the error in the reply.
                             return tell ? reply->error : std::string();
                           },
                           .refusal = {}};
  };
  if (ui::run_process_window(d, {}) != ui::Response::Completed) return std::nullopt;
  if (tell && !reply->error.empty()) return std::nullopt;
  return *reply;
}

// The hub's answer to one operation; nullopt when none came.
std::optional<std::string> post_to_hub(const std::string& address, std::string_view operation, std::string request,
                                       std::uint8_t test, std::vector<std::string> secrets = {}) {
  // Trailing slashes go first because the address is also the start of the SOAPAction header:
  // "a/b//" with Login has to give "a/b/Login".
  std::string url = address;
  while (!url.empty() && url.back() == '/') url.pop_back();
  rt::net::HttpPost post{.url = url,
                         .body = std::move(request),
                         // The declaration's own encoding, so that the hub reads every letter as written.
                         .content_type = "text/xml; charset=ISO-8859-1",
                         .headers = {"SOAPAction: \"" + url + "/" + std::string(operation) + "\""},
                         .max_reply = reply_limit,
                         .secrets = std::move(secrets),
                         .host_name = service_setting(test == 1 ? hub_test_host_setting : hub_host_setting)};
  // With `tell` set, a reply that comes back here has no connection error, so its body can be
  // handed on without looking at `error`.
  const std::optional<rt::net::HttpReply> r =
      post_in_window("WebKringloopwijzer" + std::string(operation), std::string(operation), std::move(post), true);
  if (!r) return std::nullopt;
  return r->body;
}

// The text of the first element of that local name; nullopt when the answer is no XML.
std::optional<std::string> answer_value(const std::string& reply, std::string_view name, int n) {
  // Three outcomes to keep apart: nullopt for an answer that does not parse, an empty string for
  // XML without the element, and otherwise its text trimmed and cut to `n`.
  const std::optional<rt::office::XmlMessage> doc = rt::office::XmlMessage::parse(reply);
  if (!doc) return std::nullopt;
  const rt::office::XmlElement e = doc->first(name);
  return e ? cut(e.text(), n) : std::string();
}

}  // namespace

std::string hub_login_request(std::string_view user, std::string_view password, std::string_view sender) {
  return hub_request("Login", {{"EdiCircleRelationCode_Sender", cut(sender, 20)},
                               {"Username", cut(user, 20)},
                               {"Password", cut(password, 20)}});
}

// The session is cut to the same 50 characters as the id that the login returned; the message
// itself goes in at full length.
std::string hub_put_request(std::string_view session, std::int32_t client, std::string_view message) {
  return hub_request("PutMsg", {{"SessionID", cut(session, 50)},
                                {"SendersRelationCode_Client", std::to_string(client)},
                                {"MsgType", "LEVEREAB1.1"},
                                {"Message", std::string(message)}});
}

std::string hub_logout_request(std::string_view session) { return hub_request("Logout", {{"SessionID", cut(session, 50)}}); }

std::string WebKringloopwijzerLogin(std::string_view user, std::string_view password, std::string_view sender,
                                    std::uint8_t test) {
  // The password is listed as a secret in its cut form, the same 20 characters the request is
  // built with; the uncut text would not match a longer password's posted part.
  const std::optional<std::string> reply =
      post_to_hub(hub_address(test), "Login", hub_login_request(user, password, sender), test, {cut(password, 20)});
  if (!reply) return {};
  // No answer, an answer that is no XML and one without a SessionID all end as an empty id, so the
  // caller tests only for that.
  return answer_value(*reply, "SessionID", 50).value_or(std::string());
}

// The address comes from the caller here, while login and logout read it from the settings. `test`
// still chooses the host name, so it must belong to the address given.
std::uint8_t WebKringloopwijzerPutMsg(std::string_view address, std::string_view session, std::int32_t client,
                                      std::uint8_t test) {
  const std::optional<std::string> reply =
      post_to_hub(rt::rtrimmed(address), "PutMsg", hub_put_request(session, client, KLB.BERICHT.get_text()), test);
  if (!reply) return 0;
  const std::optional<std::string> result = answer_value(*reply, "putmsgresult", 50);
  if (!result) return 0;
  // Any XML answer is kept, whatever its verdict. When nothing came or the answer does not parse,
  // the function has already returned and ANTWOORD keeps its former text.
  KLB.ANTWOORD.set_text(rt::rtrimmed(*reply));
  if (test == 1)
    rt::message_service()->show(rt::Message{.title = "Antwoord webserver",
                                            .text = rt::rtrimmed(*reply),
                                            .icon = rt::MessageIcon::Information,
                                            .buttons = rt::MessageButtons::Ok});
  return *result == "true" ? 1 : 0;
}

std::uint8_t WebKringloopwijzerLogout(std::string_view session, std::uint8_t test) {
  const std::optional<std::string> reply = post_to_hub(hub_address(test), "Logout", hub_logout_request(session), test);
  if (!reply) return 0;
  // An answer that is no XML becomes an empty text here, which is not "true" and so gives 0.
  return answer_value(*reply, "LogoutResult", 50).value_or(std::string()) == "true" ? 1 : 0;
}

std::uint8_t WebVoerjaaroverzicht(std::int32_t id) {
  const rt::OpenGuard use(*Access::WEBSYNCOUT, {.report = false, .keep_position = false});
  if (!use) return 1;
  WSO.clear();
  // The key value is set after the clear, so the fetch works from this id alone.
  WSO.ID = id;
  // A message of the web shop is no declaration, whatever it holds.
  if (Access::WEBSYNCOUT->try_fetch(WSO.IDkey) != Status::Ok || WSO.SOORT.value() != web_row_declaration) {
    WSO.clear();
    return 1;
  }
  const std::string address = service_setting(feed_year_address_setting);
  const std::string user = rt::rtrimmed(rt::fit_string(service_setting(feed_year_user_setting), 20));
  const std::string password = rt::rtrimmed(rt::fit_string(service_setting(feed_year_password_setting), 20));
  // HTTP Basic authentication: "user:password" in base64. That encoding can be turned back by
  // anyone, so the encoded form is listed among the secrets next to the password itself.
  const std::string credentials = rt::base64(user + ":" + password);
  rt::net::HttpPost post{.url = address,
                         .body = std::string(WSO.BERICHT.get_text()),
                         .content_type = "text/xml; charset=utf-8",
                         .headers = {"Authorization: Basic " + credentials, "SOAPAction: \"" + address + "\""},
                         .max_reply = reply_limit,
                         .secrets = {credentials, password}};
  // `tell` is false, so a failed connection comes back in the reply; nullopt means the window did
  // not complete, for instance because the user stopped it.
  const std::optional<rt::net::HttpReply> sent = post_in_window("WebVoerjaaroverzicht", std::to_string(id), std::move(post), false);
  if (!sent) return 1;
  const rt::net::HttpReply& r = *sent;
  // The service's verdict, or none: no answer, or one that is no XML.
  std::string error = "Geen bericht ontvangen van de webserver.";
  // Stays without a value unless an XML answer was read. XML that lacks the element gives an empty
  // code instead, which still counts as an answer to record.
  std::optional<std::string> code;
  if (!r.error.empty()) {
    error = "De server aanvraag kon niet worden uitgevoerd.";
  } else if ((code = answer_value(r.body, "resultaatCode", 20))) {
    WSO.ANTWOORD.set_text(rt::rtrimmed(r.body));
    if (*code != "01") error = "SOAP bericht is niet verwerkt.";
  }
  // Without an answer that could be read nothing is written, and the row keeps its status and
  // earlier answer.
  if (!code) return 1;
  // "01" sets status 1 and "02" status 2. With another code the status stays as fetched, but the
  // row is still saved with the new answer.
  if (*code == "01") {
    WSO.STATUS = 1;
    error.clear();
  } else if (*code == "02") {
    WSO.STATUS = 2;
  }
  rt::Transaction tx({Access::WEBSYNCOUT});
  // Each step runs only when the one before it succeeded, so nothing is committed after a failed
  // update.
  const bool saved = tx.status() == Status::Ok && Access::WEBSYNCOUT->try_update() == Status::Ok && tx.commit() == Status::Ok;
  if (!saved) {
    if (tx.active()) tx.rollback();
    if (error.empty()) error = "SOAP bericht correct verwerkt, archivering mislukt.";
  }
  // A declaration answered with "02" returns 1 even when its row was saved; only "01" together
  // with a saved row gives 0.
  return error.empty() ? 0 : 1;
}

}  // namespace ovbase::connectors
