/*
 * Posts JSON to a parcel carrier's web service and reads its answers, with a login check on top
 * that reports in one message box. An account built from the settings supplies the address, the
 * credentials and an optional key header; the post takes its time limits from a wait shared by the
 * whole process. A reply body is parsed once into an object that finds members by name at whatever
 * depth they sit. Check the transport error before reading a reply, as the login check does.
 */
#include "ovbase/connectors/carrier_client.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "ovbase/connectors/service_settings.h"
#include "ovbase/dictionary/globals_settings.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/net/json_writer.h"

namespace ovbase::connectors {

namespace {

using Json = nlohmann::ordered_json;

// Milliseconds; atomic because a post may read it on one thread while another sets it. A change
// counts for posts begun afterwards.
std::atomic<std::int64_t> g_wait_ms{30000};

// The login test's answer is a line or two; one past this is no answer of it.
constexpr std::size_t login_reply_limit = 1024;

// Depth-first in document order, so a nested member that comes earlier wins over an outer one: in
// {"a":{"status":1},"status":200} the name "status" gives 1. The pointer leads into j and lasts
// only as long as j is left unchanged.
const Json* find(const Json& j, std::string_view name) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key() == name) return &it.value();
      if (const Json* inner = find(it.value(), name)) return inner;
    }
  } else if (j.is_array()) {
    for (const Json& e : j)
      if (const Json* inner = find(e, name)) return inner;
  }
  return nullptr;
}

void tell(std::string title, std::string text, rt::MessageIcon icon) {
  rt::message_service()->show(
      rt::Message{.title = std::move(title), .text = std::move(text), .icon = icon, .buttons = rt::MessageButtons::Ok});
}

// The code the carrier's "status" gives: a number, or a text of digits.
std::optional<long> status_code(const std::string& status) {
  long code = 0;
  const auto [end, ec] = std::from_chars(status.data(), status.data() + status.size(), code);
  // The whole text must be the number: "200" gives 200, while "200 OK", "200.0" and an empty text
  // give nothing.
  if (ec != std::errc() || end != status.data() + status.size() || status.empty()) return std::nullopt;
  return code;
}

}  // namespace

struct CarrierReply::Doc {
  std::optional<Json> json;
};

CarrierReply::CarrierReply(std::string_view body) : doc_(std::make_unique<Doc>()) {
  // Exceptions are off, so a broken body yields a discarded value and json stays empty. A body of
  // just null does count as JSON.
  Json j = Json::parse(body, nullptr, false);
  if (!j.is_discarded()) doc_->json = std::move(j);
}
// Defined here, where Doc is complete, because unique_ptr needs the full type to delete it. A
// moved-from reply holds no Doc and must not be queried before it is assigned again.
CarrierReply::~CarrierReply() = default;
CarrierReply::CarrierReply(CarrierReply&&) noexcept = default;
CarrierReply& CarrierReply::operator=(CarrierReply&&) noexcept = default;

bool CarrierReply::is_json() const { return doc_->json.has_value(); }

bool CarrierReply::has(std::string_view name) const { return doc_->json && find(*doc_->json, name) != nullptr; }

// The number 200 and the text "200" both come back as "200". An absent member, null, an object and
// an array all give an empty string; has() tells absent from present.
std::string CarrierReply::get(std::string_view name) const {
  const Json* v = doc_->json ? find(*doc_->json, name) : nullptr;
  if (v == nullptr || v->is_null()) return {};
  if (v->is_string()) return v->get<std::string>();
  if (v->is_boolean()) return v->get<bool>() ? "true" : "false";
  if (v->is_number()) return v->dump();
  return {};
}

CarrierAccount gls_account(std::string subscription_key) {
  return {.user = rt::rtrimmed(GLO::GLSUSER.get()),
          .password = rt::rtrimmed(GLO::GLSPASSWORD.get()),
          .link = rt::rtrimmed(GLO::GLSLINK.get()),
          .subscription_key = rt::rtrimmed(subscription_key)};
}

CarrierAccount gls_account() { return gls_account(service_setting("GLSsubscriptionkey")); }

// Exactly one slash joins the two: "host/api//" with "login" or "/login" gives "host/api/login".
// An empty path leaves the base without a closing slash.
std::string carrier_url(const CarrierAccount& account, std::string_view path) {
  std::string base = account.link;
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (!path.empty() && path.front() != '/') base += '/';
  return base + std::string(path);
}

std::vector<std::string> carrier_headers(const CarrierAccount& account) {
  if (account.subscription_key.empty()) return {};
  return {"Ocp-Apim-Subscription-Key: " + account.subscription_key};
}

std::chrono::milliseconds carrier_wait() { return std::chrono::milliseconds(g_wait_ms.load()); }
void set_carrier_wait(std::chrono::milliseconds wait) { g_wait_ms = wait.count(); }

rt::net::HttpReply carrier_post(const CarrierAccount& account, std::string_view path, std::string body,
                                std::size_t max_reply, const std::atomic<bool>* cancel) {
  rt::net::HttpPost p{.url = carrier_url(account, path),
                      .body = std::move(body),
                      .content_type = "application/json-patch+json",
                      .headers = carrier_headers(account),
                      .max_reply = max_reply};
  // The shared wait can only shorten the connect limit, but it replaces the idle limit outright.
  p.connect_timeout = std::min(p.connect_timeout, carrier_wait());
  p.idle_timeout = carrier_wait();
  for (const std::string* secret : {&account.password, &account.subscription_key})
    if (!secret->empty()) p.secrets.push_back(*secret);
  return rt::net::http_post(p, cancel);
}

// Empty when the outcome member is there, whatever the HTTP status. Otherwise the status is judged
// before the body, so a 404 with an HTML page is reported as 404 and not as bad JSON.
std::string carrier_unreadable(const rt::net::HttpReply& r, const CarrierReply& read, std::string_view outcome_member) {
  if (read.has(outcome_member)) return {};
  if (r.status < 200 || r.status > 299)
    return "Geen juiste response: de server antwoordde met HTTP-status " + std::to_string(r.status) + ".";
  if (!read.is_json()) return "Geen juiste response: het antwoord is geen JSON.";
  return "Geen juiste response: het antwoord bevat geen \"" + std::string(outcome_member) + "\".";
}

void CHECKLOGINAPI(std::string_view carrier) {
  const std::string code = rt::rtrimmed(carrier);
  if (code != "GLS") {
    tell("Fout", "Aanmelding mislukt: de vervoerder \"" + rt::fit_string(code, 20) + "\" is onbekend.",
         rt::MessageIcon::Stop);
    return;
  }
  const CarrierAccount account = gls_account();
  if (account.link.empty()) {
    tell("Fout", "Aanmelding mislukt: er is geen URL van GLS ingesteld.", rt::MessageIcon::Stop);
    return;
  }
  rt::net::JsonWriter w;
  w.open_object().text("username", account.user).text("password", account.password).close();
  const rt::net::HttpReply r = carrier_post(account, carrier_login_path, w.str(), login_reply_limit);
  if (!r.error.empty()) {
    tell("Fout", "Aanmelding mislukt.|" + r.error, rt::MessageIcon::Stop);
    return;
  }
  // The carrier's own code; where it gives none, the HTTP status of a refusal (its gateway
  // answers a wrong key so), else 0.
  const CarrierReply read(r.body);
  std::optional<long> result = status_code(read.get("status"));
  if (!result) result = r.status >= 200 && r.status <= 299 ? 0 : r.status;
  // Success needs both codes to agree: a body status of 200 under HTTP 500 becomes 500. Without a
  // usable body status, HTTP 401 gives 401 and HTTP 200 gives 0, which is reported as a failure.
  if (*result == 200 && (r.status < 200 || r.status > 299)) result = r.status;
  if (*result == 200) {
    tell("OK", "Aanmelding geslaagd", rt::MessageIcon::Information);
    return;
  }
  tell("Fout", "Aanmelding mislukt, foutcode " + std::to_string(*result), rt::MessageIcon::Stop);
}

}  // namespace ovbase::connectors
