#pragma once
// The B2B ordering portal's SOAP envelope: what every message and request to the portal has in
// common.
//
// A document (UTF-8) is the root `soap:Envelope` with the SOAP 1.1, XML Schema instance and XML
// Schema namespaces (those of 1999) and one `soap:Body`. A queued message starts the body with
// the login (`User`, `Password`, `Id`), then `Table` and `Action` as plain elements; the
// message's list follows. `Password` stays empty in what is stored: the sender fills it from the
// sealed setting as it posts (with_portal_password), so that no service password is kept in a
// queue row or written to a log.
//
//   PortalEnvelope e;
//   if (!e.start_message("BTW", 2)) ...;
//   e.open("VatSales") && e.open("Vat") && e.value("Id", "2") && e.close() ...;
//   std::optional<std::string> text = e.finish();

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/office/xml_writer.h"

namespace ovbase::connectors {

inline constexpr std::string_view portal_schema_instance_namespace = "http://www.w3.org/1999/XMLSchema-instance";
inline constexpr std::string_view portal_schema_namespace = "http://www.w3.org/1999/XMLSchema";

// "Insert" (1), "Change" (2), "Delete" (3), "?" for anything else.
std::string portal_action_word(int action);
// The table as the portal names it: the code as given, but "CAT" for the levels "SC1" to "SC3".
std::string portal_table_word(std::string_view code);
// The SOAPAction header's value: "urn:", the service without trailing blanks, "/" and the
// operation, between double quotes.
std::string portal_soap_action(std::string_view service, std::string_view operation);

class PortalEnvelope {
public:
  // The declaration, root and body, nothing in it (the server check).
  bool start_empty();
  // The same with the login block (the checks, the order fetch, the dashboards).
  bool start_login();
  // A queued message: the login, `Table` and `Action`.
  bool start_message(std::string_view code, int action);

  bool open(std::string_view name);                          // an element left open
  bool value(std::string_view name, std::string_view text);  // an element with its text
  bool close();                                              // the innermost open element
  // Closes everything and hands the text over; nullopt when anything failed.
  std::optional<std::string> finish();

private:
  rt::office::XmlWriter xml_;
  bool ok_ = false;
};

// The envelope with its first empty `Password` element (the login's) filled with `password`,
// escaped for XML; as it is when it has none.
std::string with_portal_password(std::string_view envelope, std::string_view password);

}  // namespace ovbase::connectors
