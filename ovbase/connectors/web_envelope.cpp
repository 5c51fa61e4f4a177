/*
 * Builds a web shop message in memory and puts the finished text into the queue. A producer calls
 * start, which writes everything down to the login block and leaves the operation element open,
 * then adds its payload with open, value and close, and takes the text from finish. One flag
 * carries a failure through to the end, so a producer may chain its calls and look at the outcome
 * once. queue_web_message then stores the text or shows the message that fits the step that
 * failed.
 */
#include "ovbase/connectors/web_envelope.h"

#include "ovbase/connectors/queue.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/sync_tables.h"
#include "runtime/core/text.h"

namespace ovbase::connectors {

std::string web_action_word(int action) {
  switch (action) {
    case 1: return "INS";
    case 2: return "UPD";
    case 3: return "DEL";
    default: return "?";
  }
}

std::string web_description(std::string_view label, int action) {
  const char* word = action == 1 ? "toevoegen" : action == 2 ? "wijzigen" : "verwijderen";
  return std::string(label) + " " + word;
}

// Zeros are cut only behind a decimal point, so 7.50 becomes 7.5 and 7.00 becomes 7, while 10
// keeps its zero.
std::string web_version_text() {
  std::string s = CON::VERSIE.to_string();
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s;
}

bool WebEnvelope::start(std::string_view operation, std::string_view action_word, bool with_version) {
  // The chain stops at the first call that fails. Its last end() closes Login alone, so the
  // payload lands beside the login block, inside the operation element.
  ok_ = xml_.create_in_memory({.encoding = "ISO-8859-1"}) && xml_.start("soapenv:Envelope") &&
        xml_.attribute("xmlns:soapenv", soap_envelope_namespace) && xml_.attribute("xmlns:urn", GLO::WEBSERVICE.get()) &&
        xml_.start("soapenv:Body") && xml_.start("urn:" + std::string(operation)) && xml_.start("Login") &&
        xml_.element("LIC", GLO::WEBLICENTIE.get()) && xml_.element("GN", GLO::WEBGEBRUIKERSNAAM.get()) &&
        // Filled by the sender as it posts, never stored.
        xml_.element("PWD", "") && xml_.element("Actie", action_word) &&
        (!with_version || xml_.element("OvrimVersie", web_version_text())) && xml_.end();
  return ok_;
}

// Once ok_ is false the writer is not called again, so an early failure cannot be hidden by a
// later call that would succeed.
bool WebEnvelope::open(std::string_view name) { return ok_ = ok_ && xml_.start(name); }
bool WebEnvelope::value(std::string_view name, std::string_view text) { return ok_ = ok_ && xml_.element(name, text); }
bool WebEnvelope::close() { return ok_ = ok_ && xml_.end(); }

std::optional<std::string> WebEnvelope::finish() {
  if (!ok_) return std::nullopt;
  // Clearing the flag makes the envelope single use: further elements and a second finish() fail
  // until start() is called again.
  ok_ = false;
  return xml_.finish();
}

WebQueueTexts WebQueueTexts::per_table() {
  return {.no_envelope = "Er kan geen SOAP enveloppe worden aangemaakt.",
          .no_number = "Er kan geen SOAP envelope worden aangemaakt.",
          .not_inserted = "SOAP bericht kon niet in wachtrij worden geplaatst."};
}

WebQueueTexts WebQueueTexts::article() {
  return {.no_envelope = "Er kan geen SOAP envelope worden aangemaakt.",
          .no_number = "SOAP bericht kon niet in wachtrij worden geplaatst.",
          .not_inserted = "SOAP bericht kon niet in wachtrij worden geplaatst."};
}

std::int64_t queue_web_message(const std::string& description, const std::optional<std::string>& envelope,
                               const WebQueueTexts& texts, std::int32_t contact, const std::string& password,
                               bool report) {
  if (!envelope) {
    if (report) report_queue_failure(texts.no_envelope);
    return 0;
  }
  // A buffer of its own: the thread's may hold the row a console shows.
  WEBSYNCOUT row;
  rt::FileManager queue(row);
  const Queued q = queue_message(queue, {.description = description, .message = *envelope, .contact = contact,
                                         .password = password});
  if (q) return q.number;
  if (report) report_queue_failure(q.fault == QueueFault::NoNumber ? texts.no_number : texts.not_inserted);
  return 0;
}

}  // namespace ovbase::connectors
