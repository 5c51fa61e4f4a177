/*
 * Writes the portal's SOAP documents in memory through one XML writer. The start methods build on
 * one another: start_message runs start_login, which runs start_empty. They share `ok_`, which the
 * first failing step clears and each later step tests, so a caller can chain calls and look only
 * at what finish returns.
 */
#include "ovbase/connectors/b2b_envelope.h"

#include "ovbase/connectors/queue.h"
#include "ovbase/connectors/web_envelope.h"
#include "ovbase/dictionary/globals_settings.h"
#include "runtime/core/text.h"

namespace ovbase::connectors {

std::string portal_action_word(int action) {
  switch (action) {
    case 1: return "Insert";
    case 2: return "Change";
    case 3: return "Delete";
    default: return "?";
  }
}

std::string portal_table_word(std::string_view code) {
  if (code == "SC1" || code == "SC2" || code == "SC3") return "CAT";
  return std::string(code);
}

std::string portal_soap_action(std::string_view service, std::string_view operation) {
  // Service "kwt  " with operation "Check" gives "urn:kwt/Check", the double quotes being part of
  // the value.
  return "\"urn:" + std::string(rt::rtrim(service)) + "/" + std::string(operation) + "\"";
}

bool PortalEnvelope::start_empty() {
  // Sets `ok_` afresh instead of combining it with the old value, which is false in a new object.
  ok_ = xml_.create_in_memory({.encoding = "UTF-8"}) && xml_.start("soap:Envelope") &&
        xml_.attribute("xmlns:soap", soap_envelope_namespace) &&
        xml_.attribute("xmlns:xsi", portal_schema_instance_namespace) &&
        xml_.attribute("xmlns:xsd", portal_schema_namespace) && xml_.start("soap:Body");
  return ok_;
}

bool PortalEnvelope::start_login() {
  return start_empty() && value("User", rt::rtrimmed(B2B::GEBRUIKERSNAAM.get())) &&
         // Filled by the sender as it posts, never stored.
         value("Password", "") && value("Id", rt::rtrimmed(B2B::ID.get()));
}

bool PortalEnvelope::start_message(std::string_view code, int action) {
  return start_login() && value("Table", portal_table_word(code)) && value("Action", portal_action_word(action));
}

// Once `ok_` is false the && skips the writer, so nothing is added after a failed step.
bool PortalEnvelope::open(std::string_view name) { return ok_ = ok_ && xml_.start(name); }
bool PortalEnvelope::value(std::string_view name, std::string_view text) {
  return ok_ = ok_ && xml_.element(name, text);
}
bool PortalEnvelope::close() { return ok_ = ok_ && xml_.end(); }

std::optional<std::string> PortalEnvelope::finish() {
  if (!ok_) return std::nullopt;
  // Cleared before the text is handed over: a second finish gives nullopt, and open, value and
  // close fail until a new start.
  ok_ = false;
  return xml_.finish();
}

std::string with_portal_password(std::string_view envelope, std::string_view password) {
  return with_service_password(envelope, password, "Password");
}

}  // namespace ovbase::connectors
