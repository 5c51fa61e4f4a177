#pragma once
// The web shop's SOAP envelope and its queueing: what every web-shop message has in common.
//
// A message is built whole in memory (ISO-8859-1, what Latin-1 lacks as numeric references):
// the root `soapenv:Envelope` with the SOAP 1.1 namespace and `xmlns:urn` the service's setting
// as stored, its `soapenv:Body`, the operation element "urn:" + operation, and as its first child
// the login block `Login` (LIC, GN, PWD, Actie and, but for the search re-index, OvrimVersie).
// PWD stays empty in the queue: the sender fills it from the sealed setting as it posts
// (with_service_password in queue.h), so that no service password is ever stored or logged.
// Then the producer's payload; finish() closes every open element.
//
//   WebEnvelope e;
//   if (!e.start("KWT_SYNC_Merken", web_action_word(action))) ...;
//   e.open("Merken") && e.open("arrMerk") && e.value("Nummer", "12") ...;
//   std::optional<std::string> text = e.finish();
//   queue_web_message(web_description("Merk", action), text, WebQueueTexts::per_table());

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/office/xml_writer.h"

namespace ovbase::connectors {

inline constexpr std::string_view soap_envelope_namespace = "http://schemas.xmlsoap.org/soap/envelope/";

// "INS" for 1, "UPD" for 2, "DEL" for 3, "?" for anything else.
std::string web_action_word(int action);
// The row's description: the label, a blank and "toevoegen" (1), "wijzigen" (2) or
// "verwijderen" (anything else).
std::string web_description(std::string_view label, int action);
// The version of the program as the service reads it: a plain number with a decimal point.
std::string web_version_text();

class WebEnvelope {
public:
  // The declaration, root, body, operation element and the whole login block (`with_version`:
  // its OvrimVersie). False when the writer cannot start.
  bool start(std::string_view operation, std::string_view action_word, bool with_version = true);
  bool open(std::string_view name);                           // an element left open
  bool value(std::string_view name, std::string_view text);   // an element with its text
  bool close();                                               // the innermost open element
  // Closes everything and hands the text over; nullopt when anything failed.
  std::optional<std::string> finish();

private:
  rt::office::XmlWriter xml_;
  bool ok_ = false;
};

// The texts a producer shows for each thing that can fail; the web shop's producers use one of
// the two sets.
struct WebQueueTexts {
  std::string no_envelope, no_number, not_inserted;
  // One record of a table, and the file upload.
  static WebQueueTexts per_table();
  // The article and the customer-account messages.
  static WebQueueTexts article();
};

// Queues the envelope (nullopt: it could not be made) as a row of WEBSYNCOUT with status 1,
// on the calling thread's queue buffer; a failure is shown once (queue.h). Returns the row's
// number, 0 when nothing was queued. `report` false: the failure is not shown (the search
// re-index and the category tree report nothing).
std::int64_t queue_web_message(const std::string& description, const std::optional<std::string>& envelope,
                               const WebQueueTexts& texts, std::int32_t contact = 0, const std::string& password = {},
                               bool report = true);

}  // namespace ovbase::connectors
